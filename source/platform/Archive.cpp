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

struct ArchiveHandle
{
    ar_stream* stream = nullptr;
    ar_archive* archive = nullptr;

    ~ArchiveHandle()
    {
        if (archive)
            ar_close_archive(archive);
        if (stream)
            ar_close(stream);
    }
};

// A member archived on Unix carries its file mode; a link stores its target
// path as data, which is not the file's content.
bool IsUnixNonRegular(const std::string& archivePath, off64_t headerOffset)
{
    constexpr std::size_t kHostOffset = 15;
    constexpr std::size_t kAttrOffset = 28;
    constexpr std::uint8_t kHostUnix = 3;
    unsigned char head[32];
    std::FILE* file = std::fopen(archivePath.c_str(), "rb");
    if (!file)
        return true;
    const bool read = std::fseek(file, static_cast<long>(headerOffset), SEEK_SET) == 0
        && std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!read || head[2] != 0x74)
        return true;
    if (head[kHostOffset] != kHostUnix)
        return false;
    const std::uint32_t mode = head[kAttrOffset] | head[kAttrOffset + 1] << 8;
    const std::uint32_t type = mode & 0xF000;
    return type != 0 && type != 0x8000;
}

} // namespace

void* ReadArchiveMember(const std::string& archivePath, const std::string& memberName, int& size)
{
    size = 0;
    ArchiveHandle handle;
    handle.stream = ar_open_file(archivePath.c_str());
    if (!handle.stream)
        return nullptr;
    handle.archive = ar_open_rar_archive(handle.stream);
    if (!handle.archive)
        return nullptr;

    // Walk the entries ourselves rather than trusting the library's name
    // lookup: the first entry of exactly this name wins.
    bool found = false;
    while (ar_parse_entry(handle.archive))
    {
        const char* entryName = ar_entry_get_name(handle.archive);
        if (entryName && memberName == entryName)
        {
            found = true;
            break;
        }
    }
    if (!found || IsUnixNonRegular(archivePath, ar_entry_get_offset(handle.archive)))
        return nullptr;

    const std::size_t memberSize = ar_entry_get_size(handle.archive);
    if (memberSize > static_cast<std::size_t>(INT_MAX))
        return nullptr;

    // One byte at least, so that an empty member still gives a buffer.
    void* buffer = std::malloc(memberSize > 0 ? memberSize : 1);
    if (!buffer)
        return nullptr;
    if (memberSize > 0 && !ar_entry_uncompress(handle.archive, buffer, memberSize))
    {
        std::free(buffer);
        return nullptr;
    }
    size = static_cast<int>(memberSize);
    return buffer;
}

} // namespace platform
