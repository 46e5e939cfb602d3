#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform
{

// A RAR archive (2.x to 4.x, normal or solid) opened once, with the names of
// its members indexed on opening, so that reading N members walks the headers
// once instead of N times.
//
// Read gives the whole member `memberName` as a new malloc buffer and sets
// `size` to its length. The member name uses "/" separators and matches
// exactly, letter case included; of several members of one name the first
// wins. A missing member, a member larger than INT_MAX, an encrypted or
// damaged one, or an unreadable archive give null and a size of 0. An empty
// member gives a non-null buffer. The caller frees the buffer with free().
class RarArchive
{
public:
    explicit RarArchive(const std::string& archivePath);
    ~RarArchive();
    RarArchive(const RarArchive&) = delete;
    RarArchive& operator=(const RarArchive&) = delete;

    bool IsOpen() const;
    void* Read(const std::string& memberName, int& size);

private:
    struct Handle;
    std::unique_ptr<Handle> handle;
    std::unordered_map<std::string, std::int64_t> offsets;
};

} // namespace platform
