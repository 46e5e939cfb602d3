#include "platform/Archive.h"

#include "platform/Crc32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unarr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform
{

namespace
{

constexpr std::uint8_t kMainHead = 0x73;
constexpr std::uint8_t kFileHead = 0x74;
constexpr std::uint8_t kSubHead = 0x7A;
constexpr std::uint8_t kEndHead = 0x7B;

constexpr std::uint16_t kLongBlock = 0x8000;
constexpr std::uint16_t kMainSolid = 0x0008;
constexpr std::uint16_t kMainPassword = 0x0080;
constexpr std::uint16_t kMainEncryptVersion = 0x0200;
constexpr std::uint16_t kFileSplit = 0x0003;
constexpr std::uint16_t kFileEncrypted = 0x0004;
constexpr std::uint16_t kFileSolid = 0x0010;
constexpr std::uint16_t kFileDirectory = 0x00E0;
constexpr std::uint16_t kFileLarge = 0x0100;
constexpr std::uint16_t kFileUnicode = 0x0200;
constexpr std::uint16_t kFileSalt = 0x0400;

constexpr std::size_t kMainHeadSize = 13;
constexpr std::size_t kFileHeadSize = 32;
constexpr std::uint8_t kHostUnix = 3;
constexpr std::uint8_t kMethodStore = 0x30;

std::uint16_t Get16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Get32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

// A link stores its target path as data, which is not the file's content.
bool IsUnixNonRegularMode(std::uint8_t host, std::uint32_t attributes)
{
    const std::uint32_t type = attributes & 0xF000;
    return host == kHostUnix && type != 0 && type != 0x8000;
}

// What a file header declares about its data, read through the library's
// stream before the entry is parsed: the library must not see its stream
// moved between parse and uncompress.
struct FileHead
{
    std::uint16_t flags = 0;
    std::uint8_t host = 0;
    std::uint8_t method = 0;
    std::uint32_t attributes = 0;
    std::int64_t data = 0;  // where its packed data starts
    std::uint64_t packedSize = 0;
};

bool ReadFileHead(ar_stream* stream, std::int64_t headerOffset, FileHead& head)
{
    constexpr std::size_t kHighSizesEnd = 40;
    unsigned char bytes[kHighSizesEnd];
    if (!ar_seek(stream, headerOffset, SEEK_SET))
        return false;
    const std::size_t got = ar_read(stream, bytes, sizeof bytes);
    if (got < kFileHeadSize || bytes[2] != kFileHead)
        return false;
    head.flags = Get16(bytes + 3);
    head.data = headerOffset + Get16(bytes + 5);
    head.packedSize = Get32(bytes + 7);
    if (head.flags & kFileLarge)
    {
        if (got < kHighSizesEnd)
            return false;
        head.packedSize |= std::uint64_t(Get32(bytes + 32)) << 32;
    }
    head.host = bytes[15];
    head.method = bytes[25];
    head.attributes = Get32(bytes + 28);
    return true;
}

// Whether a member's data can be what its header declares: its packed data
// inside the archive, and a stored member no longer than what it stores.
// Checked before anything is allocated for it, so that a small damaged
// archive cannot ask for gigabytes; said on standard error, since the reader
// that gets no buffer cannot tell why.
bool FitsInArchive(const std::string& archivePath, const std::string& name, std::int64_t data,
                   std::uint64_t packedSize, std::uint64_t size, bool stored, std::int64_t fileSize)
{
    const std::uint64_t left = std::uint64_t(std::max<std::int64_t>(0, fileSize - data));
    if (packedSize > left)
    {
        std::fprintf(stderr, "%s: member \"%s\" declares %llu bytes of data where the archive has %llu left: refused\n",
                     archivePath.c_str(), name.c_str(), static_cast<unsigned long long>(packedSize),
                     static_cast<unsigned long long>(left));
        return false;
    }
    if (stored && size > packedSize)
    {
        std::fprintf(stderr, "%s: member \"%s\" declares %llu bytes but stores %llu: refused\n", archivePath.c_str(),
                     name.c_str(), static_cast<unsigned long long>(size), static_cast<unsigned long long>(packedSize));
        return false;
    }
    return true;
}

bool ReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0)
    {
        const ssize_t got = pread(fd, out, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// Reads the archive a large window at a time, so that walking the headers of
// many small members takes few system calls.
class HeaderReader
{
public:
    HeaderReader(int fd, std::int64_t fileSize) : fd(fd), fileSize(fileSize) {}

    // The `count` bytes at `offset`, or null where they are not all in the file.
    const unsigned char* At(std::int64_t offset, std::size_t count)
    {
        if (count > kWindow || offset < 0 || offset > fileSize || std::int64_t(count) > fileSize - offset)
            return nullptr;
        if (offset < start || offset + std::int64_t(count) > start + std::int64_t(length))
        {
            length = static_cast<std::size_t>(std::min<std::int64_t>(kWindow, fileSize - offset));
            window.resize(std::max(window.size(), length));
            if (!ReadAt(fd, window.data(), length, offset))
            {
                length = 0;
                return nullptr;
            }
            start = offset;
        }
        return window.data() + (offset - start);
    }

private:
    // A header is at most 64 KB long.
    static constexpr std::size_t kWindow = 65536;
    int fd;
    std::int64_t fileSize;
    std::vector<unsigned char> window;
    std::int64_t start = 0;
    std::size_t length = 0;
};

} // namespace

struct RarArchive::Handle
{
    std::string path;
    std::int64_t fileSize = 0;
    ar_stream* stream = nullptr;
    ar_archive* archive = nullptr;
    int fd = -1;

    ~Handle()
    {
        if (archive)
            ar_close_archive(archive);
        if (stream)
            ar_close(stream);
        if (fd >= 0)
            close(fd);
    }
};

RarArchive::RarArchive(const std::string& archivePath, Walk walk)
    : handle(std::make_unique<Handle>())
{
    handle->path = archivePath;
    struct stat info;
    if (stat(archivePath.c_str(), &info) != 0)
        return;
    handle->fileSize = info.st_size;
    handle->stream = ar_open_file(archivePath.c_str());
    if (!handle->stream)
        return;
    handle->archive = ar_open_rar_archive(handle->stream);
    if (!handle->archive)
        return;
    if (walk != Walk::LibraryOnly)
    {
        handle->fd = open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle->fd >= 0 && IndexHeaders())
        {
            indexedDirectly = true;
            return;
        }
        members.clear();
        tailHeader = -1;
        if (walk == Walk::DirectOnly)
            return;
    }
    IndexWithLibrary();
}

RarArchive::~RarArchive() = default;

// Takes the archive only when it is plainly clean: marker and archive header
// first, every header checksum right, only block kinds read here, every size
// inside the file, plain ASCII names. Anything else is left to the library,
// so that an unusual archive reads exactly as the library reads it.
bool RarArchive::IndexHeaders()
{
    struct stat info;
    if (fstat(handle->fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::int64_t fileSize = info.st_size;
    HeaderReader reader(handle->fd, fileSize);
    const unsigned char* marker = reader.At(0, 7);
    if (!marker || std::memcmp(marker, "Rar!\x1A\x07\x00", 7) != 0)
        return false;

    constexpr std::int64_t kFirstBlock = 7;
    bool solidArchive = false;
    bool solidCompressed = false;
    std::int64_t lastMember = -1;
    std::int64_t offset = kFirstBlock;
    while (offset < fileSize)
    {
        const unsigned char* base = reader.At(offset, 7);
        if (!base)
            return false;
        const std::uint8_t type = base[2];
        const std::uint16_t flags = Get16(base + 3);
        const std::uint16_t headSize = Get16(base + 5);
        if (headSize < 7)
            return false;
        const unsigned char* head = reader.At(offset, headSize);
        if (!head || (Crc32(0, head + 2, headSize - 2u) & 0xFFFF) != Get16(head))
            return false;
        if ((offset == kFirstBlock) != (type == kMainHead))
            return false;

        std::int64_t next = offset + headSize;
        if (type == kMainHead)
        {
            if (headSize < kMainHeadSize || (flags & (kMainPassword | kMainEncryptVersion | kLongBlock)))
                return false;
            solidArchive = flags & kMainSolid;
        }
        else if (type == kFileHead)
        {
            if (headSize < kFileHeadSize || (flags & (kFileLarge | kFileUnicode | kFileSalt)))
                return false;
            Member member;
            member.header = offset;
            member.data = next;
            member.packedSize = Get32(head + 7);
            member.size = Get32(head + 11);
            const std::uint8_t host = head[15];
            member.crc = Get32(head + 16);
            const std::uint8_t version = head[24];
            const std::uint8_t method = head[25];
            const std::uint16_t nameSize = Get16(head + 26);
            const std::uint32_t attributes = Get32(head + 28);
            if (nameSize == 0 || kFileHeadSize + nameSize > headSize)
                return false;
            next += member.packedSize;
            if (next > fileSize)
                return false;

            // The library names folders, but indexes only those holding data.
            if ((flags & kFileDirectory) == kFileDirectory)
            {
                if (member.packedSize != 0)
                    return false;
                offset = next;
                continue;
            }
            std::string name(reinterpret_cast<const char*>(head + kFileHeadSize), nameSize);
            for (char& c : name)
            {
                if (c < 0x20 || c > 0x7E)
                    return false;
                if (c == '\\')
                    c = '/';
            }

            if (IsUnixNonRegularMode(host, attributes))
                member.route = Route::Refused;
            else if (method == kMethodStore && !(flags & (kFileEncrypted | kFileSplit)))
                member.route = Route::Direct;
            else
                member.route = Route::Library;
            if (method != kMethodStore && (version < 20 ? solidArchive : (flags & kFileSolid) != 0))
                solidCompressed = true;
            members.emplace(std::move(name), member);
            lastMember = offset;
        }
        else if (type == kSubHead)
        {
            if (flags & kLongBlock)
            {
                if (headSize < 11)
                    return false;
                next += Get32(head + 7);
            }
            if (next > fileSize)
                return false;
        }
        else if (type == kEndHead)
        {
            lastMember = offset;
            break;
        }
        else
        {
            return false;
        }
        offset = next;
    }
    if (offset == kFirstBlock)
        return false;
    tailHeader = lastMember;

    // In a solid archive the library decodes members as one stream and keeps
    // its place in it between reads: every read goes through it then.
    if (solidArchive || solidCompressed)
        for (auto& entry : members)
            if (entry.second.route == Route::Direct)
                entry.second.route = Route::Library;
    return true;
}

void RarArchive::IndexWithLibrary()
{
    // Our own walk rather than the library's name lookup: the first entry of
    // a name wins, and the walk stops where the headers stop making sense.
    while (ar_parse_entry(handle->archive))
        if (const char* entryName = ar_entry_get_name(handle->archive))
            members.emplace(entryName, Member{ar_entry_get_offset(handle->archive)});
    libraryPositioned = true;
}

bool RarArchive::IsOpen() const
{
    return handle->archive != nullptr;
}

bool RarArchive::IndexedDirectly() const
{
    return indexedDirectly;
}

std::map<std::string, std::int64_t> RarArchive::HeaderOffsets() const
{
    std::map<std::string, std::int64_t> offsets;
    for (const auto& entry : members)
        offsets.emplace(entry.first, entry.second.header);
    return offsets;
}

void* RarArchive::Read(const std::string& memberName, int& size)
{
    size = 0;
    const auto found = members.find(memberName);
    if (found == members.end())
        return nullptr;
    switch (found->second.route)
    {
    case Route::Refused:
        return nullptr;
    case Route::Direct:
        return ReadDirect(memberName, found->second, size);
    default:
        return ReadWithLibrary(memberName, found->second, size);
    }
}

// As the library copies a stored member: its unpacked size from the start of
// its data, which must hold that many bytes, and the checksum must match.
void* RarArchive::ReadDirect(const std::string& name, const Member& member, int& size) const
{
    if (member.size > static_cast<std::uint32_t>(INT_MAX) ||
        !FitsInArchive(handle->path, name, member.data, member.packedSize, member.size, true, handle->fileSize))
        return nullptr;
    // One byte at least, so that an empty member still gives a buffer.
    void* buffer = std::malloc(member.size > 0 ? member.size : 1);
    if (!buffer)
        return nullptr;
    // Checked a piece at a time while the piece is still in the cache.
    constexpr std::size_t kPiece = std::size_t(256) << 10;
    bool right = true;
    std::uint32_t crc = 0;
    for (std::size_t done = 0; right && done < member.size; done += kPiece)
    {
        auto* piece = static_cast<unsigned char*>(buffer) + done;
        const std::size_t length = std::min<std::size_t>(kPiece, member.size - done);
        right = ReadAt(handle->fd, piece, length, member.data + std::int64_t(done));
        if (right)
            crc = Crc32(crc, piece, length);
    }
    if (!right || (member.size > 0 && crc != member.crc))
    {
        std::free(buffer);
        return nullptr;
    }
    size = static_cast<int>(member.size);
    return buffer;
}

void* RarArchive::ReadWithLibrary(const std::string& name, const Member& member, int& size)
{
    // The library reads the archive header's flags on its walk, and a read
    // after its walk is never taken for the next member of a solid run: put
    // it where that walk would have left it.
    if (!libraryPositioned)
    {
        libraryPositioned = true;
        ar_parse_entry(handle->archive);
        if (tailHeader >= 0)
            ar_parse_entry_at(handle->archive, tailHeader);
    }
    FileHead head;
    if (!ReadFileHead(handle->stream, member.header, head))
        return nullptr;
    if (member.route == Route::CheckThenLibrary && IsUnixNonRegularMode(head.host, head.attributes))
        return nullptr;
    if (!ar_parse_entry_at(handle->archive, member.header))
        return nullptr;

    const std::size_t memberSize = ar_entry_get_size(handle->archive);
    if (memberSize > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    // A part of a file split across volumes stores less than the whole file.
    const bool stored = head.method == kMethodStore && !(head.flags & kFileSplit);
    if (!FitsInArchive(handle->path, name, head.data, head.packedSize, memberSize, stored, handle->fileSize))
        return nullptr;

    // How much a compressed member's data unpacks to is known only once it
    // has: real archives reach ratios in the thousands, so no ratio bounds it.
    // The buffer starts at what ordinary ratios give and doubles while the
    // library still produces, which fails as soon as the data runs out; a
    // false declared size thus costs at most twice what the data really
    // gives.
    constexpr std::uint64_t kFirstCapacity = std::uint64_t(1) << 20;
    constexpr std::uint64_t kOrdinaryRatio = 16;
    std::size_t capacity = memberSize;
    if (!stored)
        capacity = static_cast<std::size_t>(
            std::min<std::uint64_t>(memberSize, std::max(kFirstCapacity, head.packedSize * kOrdinaryRatio)));
    // One byte at least, so that an empty member still gives a buffer.
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity > 0 ? capacity : 1));
    if (!buffer)
        return nullptr;
    std::size_t done = 0;
    while (done < memberSize)
    {
        if (done == capacity)
        {
            capacity = std::min(memberSize, capacity * 2);
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, capacity));
            if (!grown)
            {
                std::free(buffer);
                return nullptr;
            }
            buffer = grown;
        }
        if (!ar_entry_uncompress(handle->archive, buffer + done, capacity - done))
        {
            std::free(buffer);
            return nullptr;
        }
        done = capacity;
    }
    size = static_cast<int>(memberSize);
    return buffer;
}

} // namespace platform
