/*
 * Tests CDataSource, which reads a named file from the RAR archive given at construction or, when
 * that archive is absent, from the working directory. Reads that could crash or hang go through
 * ReadGuarded, which runs the call in a forked child and sends the result back over a pipe.
 * Fixture archives are checked member by member through size and a SHA-256 prefix. Archives
 * written with testsupport cover solid, empty, binary, duplicate and damaged members. Disk cases
 * cover which names are read and which are refused. The source returns a malloc'd buffer that the
 * caller frees, or null with size 0.
 */
#include "runtime/DataSource.h"

#include "support/RarWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::RarMember;
using testsupport::RarOptions;

namespace
{

// The directory of fixture archives, built from the VEXLOR_TEST_DATA define.
const std::string kRarDir = std::string(VEXLOR_TEST_DATA) + "/rar/";

// isNull records whether the reader returned a null buffer; size is the value it wrote through its
// out parameter.
struct ReadResult
{
    bool isNull = true;
    int size = -1;
    std::string bytes;
};

// Runs one read in a child process, so that a crash or a hang in the reader
// fails this case instead of the whole run. No value means it crashed or hung.
std::optional<ReadResult> ReadGuarded(const std::function<void*(int*)>& read, int seconds = 10)
{
    int fds[2];
    // A failed pipe or fork also returns no value, so it fails the case the same way a crash
    // would.
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    // The child writes one flag byte ('1' for a buffer, '0' for null), then the raw int size, then
    // the buffer bytes.
    if (child == 0)
    {
        close(fds[0]);
        int size = -1;
        void* buffer = read(&size);
        std::string out;
        out += buffer ? '1' : '0';
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        // Bytes are copied only for a non-null buffer with a positive size; a null or empty result
        // sends just the flag and the size.
        if (buffer && size > 0)
            out.append(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
        std::free(buffer);
        std::size_t done = 0;
        while (done < out.size())
        {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            // A failed write ends the child with status 2, which the parent treats as a failure.
            if (n <= 0)
                _exit(2);
            done += static_cast<std::size_t>(n);
        }
        // _exit ends the child without running the static destructors or atexit handlers it
        // inherited from the parent.
        _exit(0);
    }

    // The parent closes its write end so that read returns 0 once the child exits. If that end
    // stayed open, the loop would wait for the deadline instead.
    close(fds[1]);
    std::string in;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    for (;;)
    {
        // The time left is recomputed on each pass, so the whole wait stays within the given
        // seconds however many chunks arrive.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A poll that times out or is interrupted goes back to the deadline check rather than
        // reading.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        // A read of 0 means the child closed its end after writing everything; an error also ends
        // the loop.
        if (n <= 0)
            break;
        in.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A result counts only after a normal exit with status 0 and at least the flag byte plus the
    // int.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.size() < 1 + sizeof(int))
        return std::nullopt;

    ReadResult result;
    result.isNull = in[0] == '0';
    std::memcpy(&result.size, in.data() + 1, sizeof(int));
    result.bytes = in.substr(1 + sizeof(int));
    return result;
}

std::optional<ReadResult> ReadThrough(const std::string& archive, const std::string& name)
{
    // The CDataSource is also built inside the child, so its archive check runs under the same
    // guard.
    return ReadGuarded([&](int* size) { return CDataSource(archive).ReadFile(size, name); });
}

// SHA-256, to check members against the digests the fixture list gives.
std::string Sha256Prefix(const std::string& data)
{
    // The SHA-256 round constants.
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };

    std::string msg = data;
    // Padding appends 0x80, zeros up to 56 mod 64, then the big-endian bit length. A 20-byte input
    // becomes one 64-byte block ending with length 160.
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    msg += '\x80';
    while (msg.size() % 64 != 56)
        msg += '\0';
    for (int i = 7; i >= 0; --i)
        msg += static_cast<char>((bits >> (i * 8)) & 0xFF);

    // Each 64-byte block is expanded into 64 words and compressed into the eight-word state.
    for (std::size_t block = 0; block < msg.size(); block += 64)
    {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
        {
            const auto* b = reinterpret_cast<const unsigned char*>(msg.data() + block + i * 4);
            w[i] = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        }
        for (int i = 16; i < 64; ++i)
        {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i)
        {
            const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    // Only the first two state words are printed, giving 16 hex digits plus the terminator, which
    // matches the prefixes the cases list.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%08x%08x", h[0], h[1]);
    return hex;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // A bare file name has an empty parent, so "." is used, which always exists.
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                  static_cast<std::streamsize>(bytes.size()));
}

std::string AllByteValues()
{
    std::string bytes;
    // 512 bytes: every value from 0 to 255, twice.
    for (int i = 0; i < 512; ++i)
        bytes += static_cast<char>(i & 0xFF);
    return bytes;
}

// Each case runs in a fresh working directory of its own.
class DataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each case gets a unique directory from mkdtemp and works in its "work" subdirectory.
        // Relative names such as "data.rar" then land there, and root itself stays reachable as
        // "..".
        previous = fs::current_path();
        char pattern[] = "/tmp/vexlor-datasource-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "work");
        fs::current_path(root / "work");
    }
    void TearDown() override
    {
        // The old directory is restored before the temporary tree is removed; removal errors are
        // ignored.
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path previous;
    fs::path root;
};

// ---------------------------------------------------------------------------
// Real RAR archives: what the fixture list calls readable is read whole and
// right; newer-format, damaged and encrypted members give nothing.

struct FixtureCase
{
    const char* archive;
    const char* member;
    // A negative size means the case expects a null buffer with size 0.
    int size;             // -1: no buffer expected
    const char* sha256;   // first 16 hex digits
};

// Case labels end up in test names: a name as written, quoted, so that
// "a/b" and "a\\b" stay apart; a long one shortened.
std::string Label(const std::string& text)
{
    // A name over 40 characters prints as its first 16 characters, quoted, plus its length. The
    // 154-character long name prints as 16 n's followed by "... (154 characters)".
    if (text.size() > 40)
        return testing::PrintToString(text.substr(0, 16)) + "... (" + std::to_string(text.size()) + " characters)";
    return testing::PrintToString(text);
}

// Found by argument-dependent lookup when gtest prints the parameter of a failing case.
void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.archive << ": " << Label(c.member);
}

class DataSourceFixtureTest : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(DataSourceFixtureTest, ReadsMemberOrGivesNothing)
{
    const FixtureCase& c = GetParam();
    const auto result = ReadThrough(kRarDir + c.archive, c.member);
    ASSERT_TRUE(result) << "the reader crashed or hung";
    // When nothing is expected, the reader must return null and also set the size to 0.
    if (c.size < 0)
    {
        EXPECT_TRUE(result->isNull);
        EXPECT_EQ(result->size, 0);
        return;
    }
    ASSERT_FALSE(result->isNull);
    ASSERT_EQ(result->size, c.size);
    EXPECT_EQ(Sha256Prefix(result->bytes), c.sha256);
}

// Digests of the two text files and the HTML page, each shared by several members.
constexpr const char* kText20 = "5a5f16e01faf8adf";
constexpr const char* kText16 = "2d45c5f87d1b6cef";
constexpr const char* kHtml = "ee16390e87152d7d";

// "/" and "\" both reach stored paths, as do "./" and doubled separators. Changed case, a leading
// separator, a ".." component, a trailing separator and the empty name find nothing, and links and
// directories give no buffer.
INSTANTIATE_TEST_SUITE_P(Archives, DataSourceFixtureTest, ::testing::Values(
    // plain RAR 2.9/4
    FixtureCase{"test_read_format_rar.rar", "test.txt", 20, kText20},
    FixtureCase{"test_read_format_rar.rar", "testdir/test.txt", 20, kText20},
    FixtureCase{"test_read_format_rar.rar", "testdir\\test.txt", 20, kText20},
    FixtureCase{"test_read_format_rar.rar", "./testdir//test.txt", 20, kText20},
    FixtureCase{"test_read_format_rar.rar", "testlink", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "testdir", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "testemptydir", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "TEST.TXT", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "missing.txt", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "/test.txt", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "\\test.txt", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "testdir/../test.txt", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "testdir/test.txt/", -1, nullptr},
    FixtureCase{"test_read_format_rar.rar", "", -1, nullptr},
    // compressed RAR 4
    FixtureCase{"test_read_format_rar_compress_normal.rar", "LibarchiveAddingTest.html", 20111, kHtml},
    FixtureCase{"test_read_format_rar_compress_normal.rar", "testdir/LibarchiveAddingTest.html", 20111, kHtml},
    FixtureCase{"test_read_format_rar_compress_normal.rar", "testdir/test.txt", 20, kText20},
    FixtureCase{"test_read_format_rar_compress_normal.rar", "testlink", -1, nullptr},
    // made on Windows, stored with "\" separators
    FixtureCase{"test_read_format_rar_windows.rar", "testdir/test.txt", 16, kText16},
    FixtureCase{"test_read_format_rar_windows.rar", "testdir\\test.txt", 16, kText16},
    FixtureCase{"test_read_format_rar_windows.rar", "test.txt", 16, kText16},
    FixtureCase{"test_read_format_rar_windows.rar", "testshortcut.lnk", 441, "08b633f146f22534"},
    // no end block
    FixtureCase{"test_read_format_rar_noeof.rar", "test.txt", 20, kText20},
    // RAR 5 is not the player's archive format
    FixtureCase{"test_read_format_rar5_stored.rar", "helloworld.txt", -1, nullptr},
    FixtureCase{"test_read_format_rar5_solid.rar", "test.bin", -1, nullptr},
    FixtureCase{"test_read_format_rar5_solid.rar", "test6.bin", -1, nullptr},
    FixtureCase{"test_read_format_rar5_multiple_files_solid.rar", "test3.bin", -1, nullptr},
    // damaged and encrypted
    FixtureCase{"test_read_format_rar_overflow.rar", "0", -1, nullptr},
    FixtureCase{"test_read_format_rar_ppmd_use_after_free.rar", "", -1, nullptr},
    FixtureCase{"test_read_format_rar_ppmd_use_after_free.rar", "a", -1, nullptr},
    FixtureCase{"test_read_format_rar_encryption_data.rar", "foo.txt", -1, nullptr},
    FixtureCase{"test_read_format_rar_encryption_data.rar", "bar.txt", -1, nullptr}));

// ---------------------------------------------------------------------------
// Stored RAR 4 archives of our own.

struct WrittenCase
{
    // The name is written in the reader's spelling, which may use "/" where the archive stores
    // "\".
    const char* name;      // what the reader asks for
    const char* expected;  // nullptr: no buffer expected
};

void PrintTo(const WrittenCase& c, std::ostream* os)
{
    *os << Label(c.name);
}

class DataSourceWrittenArchiveTest : public DataSourceTest,
                                     public ::testing::WithParamInterface<WrittenCase>
{
protected:
    // The archive stores names with backslashes. The entry "data\\fonts" has its fourth flag set,
    // and the cases expect it to give nothing.
    static std::vector<RarMember> Members()
    {
        std::vector<RarMember> members;
        members.push_back({"data\\settings.txt", "settings { log = true }", false, false});
        members.push_back({"data\\fonts", "", false, true});
        members.push_back({"data\\fonts\\big.txt", "big font", true, false});
        members.push_back({"script.txt", "effect Blur_Box { }", true, false});
        members.push_back({"empty.txt", "", true, false});
        // A 150-character name exercises long names in member headers.
        members.push_back({std::string(150, 'n') + ".txt", "long name", true, false});
        return members;
    }
};

TEST_P(DataSourceWrittenArchiveTest, ReadsByNameFromSolidStoredArchive)
{
    // RarOptions' first field is the solid flag, as the loop near the end of the file shows.
    ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", Members(), RarOptions{true, true}));
    const WrittenCase& c = GetParam();
    const auto result = ReadThrough("data.rar", c.name);
    ASSERT_TRUE(result) << "the reader crashed or hung";
    if (!c.expected)
    {
        EXPECT_TRUE(result->isNull);
        EXPECT_EQ(result->size, 0);
        return;
    }
    EXPECT_FALSE(result->isNull);
    EXPECT_EQ(result->size, static_cast<int>(std::strlen(c.expected)));
    EXPECT_EQ(result->bytes, c.expected);
}

const std::string kLongName = std::string(150, 'n') + ".txt";

// Both separators reach data\\settings.txt. "Script.txt" fails because names are matched with
// case.
INSTANTIATE_TEST_SUITE_P(Names, DataSourceWrittenArchiveTest, ::testing::Values(
    WrittenCase{"data/settings.txt", "settings { log = true }"},
    WrittenCase{"data\\settings.txt", "settings { log = true }"},
    WrittenCase{"data\\fonts\\big.txt", "big font"},
    WrittenCase{"script.txt", "effect Blur_Box { }"},
    WrittenCase{"empty.txt", ""},
    WrittenCase{kLongName.c_str(), "long name"},
    WrittenCase{"data/fonts", nullptr},
    WrittenCase{"Script.txt", nullptr},
    WrittenCase{"data/missing.txt", nullptr}));

TEST_F(DataSourceTest, EmptyMemberGivesBufferOfSizeZero)
{
    // An empty member still gives a non-null buffer, which keeps it apart from a missing member,
    // whose result is null.
    ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", {{"empty.txt", "", false, false}}));
    const auto result = ReadThrough("data.rar", "empty.txt");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isNull);
    EXPECT_EQ(result->size, 0);
}

