#pragma once

#include <memory>
#include <string>

namespace platform
{
class RarArchive;
}

// Hands out whole data files from the archive when it exists, otherwise from
// the disk under the same relative name.
//
// Names are relative paths below the working directory; "\" separates like
// "/". Absolute names, names with a ".." part and names that end in a
// separator are refused. On disk only regular files are read, and letter case
// counts. A member missing from an existing archive is not looked for on disk.
//
// ReadFile never throws: a file that cannot be read gives a null buffer and a
// size of 0. The buffer comes from malloc, holds exactly the file's bytes (no
// terminating NUL) and is released by the caller with free(). An empty file
// gives a non-null buffer and a size of 0.
class CDataSource
{
public:
    // Empty archive name, archive absent: every read goes to the disk.
    CDataSource();
    // The archive is looked for once, here.
    explicit CDataSource(const std::string& archiveName);
    ~CDataSource();

    CDataSource(const CDataSource&) = default;
    CDataSource& operator=(const CDataSource&) = default;

    void* ReadFile(int* size, const std::string& name) const;
    // The disk branch of ReadFile, whatever the archive flag says.
    void* ReadFromDisk(int* size, const std::string& name) const;
    // Reads nothing: null and 0.
    void* ReadFromArchive(int* size, const std::string& name) const;

    std::string archiveName;
    bool archivePresent = false;

private:
    // Opened and indexed at the first read from it; copies share it.
    mutable std::shared_ptr<platform::RarArchive> archive;
};
