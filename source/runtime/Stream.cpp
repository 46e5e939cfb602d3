/*
 * Implements binary reads and writes for two streams that share the CStream base: CFileStream over
 * a stdio FILE and CMemoryStream over a buffer the caller supplies. Both send every scalar through
 * ReadRaw and WriteRaw, which move all n bytes or report 0. The base class builds vectors,
 * quaternions, matrices, strings and bools from those scalars in native byte layout. Each call
 * returns the number of bytes handled, or 0 on failure. Strings are written with a NUL and read up
 * to one. The memory stream neither owns nor grows its buffer, so SetBuffer must come before any
 * transfer, and transfers stop at the buffer's end.
 */
#include "runtime/Stream.h"

#include <bit>
#include <climits>
#include <cstring>

#include "math/Matrix4.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

// Values are stored as they lie in memory, which is the file format only on
// a little-endian host.
static_assert(std::endian::native == std::endian::little);
// Doubles and floats go out as 8 and 4 raw bytes, so these widths are part of the data format.
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

// Composite values, shared by both streams. A target is assigned only when
// every component was read.

int32_t CStream::ReadQuaternion(CQuaternion& value)
{
    // A quaternion is laid out as w first and then the vector part, 16 bytes in all, the same
    // order WriteQuaternion uses.
    float w;
    CVector3 v;
    if (!ReadFloat(w) || !ReadVector3(v))
        return 0;
    value = CQuaternion(w, v);
    return 16;
}

int32_t CStream::ReadMatrix(CMatrix4& value)
{
    CVector4 rows[4];
    // Rows are read in order as four Vector4s. If a later row fails, the earlier rows' bytes have
    // already been consumed from the stream, but value is left unchanged.
    for (CVector4& row : rows)
        if (!ReadVector4(row))
            return 0;
    value = CMatrix4(rows[0], rows[1], rows[2], rows[3]);
    return 64;
}

int32_t CStream::ReadVector2(CVector2& value)
{
    float x, y;
    if (!ReadFloat(x) || !ReadFloat(y))
        return 0;
    value = CVector2(x, y);
    return 8;
}

int32_t CStream::ReadVector3(CVector3& value)
{
    float x, y, z;
    if (!ReadFloat(x) || !ReadFloat(y) || !ReadFloat(z))
        return 0;
    value = CVector3(x, y, z);
    return 12;
}

int32_t CStream::ReadVector4(CVector4& value)
{
    float x, y, z, w;
    if (!ReadFloat(x) || !ReadFloat(y) || !ReadFloat(z) || !ReadFloat(w))
        return 0;
    value = CVector4(x, y, z, w);
    return 16;
}

int32_t CStream::ReadString(std::string& value)
{
    // The result is the length without the NUL: "ab" followed by a NUL returns 2 and consumes 3
    // bytes, while a lone NUL returns 0.
    value.clear();
    char c;
    while (ReadChar(c))
    {
        if (c == '\0')
            return value.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value.size());
        value += c;
    }
    return 0;
}

int32_t CStream::ReadBool(bool& value)
{
    // c starts as '0', so a failed read sets value to false; only the byte '1' reads as true, and
    // any other byte reads as false.
    char c = '0';
    const int32_t read = ReadChar(c);
    value = c == '1';
    return read ? 1 : 0;
}

int32_t CStream::WriteQuaternion(const CQuaternion& value)
{
    if (!WriteFloat(value.w) || !WriteVector3(value.v))
        return 0;
    return 16;
}

int32_t CStream::WriteMatrix(const CMatrix4& value)
{
    for (int i = 0; i < 4; i++)
        if (!WriteVector4(value.GetRow(i)))
            return 0;
    return 64;
}

int32_t CStream::WriteVector4(const CVector4& value)
{
    if (!WriteFloat(value.x) || !WriteFloat(value.y) || !WriteFloat(value.z) || !WriteFloat(value.w))
        return 0;
    return 16;
}

int32_t CStream::WriteVector3(const CVector3& value)
{
    if (!WriteFloat(value.x) || !WriteFloat(value.y) || !WriteFloat(value.z))
        return 0;
    return 12;
}

int32_t CStream::WriteVector2(const CVector2& value)
{
    if (!WriteFloat(value.x) || !WriteFloat(value.y))
        return 0;
    return 8;
}

int32_t CStream::WriteBool(const bool& value)
{
    // A bool is stored as the character '1' or '0', one byte, which is what ReadBool expects.
    const char c = value ? '1' : '0';
    return WriteChar(c) ? 1 : 0;
}

