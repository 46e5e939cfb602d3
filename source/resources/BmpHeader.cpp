/*
 * Rewrites an in-memory BMP file whose info header is the 108- or 124-byte kind into one with the
 * 40-byte header, keeping palette and pixels byte for byte. The little-endian helpers read and
 * patch header fields in place. The conversion builds a new buffer and swaps it in only after
 * every check has passed, so a rejected file is left untouched.
 */
#include "resources/BmpHeader.h"

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr uint32_t kClassicInfoHeader = 40;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr std::size_t kMasks = 12;

uint32_t Le32(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void PutLe32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

} // namespace

bool ToClassicBmpHeader(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kFileHeader + kClassicInfoHeader || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t infoSize = Le32(bytes, kFileHeader);
    if ((infoSize != 108 && infoSize != 124) || bytes.size() < kFileHeader + infoSize)
        return false;
    const uint32_t compression = Le32(bytes, kFileHeader + 16);
    if (compression != kRgb && compression != kBitFields)
        return false;
    const uint32_t pixelOffset = Le32(bytes, 10);
    if (pixelOffset < kFileHeader + infoSize || pixelOffset > bytes.size())
        return false;

    // File header, the first 40 bytes of the info header, the masks when the
    // pixels are bit fields, then palette and pixels as they stood.
    const std::size_t kept = kFileHeader + kClassicInfoHeader + (compression == kBitFields ? kMasks : 0);
    std::vector<uint8_t> classic(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept));
    classic.insert(classic.end(), bytes.begin() + std::ptrdiff_t(kFileHeader + infoSize), bytes.end());
    PutLe32(classic, 2, uint32_t(classic.size()));
    // Example: a 124-byte header with bit fields and pixels at 138 gives kept 54 + 12 = 66. The
    // pixels then start at 138 - 138 + 66 = 66, and the file is 72 bytes shorter.
    PutLe32(classic, 10, uint32_t(pixelOffset - (kFileHeader + infoSize) + kept));
    PutLe32(classic, kFileHeader, kClassicInfoHeader);
    bytes.swap(classic);
    return true;
}
