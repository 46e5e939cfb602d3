#pragma once

#include <cstdint>
#include <map>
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
// damaged one, or an unreadable archive give null and a size of 0. So does a
// member that declares more than the archive can hold: nothing is allocated
// from a declared size before it is checked against the archive's length
// (a compressed member's buffer grows with what it unpacks), and the refusal
// is said on standard error with the member's name. An empty member gives a
// non-null buffer. The caller frees the buffer with free().
//
// A plainly clean archive is indexed by reading its block headers directly,
// and its stored members of a non-solid archive are read straight from the
// file; everything else goes through the archive library.
class RarArchive
{
public:
    // Which walk indexes the archive. LibraryOnly leaves every header and
    // member to the library; DirectOnly is the direct walk without the
    // library's walk after it, indexing nothing where it does not take the
    // archive. Tests hold the two against each other.
    enum class Walk
    {
        Direct,
        LibraryOnly,
        DirectOnly,
    };

    explicit RarArchive(const std::string& archivePath, Walk walk = Walk::Direct);
    ~RarArchive();
    RarArchive(const RarArchive&) = delete;
    RarArchive& operator=(const RarArchive&) = delete;

    bool IsOpen() const;
    void* Read(const std::string& memberName, int& size);

    // Whether the headers were read directly, and each indexed member name
    // with the offset of its header: what tests compare between the walks.
    bool IndexedDirectly() const;
    std::map<std::string, std::int64_t> HeaderOffsets() const;

private:
    enum class Route : std::uint8_t
    {
        CheckThenLibrary,  // indexed by the library: its header is looked at on reading
        Library,           // a regular file the library extracts
        Direct,            // stored: copied from the file and its checksum checked
        Refused,           // a link or another non-regular Unix file
    };

    struct Member
    {
        std::int64_t header = 0;
        std::int64_t data = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t crc = 0;
        Route route = Route::CheckThenLibrary;
    };

    struct Handle;

    bool IndexHeaders();
    void IndexWithLibrary();
    void* ReadDirect(const std::string& name, const Member& member, int& size) const;
    void* ReadWithLibrary(const std::string& name, const Member& member, int& size);

    std::unique_ptr<Handle> handle;
    std::unordered_map<std::string, Member> members;
    bool indexedDirectly = false;
    // Where the library's own walk would have left it: the end block, or
    // the last member of an archive without one (-1: no member at all).
    std::int64_t tailHeader = -1;
    bool libraryPositioned = false;
};

} // namespace platform
