#pragma once

// Image files written byte by byte for the texture tests: PNG (grey, RGB,
// RGBA, paletted; stored deflate), BMP (8, 16, 24 and 32 bits, with any of
// the three info headers current tools write) and
// uncompressed TGA (24 and 32 bits). Pictures are given top row first, as
// they appear on screen.

#include <cstdint>
#include <string>
#include <vector>

namespace texture_test {

struct Px
{
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Px&) const = default;
};

struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Px> pixels; // top row first

    Picture(uint32_t w, uint32_t h, Px fill = Px{}) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    Px& At(uint32_t x, uint32_t yFromTop) { return pixels[std::size_t(yFromTop) * width + x]; }
    const Px& At(uint32_t x, uint32_t yFromTop) const { return pixels[std::size_t(yFromTop) * width + x]; }
};

// w x h in four solid quadrants: top-left, top-right, bottom-left, bottom-right.
inline Picture Quadrants(uint32_t w, uint32_t h, Px tl, Px tr, Px bl, Px br)
{
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p.At(x, y) = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
    return p;
}

namespace detail {

inline uint32_t Crc32(const uint8_t* data, std::size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

inline void Be32(std::string& out, uint32_t v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

inline void Le16(std::string& out, uint32_t v)
{
    out += char(v);
    out += char(v >> 8);
}

inline void Le32(std::string& out, uint32_t v)
{
    Le16(out, v);
    Le16(out, v >> 16);
}

inline void Chunk(std::string& out, const char* type, const std::string& data)
{
    Be32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Be32(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
inline std::string Stored(const std::string& raw)
{
    std::string out;
    out += char(0x78);
    out += char(0x01);
    std::size_t at = 0;
    do
    {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out += char(last ? 1 : 0);
        Le16(out, uint32_t(n));
        Le16(out, uint32_t(~n & 0xFFFF));
        out += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(out, (b << 16) | a);
    return out;
}

} // namespace detail

enum class PngKind
{
    Grey,
    Rgb,
    Rgba,
    Paletted
};

// Paletted pictures may use at most 256 distinct colours (alpha ignored).
inline std::string Png(const Picture& p, PngKind kind)
{
    static const uint8_t colourTypes[] = {0, 2, 6, 3};
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    detail::Be32(ihdr, p.width);
    detail::Be32(ihdr, p.height);
    ihdr += char(8);
    ihdr += char(colourTypes[int(kind)]);
    ihdr += std::string(3, '\0');
    detail::Chunk(out, "IHDR", ihdr);

    std::vector<Px> palette;
    std::string raw;
    for (uint32_t y = 0; y < p.height; ++y)
    {
        raw += '\0';
        for (uint32_t x = 0; x < p.width; ++x)
        {
            const Px& c = p.At(x, y);
            switch (kind)
            {
            case PngKind::Grey:
                raw += char(c.r);
                break;
            case PngKind::Rgb:
                raw += {char(c.r), char(c.g), char(c.b)};
                break;
            case PngKind::Rgba:
                raw += {char(c.r), char(c.g), char(c.b), char(c.a)};
                break;
            case PngKind::Paletted: {
                std::size_t i = 0;
                while (i < palette.size() && !(palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b))
                    ++i;
                if (i == palette.size())
                    palette.push_back(c);
                raw += char(i);
                break;
            }
            }
        }
    }
    if (kind == PngKind::Paletted)
    {
        std::string plte;
        for (const Px& c : palette)
            plte += {char(c.r), char(c.g), char(c.b)};
        detail::Chunk(out, "PLTE", plte);
    }
    detail::Chunk(out, "IDAT", detail::Stored(raw));
    detail::Chunk(out, "IEND", "");
    return out;
}

// The layout of a BMP file: its info header (40 bytes, or the 108- and
// 124-byte kinds that carry colour-space data after the same 40 bytes), its
// bits a pixel (8 paletted with at most 256 distinct colours, 16 as 5-6-5
// bit fields, 24, or 32 with alpha in the fourth byte) and whether the
// pixels are declared as bit fields (always for 16 bits).
struct BmpKind
{
    uint32_t infoSize = 40;
    uint32_t bits = 24;
    bool bitFields = false;
};

inline std::string Bmp(const Picture& p, const BmpKind& kind)
{
    const bool paletted = kind.bits == 8;
    const bool bitFields = kind.bitFields || kind.bits == 16;
    const uint32_t bytesPerPixel = kind.bits / 8;
    const uint32_t stride = (p.width * bytesPerPixel + 3) / 4 * 4;
    std::vector<Px> palette;
    std::string rows;
    for (uint32_t row = 0; row < p.height; ++row)
    {
        const uint32_t y = p.height - 1 - row; // bottom row first
        std::string line;
        for (uint32_t x = 0; x < p.width; ++x)
        {
            const Px& c = p.At(x, y);
            if (paletted)
            {
                std::size_t i = 0;
                while (i < palette.size() && !(palette[i] == c))
                    ++i;
                if (i == palette.size())
                    palette.push_back(c);
                line += char(i);
            }
            else if (kind.bits == 16)
                detail::Le16(line, uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | uint32_t(c.b >> 3));
            else if (kind.bits == 32)
                line += {char(c.b), char(c.g), char(c.r), char(c.a)};
            else
                line += {char(c.b), char(c.g), char(c.r)};
        }
        line.resize(stride, '\0');
        rows += line;
    }
    std::string table;
    if (paletted)
    {
        palette.resize(256);
        for (const Px& c : palette)
            table += {char(c.b), char(c.g), char(c.r), '\0'};
    }
    const uint32_t red = kind.bits == 16 ? 0xF800 : 0xFF0000, green = kind.bits == 16 ? 0x07E0 : 0xFF00;
    const uint32_t blue = kind.bits == 16 ? 0x1F : 0xFF, alpha = kind.bits == 32 ? 0xFF000000u : 0;
    std::string info;
    detail::Le32(info, kind.infoSize);
    detail::Le32(info, p.width);
    detail::Le32(info, p.height);
    detail::Le16(info, 1);
    detail::Le16(info, kind.bits);
    detail::Le32(info, bitFields ? 3 : 0);
    detail::Le32(info, uint32_t(rows.size()));
    detail::Le32(info, 2835);
    detail::Le32(info, 2835);
    detail::Le32(info, paletted ? 256 : 0);
    detail::Le32(info, 0);
    if (kind.infoSize == 40)
    {
        // The masks follow the short header.
        if (bitFields)
            for (uint32_t mask : {red, green, blue})
                detail::Le32(info, mask);
    }
    else
    {
        for (uint32_t mask : {red, green, blue, alpha})
            detail::Le32(info, mask);
        detail::Le32(info, 0x73524742); // sRGB
        info.append(36 + 12, '\0');    // end points and gamma, unused with sRGB
        if (kind.infoSize == 124)
        {
            detail::Le32(info, 4); // rendering intent
            detail::Le32(info, 0);
            detail::Le32(info, 0);
            detail::Le32(info, 0);
        }
    }
    const uint32_t offset = 14 + uint32_t(info.size() + table.size());
    std::string out = "BM";
    detail::Le32(out, offset + uint32_t(rows.size()));
    detail::Le32(out, 0);
    detail::Le32(out, offset);
    return out + info + table + rows;
}

// 24-bit BMP, or 8-bit paletted (at most 256 distinct colours).
inline std::string Bmp(const Picture& p, bool paletted = false)
{
    return Bmp(p, BmpKind{40, paletted ? 8u : 24u, false});
}

// Uncompressed true-colour TGA, bottom row first, 24 or 32 bits.
inline std::string Tga(const Picture& p, bool alpha)
{
    std::string out(12, '\0');
    out[2] = 2;
    detail::Le16(out, p.width);
    detail::Le16(out, p.height);
    out += char(alpha ? 32 : 24);
    out += char(alpha ? 8 : 0);
    for (uint32_t row = 0; row < p.height; ++row)
        for (uint32_t x = 0; x < p.width; ++x)
        {
            const Px& c = p.At(x, p.height - 1 - row);
            out += {char(c.b), char(c.g), char(c.r)};
            if (alpha)
                out += char(c.a);
        }
    return out;
}

} // namespace texture_test
