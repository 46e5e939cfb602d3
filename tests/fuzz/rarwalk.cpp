// The archive's direct walk of RAR headers against the library's walk of the
// same bytes. Every header checksum of the input is put right first, so that
// the mutations reach the direct walk instead of stopping it at the first
// checksum; where the direct walk takes the archive, both must index the same
// members and read each of them to the same bytes (or both refuse it).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Archive.h"
#include "platform/Crc32.h"

namespace
{

std::uint16_t Get16(const uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Get32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

// Walks the blocks as the format lays them out (a header, then the data its
// sizes declare) and sets each header's checksum; stops at the end block or
// where a header does not fit in the bytes. A stored member whose time field
// is odd (a field neither reader looks at) also gets the data checksum of
// what both readers would take as its content, so that mutated sizes still
// reach a comparison of contents; an even one keeps its checksum, right or
// wrong.
void RepairHeaderChecksums(std::vector<uint8_t>& bytes)
{
    constexpr std::uint8_t kMethodStore = 0x30;
    constexpr std::uint8_t kFileHead = 0x74;
    constexpr std::uint8_t kEndHead = 0x7B;
    constexpr std::uint16_t kLongBlock = 0x8000;
    constexpr std::uint16_t kFileLarge = 0x0100;
    if (bytes.size() < 7 || std::memcmp(bytes.data(), "Rar!\x1A\x07\x00", 7) != 0)
        return;
    std::uint64_t offset = 7;
    while (offset + 7 <= bytes.size())
    {
        uint8_t* head = bytes.data() + offset;
        const std::uint8_t type = head[2];
        const std::uint16_t flags = Get16(head + 3);
        const std::uint16_t headSize = Get16(head + 5);
        if (headSize < 7 || offset + headSize > bytes.size())
            return;
        if (type == kFileHead && headSize >= 32 && head[25] == kMethodStore && (head[20] & 1))
        {
            const std::uint64_t left = bytes.size() - offset - headSize;
            const std::uint64_t length = std::min<std::uint64_t>(Get32(head + 11), left);
            const std::uint32_t dataCrc = platform::Crc32(0, head + headSize, static_cast<std::size_t>(length));
            for (int i = 0; i < 4; ++i)
                head[16 + i] = static_cast<uint8_t>(dataCrc >> (8 * i));
        }
        const std::uint32_t crc = platform::Crc32(0, head + 2, headSize - 2u);
        head[0] = static_cast<uint8_t>(crc & 0xFF);
        head[1] = static_cast<uint8_t>((crc >> 8) & 0xFF);
        if (type == kEndHead)
            return;
        std::uint64_t dataSize = 0;
        if ((type == kFileHead || (flags & kLongBlock)) && headSize >= 11)
            dataSize = Get32(head + 7);
        if (type == kFileHead && (flags & kFileLarge) && headSize >= 36)
            dataSize |= std::uint64_t(Get32(head + 32)) << 32;
        if (dataSize > bytes.size() - offset - headSize)
            return;
        offset += headSize + dataSize;
    }
}

struct Read
{
    bool isNull = true;
    int size = 0;
    std::string bytes;
    bool operator==(const Read&) const = default;
};

Read ReadMember(platform::RarArchive& archive, const std::string& name)
{
    Read read;
    void* buffer = archive.Read(name, read.size);
    read.isNull = buffer == nullptr;
    if (buffer && read.size > 0)
        read.bytes.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(read.size));
    std::free(buffer);
    return read;
}

[[noreturn]] void Disagree(const std::string& what, const std::string& name)
{
    std::fprintf(stderr, "rarwalk: the direct walk and the library disagree on %s of \"%s\"\n", what.c_str(),
                 name.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string archive = vexlor_fuzz::ScratchFile("archive.rar");
    std::vector<uint8_t> bytes(data, data + size);
    RepairHeaderChecksums(bytes);
    vexlor_fuzz::WriteFile(archive, bytes.data(), bytes.size());

    platform::RarArchive direct(archive, platform::RarArchive::Walk::DirectOnly);
    // An archive the direct walk does not take is the library's alone.
    if (!direct.IndexedDirectly())
        return 0;
    platform::RarArchive library(archive, platform::RarArchive::Walk::LibraryOnly);

    const std::map<std::string, std::int64_t> offsets = library.HeaderOffsets();
    const std::map<std::string, std::int64_t> ours = direct.HeaderOffsets();
    if (ours != offsets)
    {
        for (const auto& entry : offsets)
            if (!ours.count(entry.first) || ours.at(entry.first) != entry.second)
                Disagree("the index", entry.first);
        for (const auto& entry : ours)
            if (!offsets.count(entry.first))
                Disagree("the index", entry.first);
    }

    // Forwards, then backwards: a solid archive's library reads depend on
    // what was read before.
    std::vector<std::string> order;
    for (const auto& entry : offsets)
        order.push_back(entry.first);
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        order.push_back(it->first);
    for (const std::string& name : order)
        if (!(ReadMember(direct, name) == ReadMember(library, name)))
            Disagree("the content", name);
    return 0;
}
