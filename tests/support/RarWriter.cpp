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
constexpr std::uint8_t kUnpackVersion29 = 29;
constexpr std::uint8_t kMethodStore = 0x30;
constexpr std::uint8_t kMethodNormal = 0x33;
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

// Bits most significant first, as the RAR decoder reads them.
class BitWriter
{
public:
    void Put(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            current = static_cast<std::uint8_t>(current << 1 | ((value >> i) & 1));
            if (++used == 8)
            {
                bytes += static_cast<char>(current);
                current = 0;
                used = 0;
            }
        }
    }
    std::string Finish()
    {
        while (used != 0)
            Put(0, 1);
        return bytes;
    }

private:
    std::string bytes;
    std::uint8_t current = 0;
    int used = 0;
};

// One LZ block of RAR 2.9: the code lengths, then a literal, one match of
// 258 bytes at distance 1, "repeat the last match" codes, and the end of the
// file. The main table holds the repeat (code 0), the literal (10), the end
// of the block (110) and the longest length (111); the distance table the
// distances 1 (0) and 2 (1).
std::string CompressedRun(unsigned char byte, std::size_t count)
{
    constexpr std::size_t kMatch = 258;
    BitWriter bits;
    bits.Put(0, 1);  // LZ, not PPM
    bits.Put(0, 1);  // fresh tables
    // The codes that write the table: lengths 1 (00), 2 (01), 3 (101) and 0
    // (100), 3 to 10 zeros (110) and 11 to 138 zeros (111).
    for (int symbol = 0; symbol < 20; ++symbol)
    {
        int length = 0;
        if (symbol == 1 || symbol == 2)
            length = 2;
        else if (symbol == 0 || symbol == 3 || symbol == 18 || symbol == 19)
            length = 3;
        bits.Put(static_cast<std::uint32_t>(length), 4);
    }
    const auto zeros = [&](std::size_t run) {
        while (run > 0)
        {
            std::size_t n = 1;
            if (run >= 11)
            {
                n = run > 138 ? 138 : run;
                bits.Put(7, 3);
                bits.Put(static_cast<std::uint32_t>(n - 11), 7);
            }
            else if (run >= 3)
            {
                n = run;
                bits.Put(6, 3);
                bits.Put(static_cast<std::uint32_t>(n - 3), 3);
            }
            else
            {
                bits.Put(4, 3);
            }
            run -= n;
        }
    };
    const auto length = [&](int codeLength) {
        if (codeLength == 3)
            bits.Put(5, 3);
        else
            bits.Put(codeLength == 1 ? 0 : 1, 2);
    };
    // 299 main codes, 60 distance codes, 17 low-distance and 28 repeat codes.
    zeros(byte);
    length(2);  // the literal
    zeros(256 - byte - 1);
    length(3);  // 256: the end of the block
    zeros(1);
    length(1);  // 258: the last match again
    zeros(298 - 258 - 1);
    length(3);  // 298: a length of 227 and five more bits
    length(1);  // distance 1
    length(1);  // distance 2
    zeros(17 + 28 + 60 - 2);

    bits.Put(2, 2);  // the literal
    bits.Put(7, 3);  // a match of 227 + 31 bytes
    bits.Put(31, 5);
    bits.Put(0, 1);  // at distance 1
    for (std::size_t done = 1 + kMatch; done < count; done += kMatch)
        bits.Put(0, 1);
    bits.Put(6, 3);  // the end of the block,
    bits.Put(0, 2);  // and of the file
    return bits.Finish();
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
        const std::string packed = member.compressedRun && !data.empty()
                                       ? CompressedRun(static_cast<unsigned char>(data[0]), data.size())
                                       : data;
        std::uint16_t flags = kLongBlock;
        if (member.solid)
            flags |= kFileSolid;
        if (member.directory)
            flags |= kFileDirectory;

        std::string head;
        head += static_cast<char>(kFileHead);
        Put16(head, flags);
        Put16(head, static_cast<std::uint16_t>(32 + member.name.size()));
        Put32(head, static_cast<std::uint32_t>(packed.size()));
        Put32(head, static_cast<std::uint32_t>(data.size()));  // unpacked size
        head += static_cast<char>(kHostWin32);
        Put32(head, Crc32(data.data(), data.size()));
        Put32(head, kDosTime);
        head += static_cast<char>(member.compressedRun ? kUnpackVersion29 : kUnpackVersion20);
        head += static_cast<char>(member.compressedRun ? kMethodNormal : kMethodStore);
        Put16(head, static_cast<std::uint16_t>(member.name.size()));
        Put32(head, member.directory ? kAttrDirectory : kAttrArchive);
        head += member.name;
        AppendBlock(out, head);
        out += packed;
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
