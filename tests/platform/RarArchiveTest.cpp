// The archive's own reading of RAR headers and stored members against the
// library's: the same index and the same result for every member, and the
// library alone for any archive that is not plainly clean.
#include <gtest/gtest.h>

#include "platform/Archive.h"
#include "platform/Crc32.h"
#include "support/RarWriter.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::RarMember;
using testsupport::RarOptions;

namespace
{

// Reference CRC-32, one bit at a time, against which the table-driven platform::Crc32 is checked:
// initial value all ones, the reflected polynomial 0xEDB88320 applied least significant bit first,
// and a final inversion.
std::uint32_t BitwiseCrc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes)
    {
        // Each byte is XORed into the low eight bits because the reflected form shifts right.
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Deterministic filler bytes: a 32-bit xorshift generator seeded from seed, so a given seed always
// rebuilds the same member data.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // The added 1 makes seed 0 start at state 1; xorshift started at 0 would stay at 0 and yield
    // only zero bytes.
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Only the top byte of each state is kept, since its bits are the most mixed.
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

TEST(Crc32Test, MatchesBitwiseCrcAtEveryLengthAlignmentAndSplit)
{
    // 0xCBF43926 is the well-known CRC-32 check value of the nine ASCII digits; an empty input
    // with seed 0 must return 0 and must not read through the null pointer.
    EXPECT_EQ(platform::Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(platform::Crc32(0, nullptr, 0), 0u);
    const std::string data = Pattern(70000, 7);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    // Besides every length up to 300, sizes just below, at and just above 1 KB, 4 KB and 64 KB
    // catch faults at the block boundaries of the table-driven code.
    for (const std::size_t n : {1023u, 1024u, 4096u, 4099u, 65536u, 69990u})
        lengths.push_back(n);
    // Starting at offsets 0, 1, 3 and 8 puts the data at different alignments, for code that reads
    // several bytes per step.
    for (const std::size_t n : lengths)
        for (const std::size_t start : {0u, 1u, 3u, 8u})
        {
            const std::string part = data.substr(start, n);
            const std::uint32_t expected = BitwiseCrc32(part);
            ASSERT_EQ(platform::Crc32(0, part.data(), part.size()), expected) << n << " from " << start;
            // Splitting at a third and passing the first CRC in as the seed of the second call
            // must give the same value as one call, which is what incremental reading needs; for n
            // = 300 the split is 100 + 200.
            const std::size_t half = part.size() / 3;
            const std::uint32_t first = platform::Crc32(0, part.data(), half);
            ASSERT_EQ(platform::Crc32(first, part.data() + half, part.size() - half), expected) << n << " split";
        }
}

// ---------------------------------------------------------------------------

struct Result
{
    // The defaults describe a read that never happened, so a size of -1 can only come back if Read
    // leaves the size untouched.
    bool isNull = true;
    int size = -1;
    std::string bytes;
    // Defaulted equality compares the null flag, the size and the bytes together, so one EXPECT_EQ
    // covers the whole outcome.
    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Result& r)
{
    return os << (r.isNull ? "null" : "buffer") << " of " << r.size << " bytes";
}

// Reads one member and reduces the malloc'd buffer to a value: null or not, the reported size, and
// a copy of the bytes. The buffer is freed here on every path.
Result ReadMember(platform::RarArchive& archive, const std::string& name)
{
    Result result;
    void* buffer = archive.Read(name, result.size);
    result.isNull = buffer == nullptr;
    // Bytes are copied only for a positive size, so a non-null buffer with size 0, as for an empty
    // member, gives an empty string.
    if (buffer && result.size > 0)
        result.bytes.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(result.size));
    std::free(buffer);
    return result;
}

// Opens the archive both ways and holds them against each other: the index,
// then every member (and a few names that are not there) read forwards,
// backwards and forwards again from the same two archives.
void ExpectSameAsLibrary(const std::string& path, bool direct, const std::string& label)
{
    SCOPED_TRACE(label);
    platform::RarArchive ours(path);
    // The second archive reads through the library alone and serves as the reference for our own
    // header walk.
    platform::RarArchive library(path, platform::RarArchive::Walk::LibraryOnly);
    EXPECT_EQ(ours.IsOpen(), library.IsOpen());
    // direct says whether our walk should accept this archive itself; when it refuses, the same
    // results must still come back through the library.
    EXPECT_EQ(ours.IndexedDirectly(), direct);
    EXPECT_FALSE(library.IndexedDirectly());
    const auto offsets = library.HeaderOffsets();
    EXPECT_EQ(ours.HeaderOffsets(), offsets);

    std::vector<std::string> names;
    for (const auto& entry : offsets)
        names.push_back(entry.first);
    // Absent names, including the empty name, a folder, a prefix of a folder and a case variant of
    // a member, are added only when the archive really lacks them.
    for (const char* absent : {"missing.txt", "", "data", "data/fonts", "A.TXT"})
        if (!offsets.count(absent))
            names.push_back(absent);
    // Reading in order, then in reverse, then in order again checks that earlier reads leave no
    // state behind that changes later ones.
    std::vector<std::string> order = names;
    order.insert(order.end(), names.rbegin(), names.rend());
    order.insert(order.end(), names.begin(), names.end());
    for (const std::string& name : order)
    {
        const Result expected = ReadMember(library, name);
        const Result got = ReadMember(ours, name);
        EXPECT_EQ(got, expected) << name;
        EXPECT_EQ(got.bytes, expected.bytes) << name;
        // A refused read must also report size 0, not leave an earlier or stale size behind.
        if (expected.isNull)
        {
            EXPECT_EQ(expected.size, 0) << name;
        }
    }
}

// Each test gets its own temporary directory under /tmp, and Write numbers each archive it saves
// there so cases never overwrite one another.
class RarArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/vexlor-rararchive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root, ignored);
    }
    std::string Write(const std::string& bytes)
    {
        const fs::path path = root / ("archive" + std::to_string(count++) + ".rar");
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // path is handed to a reader.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path root;
    int count = 0;
};

