#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes RAR 4 archives whose members are stored without compression, with
// correct header and data CRCs, so tests can make archives of their own. A
// member may instead be a run of one byte compressed as RAR 2.9 compresses
// runs, for a real member of a high ratio.
namespace testsupport
{

struct RarMember
{
    std::string name;        // stored as given: "\" separators stay "\"
    std::string data;
    bool solid = false;      // the member's "uses the previous members" flag
    bool directory = false;  // a folder entry (data is ignored)
    // Compressed: `data` must be one byte repeated 1 + 258 k times (k >= 1);
    // it packs to about one bit per 258 bytes.
    bool compressedRun = false;
};

struct RarOptions
{
    bool solidArchive = false;  // the archive header's solid flag
    bool endBlock = true;       // the closing end-of-archive block
};

// The standard CRC-32 (polynomial 0xEDB88320) RAR uses.
std::uint32_t Crc32(const void* data, std::size_t size);

// The archive's bytes.
std::string MakeStoredRar(const std::vector<RarMember>& members, const RarOptions& options = {});

// Writes the archive to `path`; false when the file cannot be written.
bool WriteStoredRar(const std::string& path, const std::vector<RarMember>& members,
                    const RarOptions& options = {});

} // namespace testsupport