// ---------------------------------------------------------------------------

CFileStream::~CFileStream()
{
    if (file)
        std::fclose(file);
}

bool CFileStream::Open(const std::string& fileName, int32_t mode)
{
    // The mode is an index into the fopen modes: 0 and 1 read, 2 and 3 write, 4 and 5 append and
    // read; each odd index is the binary form.
    static const char* const kModes[] = {"r", "rb", "w", "wb", "a+", "a+b"};
    if (mode < 0 || mode > 5)
        return false;
    // An empty name reopens the name used last, and any file still open is closed first.
    if (!fileName.empty())
        name = fileName;
    if (file)
        Close();
    file = std::fopen(name.c_str(), kModes[mode]);
    return file != nullptr;
}

bool CFileStream::Close()
{
    if (!file)
        return false;
    // The handle is gone after fclose whatever it reports; keeping it would
    // close it twice.
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return closed;
}

bool CFileStream::Delete()
{
    // Only a closed stream with a known name can remove its file.
    if (file || name.empty())
        return false;
    return std::remove(name.c_str()) == 0;
}

bool CFileStream::NotAtEnd()
{
    // feof turns true only after a read has run into the end, so this stays true until a read
    // fails there.
    return file && !std::feof(file);
}

int32_t CFileStream::ReadUChar(unsigned char& value)
{
    return ReadRaw(&value, 1);
}