// Every fixture archive must give the same index and the same reads as the library. Only the four
// in clean are expected to pass our own walk.
TEST_F(RarArchiveTest, FixturesIndexAndReadAsTheLibraryDoes)
{
    // Archives made by the RAR archiver on Unix and Windows, with extended
    // times in their headers; the others are newer-format, damaged or salted.
    const std::set<std::string> clean = {"test_read_format_rar.rar", "test_read_format_rar_compress_normal.rar",
                                         "test_read_format_rar_noeof.rar", "test_read_format_rar_windows.rar"};
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(std::string(VEXLOR_TEST_DATA) + "/rar"))
        if (entry.path().extension() == ".rar")
        {
            const std::string name = entry.path().filename().string();
            ExpectSameAsLibrary(entry.path().string(), clean.count(name) > 0, name);
            ++seen;
        }
    // Ten fixtures are expected, so a missing or renamed file fails here instead of silently
    // shrinking the test.
    EXPECT_EQ(seen, 10);
}

// ---------------------------------------------------------------------------
// Archives of our own, with the faults and the unusual headers patched in.

std::uint32_t Get32(const std::string& bytes, std::size_t at)
{
    // Little-endian read of four bytes, assembled from the highest byte down.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

void Put(std::string& bytes, std::size_t at, std::uint32_t value, int width)
{
    // Little-endian write of the low width bytes of value; the string must already hold that many
    // bytes at at.
    for (int i = 0; i < width; ++i)
        bytes[at + std::size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::size_t HeadSize(const std::string& bytes, std::size_t header)
{
    // The header size is the 16-bit little-endian field at bytes 5 and 6 of a block, after the
    // checksum (0–1), the type (2) and the flags (3–4).
    return static_cast<unsigned char>(bytes[header + 5]) | static_cast<unsigned char>(bytes[header + 6]) << 8;
}

// The offsets of the file headers, folders included.
std::vector<std::size_t> FileHeaders(const std::string& bytes)
{
    std::vector<std::size_t> headers;
    // The walk starts after the 7-byte marker block and needs at least 11 bytes, enough for a
    // block head plus the 4-byte field at +7.
    std::size_t at = 7;
    while (at + 11 <= bytes.size())
    {
        const auto type = static_cast<unsigned char>(bytes[at + 2]);
        const std::size_t size = HeadSize(bytes, at);
        if (type == 0x74)
            headers.push_back(at);
        // A block of type 0x7B stops the walk, and so does a declared size below 7, which would
        // otherwise never move at forward.
        if (type == 0x7B || size < 7)
            break;
        // File headers (type 0x74) are followed by their data, whose length is the packed size at
        // +7, so the walk skips both. Other blocks skip only their header.
        at += size + (type == 0x74 ? Get32(bytes, at + 7) : 0);
    }
    return headers;
}

void FixHeaderCrc(std::string& bytes, std::size_t header)
{
    const std::size_t size = HeadSize(bytes, header);
    // The header checksum is the low 16 bits of the CRC-32 over the header from its type byte to
    // its end, stored at its first two bytes.
    Put(bytes, header, testsupport::Crc32(bytes.data() + header + 2, size - 2) & 0xFFFF, 2);
}

// Sets a field of the n-th file header and keeps its header checksum right.
std::string Patched(std::string bytes, std::size_t member, std::size_t field, std::uint32_t value, int width)
{
    // at() throws std::out_of_range for a member index past the last file header, so a wrong index
    // in a case fails loudly.
    const std::size_t header = FileHeaders(bytes).at(member);
    Put(bytes, header + field, value, width);
    FixHeaderCrc(bytes, header);
    return bytes;
}

std::string OrFlags(const std::string& bytes, std::size_t member, std::uint16_t flags)
{
    const std::size_t header = FileHeaders(bytes).at(member);
    // The 16-bit flags at +3 are read back so that OrFlags only adds bits and keeps those
    // MakeStoredRar already set.
    const auto old = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[header + 3]) |
                                                static_cast<unsigned char>(bytes[header + 4]) << 8);
    return Patched(bytes, member, 3, old | flags, 2);
}

// A block of its own kind, with a checksum and optional data after it.
std::string Block(std::uint8_t type, std::uint16_t flags, const std::string& data)
{
    std::string head;
    head += static_cast<char>(type);
    head += static_cast<char>(flags & 0xFF);
    head += static_cast<char>(flags >> 8);
    // The 0x8000 flag adds a 4-byte data size to the header, so the size becomes 11; for example,
    // Block(0x7A, 0x8000, "quick open data") stores 15 there, and the walks skip the 15 bytes
    // after the header.
    const std::size_t size = 7 + ((flags & 0x8000) ? 4 : 0);
    // The size always fits in one byte here (7 or 11), so the high byte is written as zero.
    head += static_cast<char>(size);
    head += '\0';
    if (flags & 0x8000)
        for (int i = 0; i < 4; ++i)
            head += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    // The checksum placeholder goes in front once the CRC of the head is known; the data after the
    // head is not covered by it.
    std::string block(2, '\0');
    Put(block, 0, testsupport::Crc32(head.data(), head.size()) & 0xFFFF, 2);
    return block + head + data;
}

// Puts a block before the n-th file header.
std::string Inserted(const std::string& bytes, std::size_t member, const std::string& block)
{
    // Inserting before a file header shifts every later offset, so FileHeaders must be called
    // again on the result rather than reusing earlier offsets.
    const std::size_t at = FileHeaders(bytes).at(member);
    return bytes.substr(0, at) + block + bytes.substr(at);
}

// Every character from space to tilde, backslash included, becomes a path separator once read, so
// the name tests both the allowed character range and path handling.
std::string PrintableName()
{
    std::string name;
    for (char c = 0x20; c < 0x7F; ++c)
        name += c;
    return name;
}

// Eight stored members covering a file in a subfolder, a folder entry, a 70000-byte file, an empty
// file, all printable characters, a 154-character name and a name already using forward slashes.
// Several cases index into this list by position.
std::vector<RarMember> Members()
{
    return {
        {"data\\settings.txt", "settings { log = true }", false, false},
        {"data\\fonts", "", false, true},
        {"data\\fonts\\big.txt", Pattern(70000, 3), false, false},
        {"empty.txt", "", false, false},
        {"script.txt", "effect Blur_Box { }", false, false},
        {PrintableName(), "every printable character", false, false},
        {std::string(150, 'n') + ".txt", "long name", false, false},
        {"data/textures/a.bin", Pattern(4099, 4), false, false},
    };
}

struct WrittenArchive
{
    const char* label;
    std::function<std::string()> make;
    // When false, the archive must be refused by our walk and left to the library, yet the
    // observable results must still match.
    bool direct;  // whether our own walk takes it
};

TEST_F(RarArchiveTest, WrittenArchivesIndexAndReadAsTheLibraryDoes)
{
    const std::string plain = testsupport::MakeStoredRar(Members());
    // The third file header (index 2) is the 70000-byte data\fonts\big.txt, whose data is long
    // enough to flip a byte 100 bytes in.
    const std::size_t third = FileHeaders(plain).at(2);
    // The offset where the last member's data begins: its header offset plus its header size.
    const std::size_t lastData = FileHeaders(plain).back() + HeadSize(plain, FileHeaders(plain).back());
    const std::vector<WrittenArchive> cases = {
        {"plain, folders, backslashes, empty member", [&] { return plain; }, true},
        {"solid flag", [] { return testsupport::MakeStoredRar(Members(), RarOptions{true, true}); }, true},
        {"solid members", [] {
             std::vector<RarMember> members = Members();
             for (RarMember& m : members)
                 m.solid = true;
             return testsupport::MakeStoredRar(members);
         }, true},
        {"no end block", [] { return testsupport::MakeStoredRar(Members(), RarOptions{false, false}); }, true},
        {"solid, no end block", [] { return testsupport::MakeStoredRar(Members(), RarOptions{true, false}); }, true},
        {"duplicate names, the first wins", [] {
             return testsupport::MakeStoredRar({{"a.txt", "first", false, false}, {"b.txt", "b", false, false},
                                                {"a.txt", "second", false, false}, {"A.TXT", "upper", false, false},
                                                {"data\\a.txt", "back", false, false},
                                                {"data/a.txt", "forward", false, false}});
         }, true},
        {"no members", [] { return testsupport::MakeStoredRar({}); }, true},
        {"wrong data checksum", [&] {
             std::string bytes = plain;
             // Flipping bit 0x40 in the data breaks only the data checksum; our walk must still
             // index the archive and give the same read result as the library.
             bytes[third + HeadSize(plain, third) + 100] ^= 0x40;
             return bytes;
         }, true},
        {"wrong checksum of an empty member", [&] { return Patched(plain, 3, 16, 0x12345678, 4); }, true},
        {"unpacked size above the packed", [&] {
             // With a checksum that holds for the byte after the data too.
             const std::size_t data = FileHeaders(plain).at(0) + HeadSize(plain, FileHeaders(plain).at(0));
             // Member 0 holds 23 bytes, "settings { log = true }". Its unpacked size becomes 24,
             // and the new checksum covers those 23 bytes plus the first byte of the next header.
             std::string bytes = Patched(plain, 0, 11, 24, 4);
             return Patched(bytes, 0, 16, testsupport::Crc32(plain.data() + data, 24), 4);
         }, true},
        {"unpacked size below the packed", [&] {
             std::string bytes = Patched(plain, 0, 11, 8, 4);
             // An unpacked size of 8 with the checksum of "settings", the first 8 stored bytes, so
             // a reader that trusts the unpacked size and checks only that prefix would accept it.
             return Patched(bytes, 0, 16, testsupport::Crc32("settings", 8), 4);
         }, true},
        {"Unix modes: regular, link, folder, fifo, none", [&] {
             std::string bytes = plain;
             // One mode per member, in the order of Members(), so the array has to keep the same
             // length as that list.
             const std::uint32_t modes[] = {0x81A4, 0, 0xA1FF, 0x81A4, 0x41ED, 0x11A4, 0, 0x81A4};
             for (std::size_t i = 0; i < FileHeaders(bytes).size(); ++i)
             {
                 // Byte 15 is set to 3 on every header and the mode written at byte 28; both
                 // patches recompute the header checksum.
                 bytes = Patched(bytes, i, 15, 3, 1);
                 bytes = Patched(bytes, i, 28, modes[i], 4);
             }
             return bytes;
         }, true},
        {"encrypted member", [&] { return OrFlags(plain, 2, 0x0004); }, true},
        {"member split across volumes", [&] { return OrFlags(plain, 4, 0x0002); }, true},
        {"compressed member", [&] { return Patched(plain, 4, 25, 0x33, 1); }, true},
        {"solid compressed member", [&] { return OrFlags(Patched(plain, 4, 25, 0x33, 1), 4, 0x0010); }, true},
        {"old-version compressed member", [&] { return Patched(Patched(plain, 4, 25, 0x33, 1), 4, 24, 15, 1); }, true},
        {"service block", [&] { return Inserted(plain, 2, Block(0x7A, 0x8000, "quick open data")); }, true},
        {"garbage after the end block", [&] { return plain + "garbage after the end"; }, true},
        {"wrong header checksum", [&] {
             std::string bytes = plain;
             // Flipping a bit of the stored header checksum of the third member leaves its
             // contents intact, but our walk must refuse the archive.
             bytes[third] ^= 0x01;
             return bytes;
         }, false},
        {"archive header checksum", [&] {
             std::string bytes = plain;
             // Byte 7 is the first checksum byte of the archive header that follows the marker.
             bytes[7] ^= 0x01;
             return bytes;
         }, false},
        {"truncated in member data", [&] { return plain.substr(0, lastData + 3); }, false},
        {"truncated in a header", [&] { return plain.substr(0, third + 20); }, false},
        {"trailing bytes without end block", [] {
             return testsupport::MakeStoredRar(Members(), RarOptions{false, false}) + "xyz";
         }, false},
        {"no archive header", [&] { return plain.substr(0, 7) + plain.substr(20); }, false},
        {"marker only", [&] { return plain.substr(0, 7); }, false},
        {"unknown block", [&] { return Inserted(plain, 2, Block(0x75, 0, "")); }, false},
        {"Unicode name flag", [&] { return OrFlags(plain, 0, 0x0200); }, false},
        {"large member flag", [&] { return OrFlags(plain, 4, 0x0100); }, false},
        {"folder with data", [&] { return OrFlags(plain, 0, 0x00E0); }, false},
        {"control character in a name", [] {
             return testsupport::MakeStoredRar({{"a.txt", "a", false, false}, {"tab\there.txt", "t", false, false}});
         }, false},
        {"non-ASCII name", [] {
             return testsupport::MakeStoredRar({{"a.txt", "a", false, false}, {"caf\xE9.txt", "c", false, false}});
         }, false},
        {"password-protected archive header", [&] {
             std::string bytes = plain;
             // The archive header starts at 7, so its low flag byte is at 10. Its checksum covers
             // the 11 bytes from 9 to 19, which makes the header 13 bytes long, the same 13 bytes
             // that "no archive header" cuts out with substr(20).
             bytes[10] |= static_cast<char>(0x80);
             Put(bytes, 7, testsupport::Crc32(bytes.data() + 9, 11) & 0xFFFF, 2);
             return bytes;
         }, false},
    };
    // Each case is built only now and written to a new file, so no case sees another's bytes.
    for (const WrittenArchive& c : cases)
        ExpectSameAsLibrary(Write(c.make()), c.direct, c.label);
}

// The peak of the process's address space so far: a buffer of a declared size
// shows there whether or not its pages were ever touched.
std::int64_t PeakAddressSpace()
{
    // Linux reports VmPeak in kB, so the value is multiplied by 1024 to give bytes. -1 means the
    // line was not found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return -1;
}

// How far reading a member raises that peak, measured in a child process:
// the peak of a new process starts at its size, whatever the parent's was.
std::int64_t PeakGrowthOfRead(const std::string& path, platform::RarArchive::Walk walk, const std::string& name)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // The child measures its own peak and sends the difference through the pipe. The parent reads
    // it and reaps the child, and -1 reports any failure of pipe, fork or the transfer.
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        platform::RarArchive archive(path, walk);
        const std::int64_t before = PeakAddressSpace();
        int size = 0;
        std::free(archive.Read(name, size));
        const std::int64_t growth = PeakAddressSpace() - before;
        const bool sent = write(fds[1], &growth, sizeof growth) == sizeof growth;
        // _exit ends the child without running atexit handlers or static destructors, so the test
        // framework's shutdown does not run a second time in the copy.
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    std::int64_t growth = -1;
    // A failed fork leaves no child to read from, so the result is -1 without blocking on the
    // pipe.
    if (child < 0 || read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return growth;
}

std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(VEXLOR_TEST_DATA) + "/rar/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(RarArchiveTest, MembersDeclaringMoreThanTheArchiveHoldsAreRefusedWithoutTheirAllocation)
{
    // Two billion bytes, far more than any of these archives holds. An allocation of that declared
    // size would raise the peak well past the 256 MB limit below.
    constexpr std::uint32_t kHuge = 2000000000;
    using Walk = platform::RarArchive::Walk;
    // Two-field members use the remaining RarMember defaults; member 1, huge.bin, is the one whose
    // unpacked size is patched.
    const std::string plain = testsupport::MakeStoredRar({{"small.txt", "small"}, {"huge.bin", Pattern(1000, 5)}});
    const std::string solid = testsupport::MakeStoredRar({{"small.txt", "small"}, {"huge.bin", Pattern(1000, 5)}},
                                                         RarOptions{true, true});
    const std::string compressed = Fixture("test_read_format_rar_compress_normal.rar");
    const std::string html = "LibarchiveAddingTest.html";
    // 4 MB that pack to 2 KB.
    const std::string run = testsupport::MakeStoredRar(
        {{"small.txt", "small"}, {"huge.bin", std::string(1 + 258 * 16000, 'r'), false, false, true}});
    struct Case
    {
        const char* label;
        std::string bytes;
        Walk walk;
        std::string name;
        bool said;  // refused before reading, with the member named on standard error
    };
    // For compressed members the declared size alone cannot be known to be false before decoding,
    // so those reads are expected to fail without the named message, except when the packed size
    // also runs past the end of the file.
    const std::vector<Case> cases = {
        {"stored, read directly", Patched(plain, 1, 11, kHuge, 4), Walk::Direct, "huge.bin", true},
        {"stored, read by the library", Patched(plain, 1, 11, kHuge, 4), Walk::LibraryOnly, "huge.bin", true},
        {"stored in a solid archive", Patched(solid, 1, 11, kHuge, 4), Walk::Direct, "huge.bin", true},
        {"stored, packed size past the end", Patched(Patched(plain, 1, 7, kHuge, 4), 1, 11, kHuge, 4), Walk::Direct,
         "huge.bin", true},
        {"compressed", Patched(compressed, 0, 11, kHuge, 4), Walk::Direct, html, false},
        {"compressed at a high ratio", Patched(run, 1, 11, kHuge, 4), Walk::Direct, "huge.bin", false},
        {"compressed, packed size past the end", Patched(Patched(compressed, 3, 7, kHuge, 4), 3, 11, kHuge, 4),
         Walk::Direct, "testdir/" + html, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string path = Write(c.bytes);
        // Measured in a forked child first, because the peak of this process already reflects
        // earlier tests.
        const std::int64_t growth = PeakGrowthOfRead(path, c.walk, c.name);
        EXPECT_GE(growth, 0);
        // The read may raise the peak by less than 256 MB, far below the 2 GB that was declared.
        EXPECT_LT(growth, std::int64_t(256) << 20);
        const auto start = std::chrono::steady_clock::now();
        platform::RarArchive archive(path, c.walk);
        // Standard error is captured only around the read, so messages from opening the archive do
        // not count.
        testing::internal::CaptureStderr();
        const Result got = ReadMember(archive, c.name);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(got.isNull);
        EXPECT_EQ(got.size, 0);
        // The time includes the open and the read, so a reader that decodes toward the declared
        // two billion bytes before failing is caught here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        if (c.said)
        {
            EXPECT_NE(said.find("member \"" + c.name + "\" declares"), std::string::npos) << said;
        }
        // The archive's other members still read.
        if (c.name == "huge.bin")
        {
            EXPECT_EQ(ReadMember(archive, "small.txt").bytes, "small");
        }
        else
        {
            EXPECT_EQ(ReadMember(archive, "testdir/test.txt").bytes, "test text document\r\n");
        }
    }
}

// Its buffer grows from what ordinary ratios give to the whole 4 MB.
TEST_F(RarArchiveTest, ACompressedMemberOfAHighRatioReadsWhole)
{
    // 4,128,001 bytes of one repeated character, which the support writer compresses to a few
    // kilobytes. The member's true size is far above what a buffer sized from an ordinary ratio
    // would hold.
    const std::string data(1 + 258 * 16000, 'r');
    const std::string path = Write(testsupport::MakeStoredRar(
        {{"run.bin", data, false, false, true}, {"after.txt", "after", false, false}}));
    // Both walks must grow the buffer to the whole member and then still read the member after it.
    for (const auto walk : {platform::RarArchive::Walk::Direct, platform::RarArchive::Walk::LibraryOnly})
    {
        platform::RarArchive archive(path, walk);
        const Result got = ReadMember(archive, "run.bin");
        EXPECT_FALSE(got.isNull);
        EXPECT_EQ(got.size, static_cast<int>(data.size()));
        EXPECT_TRUE(got.bytes == data);
        EXPECT_EQ(ReadMember(archive, "after.txt").bytes, "after");
    }
}

TEST_F(RarArchiveTest, StoredMembersReadWholeAndRight)
{
    const std::vector<RarMember> members = Members();
    const std::string path = Write(testsupport::MakeStoredRar(members));
    platform::RarArchive archive(path);
    // This plain stored archive must be indexed by our own walk, so the reads below do not go
    // through the library.
    ASSERT_TRUE(archive.IndexedDirectly());
    for (const RarMember& member : members)
    {
        if (member.directory)
            continue;
        std::string name = member.name;
        // Members are stored with backslashes but looked up by their forward-slash names, the form
        // the archive reports.
        for (char& c : name)
            if (c == '\\')
                c = '/';
        const Result got = ReadMember(archive, name);
        EXPECT_FALSE(got.isNull) << name;
        EXPECT_EQ(got.size, static_cast<int>(member.data.size())) << name;
        EXPECT_EQ(got.bytes, member.data) << name;
    }
}

} // namespace
