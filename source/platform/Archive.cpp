#include "platform/Archive.h"

#include <unarr.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform
{

namespace
{

// A member archived on Unix carries its file mode; a link stores its target
// path as data, which is not the file's content. Read before the entry is
// parsed: the library must not see its stream moved between parse and
// uncompress.
bool IsUnixNonRegular(ar_stream* stream, off64_t headerOffset)
{
    constexpr std::size_t kHostOffset = 15;
    constexpr std::size_t kAttrOffset = 28;
    constexpr std::uint8_t kHostUnix = 3;
    unsigned char head[32];
    const bool read = ar_seek(stream, headerOffset, SEEK_SET) && ar_read(stream, head, sizeof head) == sizeof head;
    if (!read || head[2] != 0x74)
        return true;
    if (head[kHostOffset] != kHostUnix)
        return false;
    const std::uint32_t mode = head[kAttrOffset] | head[kAttrOffset + 1] << 8;
    const std::uint32_t type = mode & 0xF000;
    return type != 0 && type != 0x8000;
}

} // namespace

struct RarArchive::Handle
{
    ar_stream* stream = nullptr;
    ar_archive* archive = nullptr;

    ~Handle()
    {
        if (archive)
            ar_close_archive(archive);
        if (stream)
            ar_close(stream);
    }
};

RarArchive::RarArchive(const std::string& archivePath)
    : handle(std::make_unique<Handle>())
{
    handle->stream = ar_open_file(archivePath.c_str());
    if (!handle->stream)
        return;
    handle->archive = ar_open_rar_archive(handle->stream);
    if (!handle->archive)
        return;
    // Our own walk rather than the library's name lookup: the first entry of
    // a name wins, and the walk stops where the headers stop making sense.
    while (ar_parse_entry(handle->archive))
        if (const char* entryName = ar_entry_get_name(handle->archive))
            offsets.emplace(entryName, ar_entry_get_offset(handle->archive));
}

RarArchive::~RarArchive() = default;

bool RarArchive::IsOpen() const
{
    return handle->archive != nullptr;
}

void* RarArchive::Read(const std::string& memberName, int& size)
{
    size = 0;
    const auto found = offsets.find(memberName);
    if (found == offsets.end() || IsUnixNonRegular(handle->stream, found->second))
        return nullptr;
    if (!ar_parse_entry_at(handle->archive, found->second))
        return nullptr;

    const std::size_t memberSize = ar_entry_get_size(handle->archive);
    if (memberSize > static_cast<std::size_t>(INT_MAX))
        return nullptr;

    // One byte at least, so that an empty member still gives a buffer.
    void* buffer = std::malloc(memberSize > 0 ? memberSize : 1);
    if (!buffer)
        return nullptr;
    if (memberSize > 0 && !ar_entry_uncompress(handle->archive, buffer, memberSize))
    {
        std::free(buffer);
        return nullptr;
    }
    size = static_cast<int>(memberSize);
    return buffer;
}

} // namespace platform