TEST_F(DataSourceTest, ReadsBinaryMemberByteForByte)
{
    // Every byte value, NUL and 0x1A included, has to come back unchanged.
    const std::string bytes = AllByteValues();
    ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", {{"data\\image.bin", bytes, false, false}}));
    const auto result = ReadThrough("data.rar", "data/image.bin");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, bytes);
}

TEST_F(DataSourceTest, MemberWithWrongChecksumOrCutShortGivesNothing)
{
    const std::string good = testsupport::MakeStoredRar({{"a.txt", "first member", false, false},
                                                         {"b.txt", "second member", false, false}});
    // One byte of the second member's data is altered, so its checksum no longer matches.
    std::string corrupt = good;
    corrupt[corrupt.find("second")] = 'S';
    // The cut archive ends three bytes into the second member's data.
    const std::string cut = good.substr(0, good.find("second") + 3);

    for (const auto& [label, bytes] : {std::pair{"corrupt", corrupt}, std::pair{"cut", cut}})
    {
        WriteFile("data.rar", bytes);
        const auto result = ReadThrough("data.rar", "b.txt");
        ASSERT_TRUE(result) << label;
        EXPECT_TRUE(result->isNull) << label;
        EXPECT_EQ(result->size, 0) << label;
    }
    // The intact member before the damage still reads.
    const auto first = ReadThrough("data.rar", "a.txt");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, "first member");
}

