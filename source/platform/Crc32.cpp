/*
 * Computes the standard CRC-32 using a running state that is the bitwise inverse of the checksum;
 * Crc32 inverts on entry and on exit, so calls chain. On x86-64 processors that report PCLMUL and
 * SSE4.1, inputs of 64 bytes or more have their largest multiple-of-16 prefix folded by carry-less
 * multiplication. The remaining 0 to 15 bytes, or the whole input otherwise, go through eight
 * lookup tables built once on first use. Both paths take and return the same inverted state, so
 * where the input is split does not change the result.
 */
#include "platform/Crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VEXLOR_CRC_CLMUL 1
#endif

namespace platform
{

namespace
{

using SliceTables = std::array<std::array<std::uint32_t, 256>, 8>;

const SliceTables& Tables()
{
    // Built on the first call; C++11 makes the initialisation of a function-local static happen
    // once, even with threads.
    static const SliceTables tables = [] {
        SliceTables t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            // Eight one-bit shifts through the reflected polynomial give t[0][i], the CRC effect
            // of the single byte value i.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[k][i] is the effect of byte i followed by k zero bytes, so each of eight bytes can be
        // looked up independently and the results XORed.
        for (std::size_t k = 1; k < t.size(); ++k)
            for (std::size_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

// Slicing by eight bytes; `state` is the inverted running checksum.
std::uint32_t UpdateByTable(std::uint32_t state, const unsigned char* p, std::size_t n)
{
    const SliceTables& t = Tables();
    for (; n >= 8; p += 8, n -= 8)
    {
        // The state is XORed into the first four bytes, read little-endian; the earliest byte has
        // seven bytes after it, so it uses t[7].
        const std::uint32_t lo = (p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24) ^ state;
        const std::uint32_t hi = p[4] | p[5] << 8 | p[6] << 16 | std::uint32_t(p[7]) << 24;
        state = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
                t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    // The tail of 0 to 7 bytes is handled one byte per step with t[0].
    for (; n > 0; ++p, --n)
        state = t[0][(state ^ *p) & 0xFF] ^ (state >> 8);
    return state;
}

#ifdef VEXLOR_CRC_CLMUL

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    // Carry-less products of x's low and high halves with the matching halves of k, XORed with the
    // next block, carry x's contribution forward onto that block.
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folds four lanes of 16 bytes at a time, then one, then reduces to 32 bits
// (Barrett). `n` is at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t UpdateByClmul(std::uint32_t state, const unsigned char* p,
                                                                       std::size_t n)
{
    const __m128i k1k2 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
    const __m128i k3k4 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163CD6124);
    const __m128i poly = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };

    // The running state enters as the low 32 bits of the first block, the same place where the
    // table path XORs it.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    // Four independent lanes let the multiplications overlap; each pass consumes 64 bytes, and any
    // 16 to 48 bytes that remain are folded afterwards.
    for (p += 64, n -= 64; n >= 64; p += 64, n -= 64)
    {
        x0 = Fold(x0, k1k2, load(p));
        x1 = Fold(x1, k1k2, load(p + 16));
        x2 = Fold(x2, k1k2, load(p + 32));
        x3 = Fold(x3, k1k2, load(p + 48));
    }
    // The lanes merge into x0 in input order (x1, then x2, then x3), before up to three leftover
    // 16-byte blocks are folded in.
    x0 = Fold(x0, k3k4, x1);
    x0 = Fold(x0, k3k4, x2);
    x0 = Fold(x0, k3k4, x3);
    for (; n >= 16; p += 16, n -= 16)
        x0 = Fold(x0, k3k4, load(p));

    // Reduces the 128-bit remainder to 64 bits, then to 32 bits, before the Barrett step against
    // poly.
    x0 = _mm_xor_si128(_mm_clmulepi64_si128(x0, k3k4, 0x10), _mm_srli_si128(x0, 8));
    x0 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x0, mask32), k5, 0x00), _mm_srli_si128(x0, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x0, t), 1));
}

bool HasClmul()
{
    // The probe runs once and its result is cached.
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

#endif

} // namespace

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t state = ~crc;
#ifdef VEXLOR_CRC_CLMUL
    // Short inputs skip the vector path, which needs four 16-byte blocks to start.
    if (size >= 64 && HasClmul())
    {
        // For example, size 200 gives whole 192: the vector path takes 64 bytes plus two more
        // passes, and the last 8 bytes go to the table.
        const std::size_t whole = size & ~std::size_t(15);
        state = UpdateByClmul(state, p, whole);
        p += whole;
        size -= whole;
    }
#endif
    return ~UpdateByTable(state, p, size);
}

} // namespace platform
