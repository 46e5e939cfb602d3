#pragma once

#include <cstddef>
#include <cstdint>

namespace platform
{

// The standard CRC-32 (polynomial 0xEDB88320), continued from `crc` as zlib's
// crc32 is: Crc32(Crc32(0, a), b) is the checksum of a followed by b. Uses
// carry-less multiplication where the processor has it, so that checking a
// member costs little beside reading it.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

} // namespace platform