TEST_F(DataSourceTest, GarbageArchiveGivesNothing)
{
    // An empty file, a bare signature and random bytes. Because data.rar exists as a regular file,
    // the source does not fall back to a.txt on disk.
    for (const std::string& bytes : {std::string(), std::string("Rar!\x1A\x07\x00", 7), AllByteValues()})
    {
        WriteFile("data.rar", bytes);
        WriteFile("a.txt", "on disk");
        const auto result = ReadThrough("data.rar", "a.txt");
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isNull);
        EXPECT_EQ(result->size, 0);
    }
}

// ---------------------------------------------------------------------------
// Archive or disk: which one is used, and when it is decided.

TEST_F(DataSourceTest, MemberMissingFromArchiveIsNotTakenFromDisk)
{
    ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", {{"script.txt", "x", false, false}}));
    // Once the archive is present, disk files are never consulted, even for names the archive
    // lacks.
    WriteFile("data/settings.txt", "settings { }");
    const CDataSource source("data.rar");
    EXPECT_TRUE(source.archivePresent);
    int size = -1;
    void* buffer = source.ReadFile(&size, "data/settings.txt");
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(DataSourceTest, ArchiveIsLookedForOnlyWhenMade)
{
    WriteFile("a.txt", "on disk");
    // The archive is checked in the constructor, so this source keeps reading from disk after
    // data.rar has been written.
    const CDataSource before("data.rar");
    ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", {{"a.txt", "in archive", false, false}}));
    const CDataSource after("data.rar");
    const CDataSource second("data.rar");

    for (const auto& [source, expected] : {std::pair{&before, "on disk"}, std::pair{&after, "in archive"},
                                           std::pair{&second, "in archive"}})
    {
        int size = 0;
        void* buffer = source->ReadFile(&size, "a.txt");
        ASSERT_NE(buffer, nullptr) << expected;
        EXPECT_EQ(std::string(static_cast<char*>(buffer), static_cast<std::size_t>(size)), expected);
        std::free(buffer);
    }
}

TEST_F(DataSourceTest, ArchiveThatIsNotARegularFileCountsAsAbsent)
{
    // A directory with the archive's name is not a regular file, so reads go to disk.
    fs::create_directories("data.rar");
    WriteFile("a.txt", "on disk");
    const CDataSource source("data.rar");
    EXPECT_FALSE(source.archivePresent);
    int size = 0;
    void* buffer = source.ReadFile(&size, "a.txt");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 7);
    std::free(buffer);
}

