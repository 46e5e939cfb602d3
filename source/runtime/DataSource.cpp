#include "runtime/DataSource.h"

#include "platform/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{

// Turns a data file name into a relative path with "/" separators. Names that
// could reach outside the working directory, or that name a directory, fail.
bool NormalizeName(const std::string& name, std::string& path)
{
    path.clear();
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;

    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    if (slashed.front() == '/' || slashed.back() == '/')
        return false;

    std::size_t start = 0;
    while (start <= slashed.size())
    {
        std::size_t end = slashed.find('/', start);
        if (end == std::string::npos)
            end = slashed.size();
        const std::string part = slashed.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
        {
            if (!path.empty())
                path += '/';
            path += part;
        }
        start = end + 1;
    }
    return !path.empty();
}

// Opens without blocking, so that a fifo cannot stall the reader, and keeps
// the descriptor only for a regular file.
int OpenRegularFile(const std::string& path, off_t& fileSize)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return -1;
    }
    fileSize = info.st_size;
    return fd;
}

} // namespace

CDataSource::CDataSource() = default;

CDataSource::CDataSource(const std::string& archiveName)
    : archiveName(archiveName)
{
    off_t ignored = 0;
    const int fd = OpenRegularFile(archiveName, ignored);
    archivePresent = fd >= 0;
    if (fd >= 0)
        close(fd);
}

CDataSource::~CDataSource() = default;

void* CDataSource::ReadFile(int* size, const std::string& name) const
{
    int ignored = 0;
    if (!size)
        size = &ignored;
    if (!archivePresent)
        return ReadFromDisk(size, name);

    *size = 0;
    // Out of memory while handling the name is a failed read like any other.
    try
    {
        std::string path;
        if (!NormalizeName(name, path))
            return nullptr;
        // An archive that would not open is tried again at the next read.
        if (!archive || !archive->IsOpen())
            archive = std::make_shared<platform::RarArchive>(archiveName);
        return archive->Read(path, *size);
    }
    catch (...)
    {
        *size = 0;
        return nullptr;
    }
}

void* CDataSource::ReadFromDisk(int* size, const std::string& name) const
{
    int ignored = 0;
    if (!size)
        size = &ignored;
    *size = 0;
    std::string path;
    try
    {
        if (!NormalizeName(name, path))
            return nullptr;
    }
    catch (...)
    {
        return nullptr;
    }

    off_t fileSize = 0;
    const int fd = OpenRegularFile(path, fileSize);
    if (fd < 0)
        return nullptr;
    if (fileSize < 0 || fileSize > INT_MAX)
    {
        close(fd);
        return nullptr;
    }

    const std::size_t length = static_cast<std::size_t>(fileSize);
    // One byte at least, so that an empty file still gives a buffer.
    char* buffer = static_cast<char*>(std::malloc(length > 0 ? length : 1));
    if (!buffer)
    {
        close(fd);
        return nullptr;
    }

    // A short read would hand out a tail of uninitialised heap: fail instead.
    std::size_t done = 0;
    while (done < length)
    {
        const ssize_t got = read(fd, buffer + done, length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    if (done != length)
    {
        std::free(buffer);
        return nullptr;
    }
    *size = static_cast<int>(length);
    return buffer;
}

void* CDataSource::ReadFromArchive(int* size, const std::string&) const
{
    if (size)
        *size = 0;
    return nullptr;
}