int32_t CFileStream::GetSize()
{
    if (!file)
        return -1;
    const long current = std::ftell(file);
    if (current < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    // The cursor is restored after measuring, so GetSize leaves the read position where it was.
    std::fseek(file, current, SEEK_SET);
    // Directories and files beyond 2 GB have no size a stream can address.
    if (end < 0 || end > INT32_MAX)
        return -1;
    return static_cast<int32_t>(end);
}

int32_t CFileStream::Tell()
{
    if (!file)
        return -1;
    const long position = std::ftell(file);
    if (position < 0 || position > INT32_MAX)
        return -1;
    return static_cast<int32_t>(position);
}

bool CFileStream::Seek(int32_t position)
{
    if (!file)
        return false;
    return std::fseek(file, position, SEEK_SET) == 0;
}

int32_t CFileStream::ReadRaw(void* target, int32_t n)
{
    if (!file || n <= 0 || !target)
        return 0;
    // A short read or write reports 0 rather than the partial count, even though the FILE position
    // has moved past the bytes that were transferred.
    return std::fread(target, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? n : 0;
}

int32_t CFileStream::WriteRaw(const void* source, int32_t n)
{
    if (!file || n <= 0 || !source)
        return 0;
    return std::fwrite(source, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? n : 0;
}

// Reads go through a local so a short read leaves the target unchanged.
template <typename T, typename Raw>
static int32_t ReadValue(T& value, Raw raw)
{
    // Returns sizeof(T) on success, which is 8 for double and 4 for float and the 32-bit integers.
    T v;
    if (!raw(&v, static_cast<int32_t>(sizeof(T))))
        return 0;
    value = v;
    return static_cast<int32_t>(sizeof(T));
}

int32_t CFileStream::ReadBytes(void* buffer, int32_t n) { return ReadRaw(buffer, n); }
int32_t CFileStream::ReadChar(char& value) { return ReadRaw(&value, 1); }

int32_t CFileStream::ReadDouble(double& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CFileStream::ReadFloat(float& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CFileStream::ReadUInt(uint32_t& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CFileStream::ReadInt(int32_t& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CFileStream::WriteText(const char* text)
{
    // A null text writes nothing; any other text goes out with its NUL, just as WriteString writes
    // it.
    if (!text)
        return 0;
    return WriteString(text);
}

int32_t CFileStream::WriteBytes(const void* buffer, int32_t n) { return WriteRaw(buffer, n); }

int32_t CFileStream::WriteString(const std::string& value)
{
    if (!file || value.size() >= INT32_MAX)
        return 0;
    // Characters are written one at a time, so a failure part way leaves the earlier ones in the
    // file. The returned count leaves out the NUL.
    for (const char c : value)
        if (!WriteChar(c))
            return 0;
    const char nul = '\0';
    if (!WriteChar(nul))
        return 0;
    return static_cast<int32_t>(value.size());
}

int32_t CFileStream::WriteUChar(const unsigned char& value) { return WriteRaw(&value, 1); }
int32_t CFileStream::WriteChar(const char& value) { return WriteRaw(&value, 1); }
// Doubles take 8 bytes and the other scalars 4, as the static_asserts above require.
int32_t CFileStream::WriteDouble(const double& value) { return WriteRaw(&value, 8); }
int32_t CFileStream::WriteFloat(const float& value) { return WriteRaw(&value, 4); }
int32_t CFileStream::WriteUInt(const uint32_t& value) { return WriteRaw(&value, 4); }
int32_t CFileStream::WriteInt(const int32_t& value) { return WriteRaw(&value, 4); }

// ---------------------------------------------------------------------------

bool CMemoryStream::SetBuffer(void* buffer, int32_t bufferSize)
{
    // The buffer is borrowed, never copied or freed here, and position keeps its current value, so
    // a reused stream may need a Seek(0).
    data = static_cast<unsigned char*>(buffer);
    size = bufferSize;
    return true;
}

int32_t CMemoryStream::ReadUChar(unsigned char& value)
{
    return ReadRaw(&value, 1);
}

int32_t CMemoryStream::GetSize() { return size; }
int32_t CMemoryStream::Tell() { return position; }

bool CMemoryStream::Seek(int32_t newPosition)
{
    // A negative position is accepted; every transfer then fails.
    if (newPosition >= size)
        return false;
    position = newPosition;
    return true;
}

// Checked in 64 bits so no count or position can wrap past the buffer.
bool CMemoryStream::Fits(int64_t n) const
{
    // For size 10 at position 8, n of 2 fits and n of 3 does not. A cursor past the end refuses
    // every n, and so does a missing buffer.
    if (!data || n <= 0 || position < 0 || position > size)
        return false;
    return n <= static_cast<int64_t>(size) - position;
}

int32_t CMemoryStream::ReadRaw(void* target, int32_t n)
{
    if (!target || !Fits(n))
        return 0;
    std::memcpy(target, data + position, static_cast<size_t>(n));
    // The cursor moves only after a complete copy, because Fits has already refused any transfer
    // that would not fit whole.
    position += n;
    return n;
}

int32_t CMemoryStream::WriteRaw(const void* source, int32_t n)
{
    if (!source || !Fits(n))
        return 0;
    // memmove allows the source to lie inside the same buffer, overlapping the bytes being
    // written.
    std::memmove(data + position, source, static_cast<size_t>(n));
    position += n;
    return n;
}

int32_t CMemoryStream::ReadBytes(void* buffer, int32_t n) { return ReadRaw(buffer, n); }
int32_t CMemoryStream::ReadChar(char& value) { return ReadRaw(&value, 1); }

int32_t CMemoryStream::ReadDouble(double& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CMemoryStream::ReadFloat(float& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CMemoryStream::ReadUInt(uint32_t& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CMemoryStream::ReadInt(int32_t& value)
{
    return ReadValue(value, [this](void* t, int32_t n) { return ReadRaw(t, n); });
}

int32_t CMemoryStream::WriteText(const char* text)
{
    if (!text)
        return 0;
    return WriteString(text);
}

int32_t CMemoryStream::WriteBytes(const void* buffer, int32_t n) { return WriteRaw(buffer, n); }

int32_t CMemoryStream::WriteString(const std::string& value)
{
    // All or nothing: the characters and the NUL must fit.
    const int64_t length = static_cast<int64_t>(value.size());
    // With a 10-byte buffer at position 6, "abc" needs 4 bytes and fits, while "abcd" needs 5 and
    // writes nothing.
    if (!Fits(length + 1))
        return 0;
    std::memcpy(data + position, value.data(), static_cast<size_t>(length));
    data[position + length] = '\0';
    // The cursor moves past the NUL, but the returned count leaves it out, the same as
    // CFileStream::WriteString.
    position += static_cast<int32_t>(length + 1);
    return static_cast<int32_t>(length);
}

int32_t CMemoryStream::WriteUChar(const unsigned char& value) { return WriteRaw(&value, 1); }
int32_t CMemoryStream::WriteChar(const char& value) { return WriteRaw(&value, 1); }
int32_t CMemoryStream::WriteDouble(const double& value) { return WriteRaw(&value, 8); }
int32_t CMemoryStream::WriteFloat(const float& value) { return WriteRaw(&value, 4); }
int32_t CMemoryStream::WriteUInt(const uint32_t& value) { return WriteRaw(&value, 4); }
int32_t CMemoryStream::WriteInt(const int32_t& value) { return WriteRaw(&value, 4); }