TEST_F(DataSourceTest, DefaultAndHelperOperations)
{
    WriteFile("a.txt", "on disk");
    ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", {{"a.txt", "in archive", false, false}}));
    // A default-constructed source has no archive name and never counts an archive as present.
    const CDataSource none;
    EXPECT_FALSE(none.archivePresent);
    EXPECT_TRUE(none.archiveName.empty());

    const CDataSource source("data.rar");
    int size = -1;
    // ReadFromDisk skips the archive even though one is present.
    void* buffer = source.ReadFromDisk(&size, "a.txt");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), static_cast<std::size_t>(size)), "on disk");
    std::free(buffer);

    size = -1;
    EXPECT_EQ(source.ReadFromArchive(&size, "a.txt"), nullptr);
    EXPECT_EQ(size, 0);
}

// ---------------------------------------------------------------------------
// Disk reads and the names that are refused.

struct DiskCase
{
    const char* name;
    const char* expected;  // nullptr: no buffer expected
};

void PrintTo(const DiskCase& c, std::ostream* os)
{
    *os << Label(c.name);
}

class DataSourceDiskTest : public DataSourceTest, public ::testing::WithParamInterface<DiskCase>
{
protected:
    // Builds a regular file, an empty file, a file one level above the working directory, a
    // directory, a relative symlink and a FIFO. Opening the FIFO for reading could block without a
    // writer, which ReadGuarded's timeout would turn into a failure.
    void SetUp() override
    {
        DataSourceTest::SetUp();
        WriteFile("data/settings.txt", "settings { }");
        WriteFile("empty.txt", "");
        WriteFile(root / "outside.txt", "outside");
        fs::create_directories("data/textures");
        fs::create_symlink("settings.txt", "data/link.txt");
        ASSERT_EQ(mkfifo("data/pipe", 0600), 0);
    }
};

