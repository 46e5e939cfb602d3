/*
 * Tests the binary streams through their shared CStream interface. Memory and file streams write
 * the same raw little-endian bytes, and any read or write that does not fit returns 0 and leaves
 * the target, the buffer and the position as they were. GuardedMemory puts the memory stream's
 * buffer between guard bytes and exposes its position field, so tests can start mid-buffer and
 * catch a transfer past either end. FileStreamTest gives each test a fresh directory in the system
 * temp path and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "runtime/Stream.h"

namespace
{

std::vector<unsigned char> Bytes(const std::string& text)
{
    // Copies the characters without a terminating nul; a string built with an explicit length
    // keeps its embedded nuls.
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A memory stream over a buffer with guard bytes on both sides, so any
// transfer outside the stream's range shows up as a changed guard.
class GuardedMemory
{
public:
    // declaredSize gives the stream a size other than the content's; -1 means the content size.
    explicit GuardedMemory(const std::vector<unsigned char>& content, int32_t declaredSize = -1)
        : storage(content.size() + 2 * kGuard, kGuardByte)
    {
        std::copy(content.begin(), content.end(), storage.begin() + kGuard);
        // The stream starts after the front guard, so its offset 0 is content byte 0.
        stream.SetBuffer(storage.data() + kGuard,
                         declaredSize >= 0 ? declaredSize : static_cast<int32_t>(content.size()));
    }

    bool GuardsIntact() const
    {
        // All kGuard bytes at each end must still hold kGuardByte.
        for (size_t i = 0; i < kGuard; i++)
            if (storage[i] != kGuardByte || storage[storage.size() - 1 - i] != kGuardByte)
                return false;
        return true;
    }

    std::vector<unsigned char> Content() const
    {
        return std::vector<unsigned char>(storage.begin() + kGuard, storage.end() - kGuard);
    }

    static constexpr size_t kGuard = 16;
    static constexpr unsigned char kGuardByte = 0xA5;
    std::vector<unsigned char> storage;
    CMemoryStream stream;
};

} // namespace

// Any target below the size is taken, negatives included, so -1 and INT_MIN become the position.
// On a 10-byte buffer, 10, 11 and INT_MAX fail and leave the position at 3.
TEST(MemoryStream, SeekAcceptsPositionsBelowSizeOnly)
{
    struct Case
    {
        int32_t start;
        int32_t target;
        bool result;
        int32_t position;
    };
    const Case cases[] = {
        {0, 9, true, 9},  {3, 10, false, 3}, {3, 11, false, 3},
        {3, -1, true, -1}, {3, INT_MAX, false, 3}, {3, INT_MIN, true, INT_MIN},
    };
    for (const Case& c : cases)
    {
        GuardedMemory memory(std::vector<unsigned char>(10, 'x'));
        // position is a public field, set directly to start a case without Seek.
        memory.stream.position = c.start;
        EXPECT_EQ(memory.stream.Seek(c.target), c.result) << c.target;
        EXPECT_EQ(memory.stream.Tell(), c.position) << c.target;
    }
}

// A negative position makes reads and writes return 0, and the values, the buffer and the position
// stay as they were.
TEST(MemoryStream, NegativePositionFailsEveryTransfer)
{
    GuardedMemory memory(Bytes("abcdefghij"));
    ASSERT_TRUE(memory.stream.Seek(-1));
    char c = 'q';
    EXPECT_EQ(memory.stream.ReadChar(c), 0);
    EXPECT_EQ(c, 'q');
    int32_t i = 7;
    EXPECT_EQ(memory.stream.ReadInt(i), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(memory.stream.WriteChar('z'), 0);
    EXPECT_EQ(memory.stream.WriteString("a"), 0);
    EXPECT_EQ(memory.stream.Tell(), -1);
    EXPECT_EQ(memory.Content(), Bytes("abcdefghij"));
    EXPECT_TRUE(memory.GuardsIntact());
}

// Each encoding is the value's raw bytes, lowest first: -2 is FE FF FF FF and 1.0f is 00 00 80 3F.
// A bool is the character '1' or '0', and a quaternion is w before x, y and z.
TEST(MemoryStream, ValuesAreRawLittleEndian)
{
    struct Case
    {
        const char* name;
        std::function<int32_t(CStream&)> write;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"int", [](CStream& s) { return s.WriteInt(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
        {"negative int", [](CStream& s) { return s.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint", [](CStream& s) { return s.WriteUInt(0xA1B2C3D4u); }, {0xD4, 0xC3, 0xB2, 0xA1}},
        {"float", [](CStream& s) { return s.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"double", [](CStream& s) { return s.WriteDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {"char", [](CStream& s) { return s.WriteChar('A'); }, {'A'}},
        {"uchar", [](CStream& s) { return s.WriteUChar(0xFF); }, {0xFF}},
        {"true", [](CStream& s) { return s.WriteBool(true); }, {'1'}},
        {"false", [](CStream& s) { return s.WriteBool(false); }, {'0'}},
        {"string", [](CStream& s) { return s.WriteString("ab") + 1; }, {'a', 'b', 0}},
        {"text", [](CStream& s) { return s.WriteText("xyz") + 1; }, {'x', 'y', 'z', 0}},
        {"vector2", [](CStream& s) { return s.WriteVector2(CVector2(1.0f, 2.0f)); },
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}},
        {"quaternion w first", [](CStream& s) { return s.WriteQuaternion(CQuaternion(2.0f, 1.0f, 0.0f, 0.0f)); },
         {0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Filled with 0x55 and sized to the encoding exactly, so an unwritten byte shows in
        // Content and an extra one shows in the guards.
        GuardedMemory memory(std::vector<unsigned char>(c.bytes.size(), 0x55));
        // The returned count must match the encoding length. WriteString and WriteText count only
        // the characters, not the nul they also write, hence the + 1 in those cases.
        EXPECT_EQ(c.write(memory.stream), static_cast<int32_t>(c.bytes.size())) << c.name;
        EXPECT_EQ(memory.Content(), c.bytes) << c.name;
        EXPECT_EQ(memory.stream.Tell(), static_cast<int32_t>(c.bytes.size())) << c.name;
        EXPECT_TRUE(memory.GuardsIntact()) << c.name;
    }
}

TEST(MemoryStream, ReadThatDoesNotFitChangesNothing)
{
    struct Case
    {
        const char* name;
        int32_t bytesLeft;
        std::function<int32_t(CStream&)> read;
    };
    int32_t i = 11;
    uint32_t u = 12;
    float f = 13.0f;
    double d = 14.0;
    char ch = 'k';
    const Case cases[] = {
        {"int with 3 left", 3, [&](CStream& s) { return s.ReadInt(i); }},
        {"uint with 3 left", 3, [&](CStream& s) { return s.ReadUInt(u); }},
        {"float with 0 left", 0, [&](CStream& s) { return s.ReadFloat(f); }},
        {"double with 7 left", 7, [&](CStream& s) { return s.ReadDouble(d); }},
        {"char with 0 left", 0, [&](CStream& s) { return s.ReadChar(ch); }},
    };
    for (const Case& c : cases)
    {
        // Two bytes more than bytesLeft, with the position at 2, leaves exactly bytesLeft, fewer
        // than each value needs.
        GuardedMemory memory(std::vector<unsigned char>(static_cast<size_t>(c.bytesLeft) + 2, 0x77));
        memory.stream.position = 2;
        EXPECT_EQ(c.read(memory.stream), 0) << c.name;
        EXPECT_EQ(memory.stream.Tell(), 2) << c.name;
    }
    EXPECT_EQ(i, 11);
    EXPECT_EQ(u, 12u);
    EXPECT_EQ(f, 13.0f);
    EXPECT_EQ(d, 14.0);
    EXPECT_EQ(ch, 'k');
}

// Counts taken from data must never wrap the bounds check.
TEST(MemoryStream, HugeOrNegativeCountsFailAndChangeNothing)
{
    // With 7 bytes, start plus count would pass INT_MAX for the largest counts: 4 + (INT_MAX - 4)
    // is INT_MAX, and 4 + INT_MAX goes past it. Negative counts must fail too, and only n = 7 from
    // start 0 fits.
    const int32_t counts[] = {INT_MAX, INT_MAX - 1, INT_MAX - 4, -1, -4, INT_MIN, 7};
    const int32_t starts[] = {0, 1, 4};
    for (const int32_t start : starts)
    {
        for (const int32_t n : counts)
        {
            GuardedMemory memory(Bytes("0123456"));
            memory.stream.position = start;
            std::vector<unsigned char> target(64, 0x33);
            // The exact fit is skipped after the buffer is built, since a successful transfer
            // would change the state compared below.
            if (n == 7 && start == 0)
                continue; // fits exactly
            EXPECT_EQ(memory.stream.ReadBytes(target.data(), n), 0) << start << " " << n;
            EXPECT_EQ(memory.stream.WriteBytes(target.data(), n), 0) << start << " " << n;
            EXPECT_EQ(memory.stream.Tell(), start);
            EXPECT_EQ(target, std::vector<unsigned char>(64, 0x33));
            EXPECT_EQ(memory.Content(), Bytes("0123456"));
            EXPECT_TRUE(memory.GuardsIntact());
        }
    }
}

// A negative size or a null buffer gives a stream where every transfer returns 0 and the position
// stays 0. byte shows that nothing was written through the pointer.
TEST(MemoryStream, BufferWithoutSizeOrDataTransfersNothing)
{
    unsigned char byte = 0;
    CMemoryStream negative;
    negative.SetBuffer(&byte, -5);
    CMemoryStream null;
    null.SetBuffer(nullptr, 100);
    for (CMemoryStream* s : {&negative, &null})
    {
        char c = 'q';
        EXPECT_EQ(s->ReadChar(c), 0);
        EXPECT_EQ(s->WriteChar('w'), 0);
        EXPECT_EQ(c, 'q');
        EXPECT_EQ(s->Tell(), 0);
    }
    EXPECT_EQ(byte, 0);
}

TEST(MemoryStream, ReadBytesAndWriteBytesMoveBytesInOrder)
{
    GuardedMemory memory(std::vector<unsigned char>(6, 0));
    const unsigned char source[4] = {0x10, 0x20, 0x30, 0x40};
    memory.stream.position = 1;
    // Four bytes written from offset 1 land at 1..4 and leave offsets 0 and 5 zero; reading back
    // from 1 ends at 5.
    EXPECT_EQ(memory.stream.WriteBytes(source, 4), 4);
    EXPECT_EQ(memory.Content(), (std::vector<unsigned char>{0, 0x10, 0x20, 0x30, 0x40, 0}));
    ASSERT_TRUE(memory.stream.Seek(1));
    unsigned char target[4] = {};
    EXPECT_EQ(memory.stream.ReadBytes(target, 4), 4);
    EXPECT_EQ(std::memcmp(target, source, 4), 0);
    EXPECT_EQ(memory.stream.Tell(), 5);
}

// ReadString reads up to a nul, moves past it and returns the characters before it, so "abc\0d"
// gives 3 at position 4. Without a nul it still stores what it read and moves to the end, but
// returns 0. An empty string ending at a nul also returns 0.
TEST(MemoryStream, ReadString)
{
    struct Case
    {
        std::string data;
        int32_t result;
        std::string value;
        int32_t position;
    };
    const Case cases[] = {
        {std::string("abc\0d", 5), 3, "abc", 4},
        {"abc", 0, "abc", 3},
        {std::string("\0x", 2), 0, "", 1},
        {"", 0, "", 0},
    };
    for (const Case& c : cases)
    {
        GuardedMemory memory(Bytes(c.data));
        std::string value = "old";
        EXPECT_EQ(memory.stream.ReadString(value), c.result) << c.data;
        EXPECT_EQ(value, c.value) << c.data;
        EXPECT_EQ(memory.stream.Tell(), c.position) << c.data;
    }
}

// Only the character '1' reads as true; any other byte reads as false with result 1. An empty
// buffer returns 0 and still sets the value false.
TEST(MemoryStream, ReadBool)
{
    struct Case
    {
        std::string data;
        bool value;
        int32_t result;
    };
    // Nothing to read is a failure, not a successful false.
    const Case cases[] = {{"1", true, 1}, {"0", false, 1}, {"x", false, 1}, {"t", false, 1}, {"", false, 0}};
    for (const Case& c : cases)
    {
        GuardedMemory memory(Bytes(c.data));
        bool value = !c.value;
        EXPECT_EQ(memory.stream.ReadBool(value), c.result) << c.data;
        EXPECT_EQ(value, c.value) << c.data;
    }
}

// "ab" needs three bytes with its nul. From 5, a 9- or 8-byte buffer takes it, returns 2 and moves
// to 8. With 7 or 6 bytes nothing is written and the position stays at 5. WriteString and
// WriteText both behave this way.
TEST(MemoryStream, WriteStringNeedsRoomForTheNul)
{
    struct Case
    {
        int32_t size;
        int32_t result;
        int32_t position;
        std::string content;
    };
    const Case cases[] = {
        {9, 2, 8, std::string("-----ab\0-", 9)},
        {8, 2, 8, std::string("-----ab\0", 8)},
        {7, 0, 5, "-------"},
        {6, 0, 5, "------"},
    };
    for (const Case& c : cases)
    {
        for (const bool text : {false, true})
        {
            GuardedMemory memory(std::vector<unsigned char>(static_cast<size_t>(c.size), '-'));
            ASSERT_TRUE(memory.stream.Seek(5));
            EXPECT_EQ(text ? memory.stream.WriteText("ab") : memory.stream.WriteString("ab"), c.result) << c.size;
            EXPECT_EQ(memory.stream.Tell(), c.position) << c.size;
            EXPECT_EQ(memory.Content(), Bytes(c.content)) << c.size;
            EXPECT_TRUE(memory.GuardsIntact());
        }
    }
}

TEST(MemoryStream, CompositeReadsComponentsInOrder)
{
    std::vector<unsigned char> data(64);
    // Floats 1 through 16 in native byte order, one after another.
    for (int i = 0; i < 16; i++)
    {
        const float f = static_cast<float>(i + 1);
        std::memcpy(data.data() + 4 * i, &f, 4);
    }
    GuardedMemory memory(data);

    CMatrix4 m;
    ASSERT_EQ(memory.stream.ReadMatrix(m), 64);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m.m[i], static_cast<float>(i + 1));

    ASSERT_TRUE(memory.stream.Seek(0));
    CQuaternion q;
    // From offset 0 a quaternion reads w = 1, then x, y and z as 2, 3 and 4; the vectors then
    // continue with 5 to 13.
    ASSERT_EQ(memory.stream.ReadQuaternion(q), 16);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.v.x, 2.0f);
    EXPECT_EQ(q.v.z, 4.0f);

    CVector4 v4;
    ASSERT_EQ(memory.stream.ReadVector4(v4), 16);
    EXPECT_EQ(v4.x, 5.0f);
    EXPECT_EQ(v4.w, 8.0f);
    CVector3 v3;
    ASSERT_EQ(memory.stream.ReadVector3(v3), 12);
    EXPECT_EQ(v3.x, 9.0f);
    EXPECT_EQ(v3.z, 11.0f);
    CVector2 v2;
    ASSERT_EQ(memory.stream.ReadVector2(v2), 8);
    EXPECT_EQ(v2.x, 12.0f);
    EXPECT_EQ(v2.y, 13.0f);
    // 16 + 16 + 12 + 8 = 52 bytes read since the seek.
    EXPECT_EQ(memory.stream.Tell(), 52);
}

// The matrix is left unchanged; the stream stays after the floats that were
// read (two rows and two floats of the third).
TEST(MemoryStream, CompositeReadThatRunsOutLeavesTargetUnchanged)
{
    GuardedMemory memory(std::vector<unsigned char>(40, 0));
    CMatrix4 m = CMatrix4::Identity();
    EXPECT_EQ(memory.stream.ReadMatrix(m), 0);
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(memory.stream.Tell(), 40);

    GuardedMemory shortQuaternion(std::vector<unsigned char>(12, 0));
    CQuaternion q(5.0f, 6.0f, 7.0f, 8.0f);
    // 12 bytes are one float short of a quaternion, so it keeps all four of its values.
    EXPECT_EQ(shortQuaternion.stream.ReadQuaternion(q), 0);
    EXPECT_EQ(q.w, 5.0f);
    EXPECT_EQ(q.v.x, 6.0f);
}

TEST(MemoryStream, CompositeWritesRoundTrip)
{
    // 64 + 16 + 16 + 12 + 8 = 116 bytes fit the writes exactly, so the extra float at the end
    // finds no room and returns 0.
    GuardedMemory memory(std::vector<unsigned char>(64 + 16 + 16 + 12 + 8, 0));
    CMatrix4 m;
    for (int i = 0; i < 16; i++)
        m.m[i] = static_cast<float>(i) * 0.5f;
    const CQuaternion q(0.5f, 0.25f, -1.0f, 3.0f);
    EXPECT_EQ(memory.stream.WriteMatrix(m), 64);
    EXPECT_EQ(memory.stream.WriteQuaternion(q), 16);
    EXPECT_EQ(memory.stream.WriteVector4(CVector4(1, 2, 3, 4)), 16);
    EXPECT_EQ(memory.stream.WriteVector3(CVector3(5, 6, 7)), 12);
    EXPECT_EQ(memory.stream.WriteVector2(CVector2(8, 9)), 8);
    EXPECT_EQ(memory.stream.WriteFloat(1.0f), 0);

    ASSERT_TRUE(memory.stream.Seek(0));
    CMatrix4 m2;
    CQuaternion q2;
    CVector4 v4;
    CVector3 v3;
    CVector2 v2;
    EXPECT_EQ(memory.stream.ReadMatrix(m2), 64);
    EXPECT_EQ(memory.stream.ReadQuaternion(q2), 16);
    EXPECT_EQ(memory.stream.ReadVector4(v4), 16);
    EXPECT_EQ(memory.stream.ReadVector3(v3), 12);
    EXPECT_EQ(memory.stream.ReadVector2(v2), 8);
    // memcmp compares the matrices bit for bit.
    EXPECT_EQ(std::memcmp(m.m, m2.m, sizeof m.m), 0);
    EXPECT_EQ(q2.w, 0.5f);
    EXPECT_EQ(q2.v.z, 3.0f);
    EXPECT_EQ(v4.w, 4.0f);
    EXPECT_EQ(v3.z, 7.0f);
    EXPECT_EQ(v2.y, 9.0f);
}

// ---------------------------------------------------------------------------

class FileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory name joins the run's random seed and the test name. Any leftover from an
        // earlier run is removed before the directory is made again.
        directory = std::filesystem::temp_directory_path() /
                    ("vexlor_stream_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        path = (directory / "data.bin").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string Slurp() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path directory;
    std::string path;
};

// An unopened stream answers -1 for size and position and 0 or false for everything else, leaving
// the targets untouched.
TEST_F(FileStreamTest, WithoutAFileEverythingFails)
{
    CFileStream stream;
    int32_t i = 3;
    char c = 'c';
    std::string s = "keep";
    EXPECT_EQ(stream.GetSize(), -1);
    EXPECT_EQ(stream.Tell(), -1);
    EXPECT_FALSE(stream.Seek(0));
    EXPECT_EQ(stream.ReadInt(i), 0);
    EXPECT_EQ(stream.ReadChar(c), 0);
    EXPECT_EQ(stream.ReadString(s), 0);
    EXPECT_EQ(stream.WriteInt(5), 0);
    EXPECT_EQ(stream.WriteString("x"), 0);
    EXPECT_FALSE(stream.Close());
    EXPECT_FALSE(stream.NotAtEnd());
    EXPECT_EQ(i, 3);
    EXPECT_EQ(c, 'c');
}

TEST_F(FileStreamTest, WritesTheSameBytesAsAMemoryStream)
{
    std::vector<unsigned char> buffer(64, 0);
    CMemoryStream memory;
    memory.SetBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
    CFileStream file;
    // These tests open files in mode 3 to write them new.
    ASSERT_TRUE(file.Open(path, 3));
    // The same calls go to both streams, so the file must end up as the prefix the memory stream
    // filled.
    for (CStream* s : std::initializer_list<CStream*>{&memory, &file})
    {
        EXPECT_EQ(s->WriteInt(-7), 4);
        EXPECT_EQ(s->WriteFloat(0.75f), 4);
        EXPECT_EQ(s->WriteDouble(1.5), 8);
        EXPECT_EQ(s->WriteBool(true), 1);
        EXPECT_EQ(s->WriteString("name"), 4);
        EXPECT_EQ(s->WriteText("t"), 1);
        EXPECT_EQ(s->WriteVector3(CVector3(1, 2, 3)), 12);
        EXPECT_EQ(s->WriteQuaternion(CQuaternion(1, 0, 0, 0)), 16);
    }
    const int32_t written = memory.Tell();
    EXPECT_EQ(file.Tell(), written);
    EXPECT_EQ(file.GetSize(), written);
    // GetSize leaves the position where it was.
    EXPECT_EQ(file.Tell(), written);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Slurp(), std::string(buffer.begin(), buffer.begin() + written));
}

TEST_F(FileStreamTest, ReopensTheStoredNameAndReadsBack)
{
    CFileStream stream;
    ASSERT_TRUE(stream.Open(path, 3));
    EXPECT_EQ(stream.WriteInt(0x11223344), 4);
    EXPECT_EQ(stream.WriteString("abc"), 3);
    EXPECT_EQ(stream.WriteChar('z'), 1);
    ASSERT_TRUE(stream.Close());

    // An empty name reopens the name stored by the last Open. The 9 bytes are the int, "abc" with
    // its nul, and 'z'.
    ASSERT_TRUE(stream.Open("", 1));
    EXPECT_EQ(stream.name, path);
    EXPECT_EQ(stream.GetSize(), 9);
    int32_t i = 0;
    std::string s;
    EXPECT_EQ(stream.ReadInt(i), 4);
    EXPECT_EQ(i, 0x11223344);
    EXPECT_EQ(stream.ReadString(s), 3);
    EXPECT_EQ(s, "abc");
    // ReadString returned 3 but also consumed the nul: 4 + 4 = 8.
    EXPECT_EQ(stream.Tell(), 8);
    EXPECT_TRUE(stream.NotAtEnd());

    // A short read reports failure and leaves the value.
    ASSERT_TRUE(stream.Seek(6));
    i = 99;
    // From offset 6 only three bytes remain, one short of an int.
    EXPECT_EQ(stream.ReadInt(i), 0);
    EXPECT_EQ(i, 99);
    // After the short read NotAtEnd reports false, yet Seek(8) below still works.
    EXPECT_FALSE(stream.NotAtEnd());

    ASSERT_TRUE(stream.Seek(8));
    unsigned char u = 0;
    EXPECT_EQ(stream.ReadUChar(u), 1);
    EXPECT_EQ(u, 'z');
    // A file stream refuses a negative position, which a memory stream accepts.
    EXPECT_FALSE(stream.Seek(-1));
    ASSERT_TRUE(stream.Close());
}

TEST_F(FileStreamTest, OpenModes)
{
    CFileStream stream;
    // Modes 6 and -1 are refused, and mode 1 fails on a file that does not exist.
    EXPECT_FALSE(stream.Open(path, 6));
    EXPECT_FALSE(stream.Open(path, -1));
    EXPECT_FALSE(stream.Open((directory / "missing.bin").string(), 1));

    ASSERT_TRUE(stream.Open(path, 2));
    stream.WriteText("one");
    ASSERT_TRUE(stream.Close());
    ASSERT_TRUE(stream.Open(path, 5));
    stream.WriteChar('!');
    ASSERT_TRUE(stream.Close());
    // Opening with mode 5 kept "one\0" and wrote after it.
    EXPECT_EQ(Slurp(), std::string("one\0!", 5));
}

TEST_F(FileStreamTest, DeleteOnlyAClosedFile)
{
    CFileStream stream;
    ASSERT_TRUE(stream.Open(path, 3));
    // Delete refuses an open file, works once the file is closed, and fails when the file is
    // already gone.
    EXPECT_FALSE(stream.Delete());
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(stream.Close());
    EXPECT_TRUE(stream.Delete());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(stream.Delete());
}

// A directory opens on Linux but has no size a stream can use.
TEST_F(FileStreamTest, DirectoryHasNoSize)
{
    CFileStream stream;
    if (!stream.Open(directory.string(), 1))
        GTEST_SKIP() << "directories do not open here";
    // A directory that opens still reports size -1 and reads nothing.
    EXPECT_EQ(stream.GetSize(), -1);
    char buffer[4];
    EXPECT_EQ(stream.ReadBytes(buffer, 4), 0);
    stream.Close();
}
