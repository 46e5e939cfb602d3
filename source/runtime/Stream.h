/*
 * Declares a byte-stream interface and two implementations, one over a C FILE* and one over a
 * memory block the caller supplies. The base class leaves positioning, raw bytes, text and the
 * primitive number and char forms pure, and gives non-pure defaults for vectors, matrices,
 * quaternions, ReadString, ReadBool and WriteBool, so a concrete stream gets those composite forms
 * without writing them. Each concrete stream adds a non-virtual ReadUChar and private raw read and
 * write helpers. The memory stream tracks its place in public position and size fields; the file
 * stream keeps the open handle and the last name.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Only declared: the interface takes these by reference, so this header needs none of their
// definitions.
class CVector2;
class CVector3;
class CVector4;
class CMatrix4;
class CQuaternion;

// A position in a sequence of bytes with typed reads and writes of raw
// little-endian values. Every read and write returns 0 when it fails.
// Composite values are built on the primitive operations through this
// interface, so both streams share them.
class CStream
{
public:
    // Virtual, so deleting a concrete stream through a CStream pointer runs that stream's own
    // destructor.
    virtual ~CStream() = default;

    virtual int32_t GetSize() = 0;
    virtual int32_t Tell() = 0;
    // Unlike the reads and writes, Seek reports success as a bool rather than an int32_t.
    virtual bool Seek(int32_t position) = 0;
    virtual int32_t ReadBytes(void* buffer, int32_t n) = 0;
    // These composite reads have base versions built on the primitive reads, so a subclass may
    // override them but need not.
    virtual int32_t ReadQuaternion(CQuaternion& value);
    virtual int32_t ReadMatrix(CMatrix4& value);
    virtual int32_t ReadVector2(CVector2& value);
    virtual int32_t ReadVector3(CVector3& value);
    virtual int32_t ReadVector4(CVector4& value);
    // ReadString has a base version, while WriteString below is pure and each stream writes
    // strings itself.
    virtual int32_t ReadString(std::string& value);
    virtual int32_t ReadBool(bool& value);
    // The primitive reads are pure; the composite defaults above depend on them.
    virtual int32_t ReadChar(char& value) = 0;
    virtual int32_t ReadDouble(double& value) = 0;
    virtual int32_t ReadFloat(float& value) = 0;
    virtual int32_t ReadUInt(uint32_t& value) = 0;
    virtual int32_t ReadInt(int32_t& value) = 0;
    virtual int32_t WriteText(const char* text) = 0;
    virtual int32_t WriteBytes(const void* buffer, int32_t n) = 0;
    virtual int32_t WriteQuaternion(const CQuaternion& value);
    virtual int32_t WriteMatrix(const CMatrix4& value);
    virtual int32_t WriteVector4(const CVector4& value);
    virtual int32_t WriteVector3(const CVector3& value);
    virtual int32_t WriteVector2(const CVector2& value);
    virtual int32_t WriteString(const std::string& value) = 0;
    virtual int32_t WriteBool(const bool& value);
    virtual int32_t WriteUChar(const unsigned char& value) = 0;
    virtual int32_t WriteChar(const char& value) = 0;
    virtual int32_t WriteDouble(const double& value) = 0;
    virtual int32_t WriteFloat(const float& value) = 0;
    virtual int32_t WriteUInt(const uint32_t& value) = 0;
    virtual int32_t WriteInt(const int32_t& value) = 0;
};

// A stream over a buffered runtime file.
class CFileStream : public CStream
{
public:
    CFileStream() = default;
    ~CFileStream() override;
    // Copying is deleted, so a copy cannot end up holding the same FILE* as the original.
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    // mode 0..5: "rt", "rb", "wt", "wb", "a+", "a+b". An empty name opens the
    // name given last.
    bool Open(const std::string& fileName, int32_t mode);
    bool Close();
    bool Delete();
    bool NotAtEnd();
    // Not part of CStream, so code holding only a CStream reference cannot call it.
    int32_t ReadUChar(unsigned char& value);

    int32_t GetSize() override;
    int32_t Tell() override;
    bool Seek(int32_t position) override;
    int32_t ReadBytes(void* buffer, int32_t n) override;
    int32_t ReadChar(char& value) override;
    int32_t ReadDouble(double& value) override;
    int32_t ReadFloat(float& value) override;
    int32_t ReadUInt(uint32_t& value) override;
    int32_t ReadInt(int32_t& value) override;
    int32_t WriteText(const char* text) override;
    int32_t WriteBytes(const void* buffer, int32_t n) override;
    int32_t WriteString(const std::string& value) override;
    int32_t WriteUChar(const unsigned char& value) override;
    int32_t WriteChar(const char& value) override;
    int32_t WriteDouble(const double& value) override;
    int32_t WriteFloat(const float& value) override;
    int32_t WriteUInt(const uint32_t& value) override;
    int32_t WriteInt(const int32_t& value) override;

    // Starts null; it is public, so other code may read or replace the handle directly.
    FILE* file = nullptr;
    // Kept after Open so a later Open with an empty name can reopen the same file.
    std::string name;

private:
    int32_t ReadRaw(void* target, int32_t n);
    int32_t WriteRaw(const void* source, int32_t n);
};

// A stream over a buffer the caller owns and keeps alive; it never
// allocates, grows or frees it.
class CMemoryStream : public CStream
{
public:
    // Starts with no buffer: data is null and size and position are 0 until SetBuffer.
    CMemoryStream() = default;

    // The stream only points at the caller's buffer; the caller must keep it alive while the
    // stream is used.
    bool SetBuffer(void* buffer, int32_t bufferSize);
    // Returns the buffer pointer as stored, not a copy, so writes through it change the stream's
    // contents.
    void* GetData() { return data; }
    int32_t ReadUChar(unsigned char& value);

    int32_t GetSize() override;
    int32_t Tell() override;
    bool Seek(int32_t newPosition) override;
    int32_t ReadBytes(void* buffer, int32_t n) override;
    int32_t ReadChar(char& value) override;
    int32_t ReadDouble(double& value) override;
    int32_t ReadFloat(float& value) override;
    int32_t ReadUInt(uint32_t& value) override;
    int32_t ReadInt(int32_t& value) override;
    int32_t WriteText(const char* text) override;
    int32_t WriteBytes(const void* buffer, int32_t n) override;
    int32_t WriteString(const std::string& value) override;
    int32_t WriteUChar(const unsigned char& value) override;
    int32_t WriteChar(const char& value) override;
    int32_t WriteDouble(const double& value) override;
    int32_t WriteFloat(const float& value) override;
    int32_t WriteUInt(const uint32_t& value) override;
    int32_t WriteInt(const int32_t& value) override;

    // Public, so other code can move position or change size without going through Seek or
    // SetBuffer.
    unsigned char* data = nullptr;
    int32_t position = 0;
    int32_t size = 0;

private:
    // Takes a 64-bit count, so a request larger than int32_t can hold can still be passed in and
    // tested.
    bool Fits(int64_t n) const;
    int32_t ReadRaw(void* target, int32_t n);
    int32_t WriteRaw(const void* source, int32_t n);
};