TEST_P(DataSourceDiskTest, ReadsRegularFilesBelowWorkingDirectoryOnly)
{
    const DiskCase& c = GetParam();
    std::string name = c.name;
    // The absolute path depends on the temporary directory, so it is built only at run time.
    if (name == "<absolute>")
        name = (fs::current_path() / "data/settings.txt").string();
    // The archive name does not exist, so every read goes to disk.
    const auto result = ReadThrough("no-such-archive.rar", name);
    ASSERT_TRUE(result) << "the reader crashed or hung on " << name;
    if (!c.expected)
    {
        EXPECT_TRUE(result->isNull) << name;
        EXPECT_EQ(result->size, 0) << name;
        return;
    }
    EXPECT_FALSE(result->isNull) << name;
    EXPECT_EQ(result->bytes, c.expected) << name;
    EXPECT_EQ(result->size, static_cast<int>(std::strlen(c.expected))) << name;
}

// A symlink inside the tree is followed. A ".." component is refused even where the path resolves
// back inside, and so are absolute paths, directories, the FIFO and changed case.
INSTANTIATE_TEST_SUITE_P(Names, DataSourceDiskTest, ::testing::Values(
    DiskCase{"data/settings.txt", "settings { }"},
    DiskCase{"data\\settings.txt", "settings { }"},
    DiskCase{"./data//settings.txt", "settings { }"},
    DiskCase{"data/link.txt", "settings { }"},
    DiskCase{"empty.txt", ""},
    DiskCase{"data/missing.txt", nullptr},
    DiskCase{"DATA/Settings.txt", nullptr},
    DiskCase{"data/textures", nullptr},
    DiskCase{"data/textures/", nullptr},
    DiskCase{"data", nullptr},
    DiskCase{".", nullptr},
    DiskCase{"data/pipe", nullptr},
    DiskCase{"../outside.txt", nullptr},
    DiskCase{"..\\outside.txt", nullptr},
    DiskCase{"data/../data/settings.txt", nullptr},
    DiskCase{"<absolute>", nullptr},
    DiskCase{"\\data\\settings.txt", nullptr},
    DiskCase{"", nullptr}));

TEST_F(DataSourceTest, NameWithEmbeddedNulIsRefused)
{
    WriteFile("a.txt", "on disk");
    // A 10-character name with NUL at index 5; its first five characters name the a.txt that does
    // exist on disk.
    const auto result = ReadThrough("no-such-archive.rar", std::string("a.txt\0.png", 10));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isNull);
}

} // namespace

// ---------------------------------------------------------------------------
// One data source reads many members: the archive is opened once, and every
// member reads the same in any order and any number of times.

