#include "support/RarWriter.h"

#include <array>
#include <fstream>

namespace testsupport
{

namespace
{

constexpr std::uint8_t kMainHead = 0x73;
constexpr std::uint8_t kFileHead = 0x74;
constexpr std::uint8_t kEndHead = 0x7B;

constexpr std::uint16_t kMainSolid = 0x0008;
constexpr std::uint16_t kFileSolid = 0x0010;
constexpr std::uint16_t kFileDirectory = 0x00E0;
constexpr std::uint16_t kLongBlock = 0x8000;
constexpr std::uint16_t kEndSkipIfUnknown = 0x4000;

constexpr std::uint8_t kHostWin32 = 2;
constexpr std::uint8_t kUnpackVersion20 = 20;
constexpr std::uint8_t kMethodStore = 0x30;
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr std::uint32_t kAttrDirectory = 0x10;
constexpr std::uint32_t kDosTime = 0x5A8E4C21;  // a fixed time keeps archives byte-identical

void Put16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// A block is its 16-bit header CRC (over everything after it) and the rest.
void AppendBlock(std::string& out, const std::string& afterCrc)
{
    Put16(out, static_cast<std::uint16_t>(Crc32(afterCrc.data(), afterCrc.size()) & 0xFFFF));
    out += afterCrc;
}

} // namespace

std::uint32_t Crc32(const void* data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string MakeStoredRar(const std::vector<RarMember>& members, const RarOptions& options)
{
    std::string out("Rar!\x1A\x07\x00", 7);

    std::string mainHead;
    mainHead += static_cast<char>(kMainHead);
    Put16(mainHead, options.solidArchive ? kMainSolid : 0);
    Put16(mainHead, 13);
    Put16(mainHead, 0);
    Put32(mainHead, 0);
    AppendBlock(out, mainHead);

    for (const RarMember& member : members)
    {
        const std::string data = member.directory ? std::string() : member.data;
        std::uint16_t flags = kLongBlock;
        if (member.solid)
            flags |= kFileSolid;
        if (member.directory)
            flags |= kFileDirectory;

        std::string head;
        head += static_cast<char>(kFileHead);
        Put16(head, flags);
        Put16(head, static_cast<std::uint16_t>(32 + member.name.size()));
        Put32(head, static_cast<std::uint32_t>(data.size()));  // packed size
        Put32(head, static_cast<std::uint32_t>(data.size()));  // unpacked size
        head += static_cast<char>(kHostWin32);
        Put32(head, Crc32(data.data(), data.size()));
        Put32(head, kDosTime);
        head += static_cast<char>(kUnpackVersion20);
        head += static_cast<char>(kMethodStore);
        Put16(head, static_cast<std::uint16_t>(member.name.size()));
        Put32(head, member.directory ? kAttrDirectory : kAttrArchive);
        head += member.name;
        AppendBlock(out, head);
        out += data;
    }

    if (options.endBlock)
    {
        std::string endHead;
        endHead += static_cast<char>(kEndHead);
        Put16(endHead, kEndSkipIfUnknown);
        Put16(endHead, 7);
        AppendBlock(out, endHead);
    }
    return out;
}

bool WriteStoredRar(const std::string& path, const std::vector<RarMember>& members,
                    const RarOptions& options)
{
    const std::string bytes = MakeStoredRar(members, options);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace testsupport
