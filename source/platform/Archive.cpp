#include "platform/Archive.h"

#include <unarr.h>

#include <climits>
#include <cstdlib>
#include <cstring>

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
    if (!found)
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