TEST(DataSourceManyReadsTest, OneSourceReadsFixtureMembersInAnyOrder)
{
    const std::vector<FixtureCase> cases = {
        {"test_read_format_rar.rar", "test.txt", 20, kText20},
        {"test_read_format_rar.rar", "testlink", -1, nullptr},
        {"test_read_format_rar.rar", "testdir/test.txt", 20, kText20},
        {"test_read_format_rar.rar", "missing.txt", -1, nullptr},
        {"test_read_format_rar_compress_normal.rar", "LibarchiveAddingTest.html", 20111, kHtml},
        {"test_read_format_rar_compress_normal.rar", "testdir/test.txt", 20, kText20},
        {"test_read_format_rar_compress_normal.rar", "testdir/LibarchiveAddingTest.html", 20111, kHtml},
        {"test_read_format_rar_compress_normal.rar", "testlink", -1, nullptr},
        {"test_read_format_rar_windows.rar", "testshortcut.lnk", 441, "08b633f146f22534"},
        {"test_read_format_rar_windows.rar", "test.txt", 16, kText16},
        {"test_read_format_rar_windows.rar", "testdir/test.txt", 16, kText16},
        {"test_read_format_rar_noeof.rar", "test.txt", 20, kText20},
    };
    // Grouping by archive lets one source in one child read all the members of its archive.
    std::map<std::string, std::vector<FixtureCase>> byArchive;
    for (const FixtureCase& c : cases)
        byArchive[c.archive].push_back(c);
    for (const auto& entry : byArchive)
    {
        const std::string& archive = entry.first;
        const std::vector<FixtureCase>& members = entry.second;
        const auto result = ReadGuarded([&](int* size) -> void* {
            const CDataSource source(kRarDir + archive);
            // The members are read forward, then in reverse, then forward again, so each one is
            // read three times after different predecessors.
            std::vector<FixtureCase> order = members;
            order.insert(order.end(), members.rbegin(), members.rend());
            order.insert(order.end(), members.begin(), members.end());
            std::string failures;
            for (const FixtureCase& c : order)
            {
                int memberSize = -1;
                void* buffer = source.ReadFile(&memberSize, c.member);
                // A read is right when an expected-missing member gives null with size 0, or a
                // member gives the listed size and SHA-256 prefix.
                const bool right = c.size < 0
                    ? buffer == nullptr && memberSize == 0
                    : buffer != nullptr && memberSize == c.size &&
                          Sha256Prefix(std::string(static_cast<char*>(buffer), std::size_t(memberSize))) == c.sha256;
                if (!right)
                    failures += std::string(c.member) + "; ";
                std::free(buffer);
            }
            *size = static_cast<int>(failures.size());
            // One extra byte keeps the buffer non-null when there are no failures. An empty byte
            // string then means that every read in the child was right.
            char* out = static_cast<char*>(std::malloc(failures.size() + 1));
            std::memcpy(out, failures.data(), failures.size());
            return out;
        });
        ASSERT_TRUE(result) << archive << ": the reader crashed or hung";
        EXPECT_EQ(result->bytes, "") << archive;
    }
}

TEST_F(DataSourceTest, OneSourceReadsSolidStoredMembersInAnyOrder)
{
    std::vector<RarMember> members;
    for (int i = 0; i < 40; ++i)
        members.push_back({"m" + std::to_string(i) + ".bin", std::string(std::size_t(100 + i * 37), char('a' + i % 26)),
                           i > 0, false});
    // A second m3.bin comes last. Reads of m3.bin still expect members[3].data, so the first
    // member of a duplicated name is the one that is read.
    members.push_back({"m3.bin", "a later member of a name taken", true, false});
    // The same members are written once non-solid and once solid, and each version is read through
    // a single source.
    for (const bool solid : {false, true})
    {
        ASSERT_TRUE(testsupport::WriteStoredRar("data.rar", members, RarOptions{solid, true}));
        const CDataSource source("data.rar");
        std::vector<int> order;
        // Reads go from 39 down to 0, then return to every third member (0, 3, ..., 39) after the
        // archive has been walked backwards.
        for (int i = 39; i >= 0; --i)
            order.push_back(i);
        for (int i = 0; i < 40; i += 3)
            order.push_back(i);
        for (const int i : order)
        {
            int size = -1;
            void* buffer = source.ReadFile(&size, members[std::size_t(i)].name);
            ASSERT_NE(buffer, nullptr) << i;
            EXPECT_EQ(std::string(static_cast<char*>(buffer), std::size_t(size)), members[std::size_t(i)].data) << i;
            std::free(buffer);
        }
    }
}
