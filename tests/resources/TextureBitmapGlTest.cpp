/*
 * Tests how CBitmapTexture turns file bytes into an OpenGL texture. Each test builds a picture in
 * memory and encodes it with a helper writer: PNG, BMP, TGA, or a JPEG written by DevIL. It wraps
 * the bytes in a CMemoryStream through Bytes and calls Load, optionally with an alpha-map stream
 * and a log. Results are checked two ways: TexelsOf reads back the uploaded texels bottom row
 * first and compares them with BottomFirst of the source, and Draw renders the texture over the
 * window so ExpectQuadrants can sample the framebuffer. Both GL_TEXTURE_2D and the rectangle
 * target kRect are exercised; kRect keeps the picture's own size.
 */
#include <gtest/gtest.h>

#include <IL/il.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/BitmapTexture.h"
#include "resources/BmpHeader.h"
#include "resources/TextureImages.h"
#include "runtime/DemoFixture.h"
#include "runtime/Effect.h"
#include "runtime/Log.h"
#include "runtime/Stream.h"
#include "support/GlTest.h"

namespace {

using namespace texture_test;
using demo_test::ScratchDir;

// Used beside GL_TEXTURE_2D as the rectangle target: the rectangle test shows it keeps the
// picture's size and has Bind scale the texture matrix.
const GLenum kRect = 0x84F5;

const Px kRed{255, 0, 0, 255};
const Px kGreen{0, 255, 0, 255};
const Px kBlue{0, 0, 255, 255};
const Px kWhite{255, 255, 255, 255};

Rgba ToRgba(const Px& p)
{
    // Alpha is forced to 255, so quadrant checks compare colour only.
    return Rgba{p.r, p.g, p.b, 255};
}

// A file's bytes in a memory stream, as preload hands them over.
struct Bytes
{
    explicit Bytes(std::string content) : data(std::move(content))
    {
        // The string is moved into data before SetBuffer points the stream at it, so the stream
        // reads memory this same object owns; the object must outlive every Load that reads the
        // stream.
        stream.SetBuffer(data.data(), int32_t(data.size()));
    }
    std::string data;
    CMemoryStream stream;
};

// A JPEG through DevIL's own writer (no hand-made encoder needed).
std::string Jpeg(const Picture& p)
{
    // DevIL is initialised and shut down around each call, so Jpeg needs no other DevIL setup.
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
        {
            // DevIL's buffer starts with the bottom row.
            const Px& c = p.At(x, p.height - 1 - y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    ilTexImage(p.width, p.height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.data());
    // Quality 99 keeps the lossy error small, yet the Jpeg case still needs tolerance 12 in
    // kFormats.
    ilSetInteger(IL_JPG_QUALITY, 99);
    // A 1 MiB output buffer; ilSaveL returns the number of bytes written, and that count trims the
    // returned string.
    std::vector<uint8_t> out(1 << 20);
    const ILuint size = ilSaveL(IL_JPG, out.data(), ILuint(out.size()));
    ilDeleteImages(1, &image);
    ilShutDown();
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// The uploaded texels, bottom row first.
std::vector<Px> TexelsOf(const CBitmapTexture& t)
{
    // Sized exactly width * height * bpp with no room for row padding, e.g. 10 x 6 RGB is 180
    // bytes.
    std::vector<uint8_t> bytes(std::size_t(t.width) * t.height * t.bpp);
    glBindTexture(t.target, t.textureId);
    // Kept in scope across glGetTexImage, so whatever it sets is in force for the read-back.
    CTightPixelRows tight;
    glGetTexImage(t.target, 0, t.format, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Px> texels;
    // RGB texels (bpp 3) get alpha 255, so RGB and RGBA results compare in the one Px type.
    for (std::size_t i = 0; i + t.bpp <= bytes.size(); i += t.bpp)
        texels.push_back(Px{bytes[i], bytes[i + 1], bytes[i + 2], t.bpp == 4 ? bytes[i + 3] : uint8_t(255)});
    return texels;
}

// Bottom-first texels of a top-first picture.
std::vector<Px> BottomFirst(const Picture& p)
{
    std::vector<Px> out;
    // y counts down from height - 1 to 0; testing y-- > 0 stops at 0 without unsigned wrap.
    for (uint32_t y = p.height; y-- > 0;)
        for (uint32_t x = 0; x < p.width; ++x)
            out.push_back(p.At(x, y));
    return out;
}

class TextureBitmapGl : public GlTest
{
protected:
    // Loads image, and alpha when given, through the same Load a caller uses, with fixed file
    // names that appear in log lines. Both Bytes objects live until Load returns, and any GL error
    // raised during loading fails the test.
    std::unique_ptr<CBitmapTexture> Load(GLenum target, const std::string& image, const std::string* alpha = nullptr,
                                         CLog* log = nullptr)
    {
        auto t = std::make_unique<CBitmapTexture>(target);
        t->file = "data/image.png";
        t->alphaMap = alpha ? "data/alpha.png" : "";
        Bytes imageBytes(image);
        std::unique_ptr<Bytes> alphaBytes(alpha ? new Bytes(*alpha) : nullptr);
        t->Load(&imageBytes.stream, alphaBytes ? &alphaBytes->stream : nullptr, log);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return t;
    }

    // The texture over the whole window, texture coordinates 0..repeat.
    void Draw(CBitmapTexture& t, float repeat = 1.0f)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Texture coordinate (0, 0) goes to vertex (0, 0) and (repeat, repeat) to the opposite
        // corner; with repeat 2 the picture fits twice across and twice down if the texture wraps.
        BeginOrtho(width, height);
        glColor4f(1, 1, 1, 1);
        t.Bind(0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(0, repeat);
        glVertex2f(0, float(height));
        glTexCoord2f(repeat, repeat);
        glVertex2f(float(width), float(height));
        glTexCoord2f(repeat, 0);
        glVertex2f(float(width), 0);
        glEnd();
        t.Unbind();
        EndOrtho();
    }

    // The four quadrant centres of the window: top-left, top-right, bottom-left, bottom-right.
    void ExpectQuadrants(Px tl, Px tr, Px bl, Px br, int tolerance = 3)
    {
        // Samples at a quarter and three quarters of each axis; height * 3 / 4 is the top half, so
        // y counts up from the bottom, and each sample sits in its quadrant's middle, away from
        // the blended edges.
        EXPECT_TRUE(ColorNear(ReadPixel(width / 4, height * 3 / 4), ToRgba(tl), tolerance));
        EXPECT_TRUE(ColorNear(ReadPixel(width * 3 / 4, height * 3 / 4), ToRgba(tr), tolerance));
        EXPECT_TRUE(ColorNear(ReadPixel(width / 4, height / 4), ToRgba(bl), tolerance));
        EXPECT_TRUE(ColorNear(ReadPixel(width * 3 / 4, height / 4), ToRgba(br), tolerance));
    }
};

// One file kind: its writer, the GL format Load must pick, whether the picture must be grey, and
// extra colour tolerance for lossy kinds, added to the base of 3.
struct FormatCase
{
    const char* label;
    std::string (*write)(const Picture&);
    GLenum format;
    bool grey;
    int tolerance;
};

// Grey and paletted PNGs and every BMP come out as GL_RGB; only the RGBA PNG and the 32-bit TGA
// yield GL_RGBA. Tolerances are 0 except for the 16-bit bit-field BMP (8) and JPEG (12).
const FormatCase kFormats[] = {
    {"PngRgb", [](const Picture& p) { return Png(p, PngKind::Rgb); }, GL_RGB, false, 0},
    {"PngRgba", [](const Picture& p) { return Png(p, PngKind::Rgba); }, GL_RGBA, false, 0},
    {"PngGrey", [](const Picture& p) { return Png(p, PngKind::Grey); }, GL_RGB, true, 0},
    {"PngPaletted", [](const Picture& p) { return Png(p, PngKind::Paletted); }, GL_RGB, false, 0},
    {"Bmp24", [](const Picture& p) { return Bmp(p); }, GL_RGB, false, 0},
    {"Bmp8Paletted", [](const Picture& p) { return Bmp(p, true); }, GL_RGB, false, 0},
    // The info headers image tools write today; DevIL drops a 32-bit BMP's alpha.
    {"Bmp24Info108", [](const Picture& p) { return Bmp(p, BmpKind{108, 24, false}); }, GL_RGB, false, 0},
    {"Bmp24Info124", [](const Picture& p) { return Bmp(p, BmpKind{124, 24, false}); }, GL_RGB, false, 0},
    {"Bmp8PalettedInfo124", [](const Picture& p) { return Bmp(p, BmpKind{124, 8, false}); }, GL_RGB, false, 0},
    {"Bmp32Info108", [](const Picture& p) { return Bmp(p, BmpKind{108, 32, false}); }, GL_RGB, false, 0},
    {"Bmp32FieldsInfo124", [](const Picture& p) { return Bmp(p, BmpKind{124, 32, true}); }, GL_RGB, false, 0},
    {"Bmp16FieldsInfo124", [](const Picture& p) { return Bmp(p, BmpKind{124, 16, true}); }, GL_RGB, false, 8},
    {"Tga24", [](const Picture& p) { return Tga(p, false); }, GL_RGB, false, 0},
    {"Tga32", [](const Picture& p) { return Tga(p, true); }, GL_RGBA, false, 0},
    {"Jpeg", [](const Picture& p) { return Jpeg(p); }, GL_RGB, false, 12},
};

// Names a case in gtest output, e.g. "Tga32 as RGBA".
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.label << (c.format == GL_RGBA ? " as RGBA" : " as RGB");
}

class TextureFormats : public TextureBitmapGl, public testing::WithParamInterface<FormatCase>
{
};

// Every kind of file arrives upright, in RGB or RGBA order, on both targets.
TEST_P(TextureFormats, DecodeUprightInRgbOrder)
{
    const FormatCase& c = GetParam();
    // A grey file cannot hold red, green or blue, so grey cases use four distinct grey levels
    // instead.
    const Px tl = c.grey ? Px{200, 200, 200} : kRed;
    const Px tr = c.grey ? Px{50, 50, 50} : kGreen;
    const Px bl = c.grey ? Px{255, 255, 255} : kBlue;
    const Px br = c.grey ? Px{0, 0, 0} : Px{255, 255, 0};
    const std::string file = c.write(Quadrants(16, 16, tl, tr, bl, br));
    // The same bytes are loaded once per target; 16 x 16 is already a power of two, so both
    // targets keep 16 x 16.
    for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
    {
        SCOPED_TRACE(target);
        auto t = Load(target, file);
        EXPECT_TRUE(t->decoded);
        EXPECT_EQ(t->width, 16u);
        EXPECT_EQ(t->height, 16u);
        EXPECT_EQ(t->format, c.format);
        // bpp follows the format: 4 bytes for GL_RGBA, otherwise 3.
        EXPECT_EQ(t->bpp, c.format == GL_RGBA ? 4u : 3u);
        Draw(*t);
        ExpectQuadrants(tl, tr, bl, br, c.tolerance + 3);
    }
}

// Test names come from the labels, so each label must be a unique, valid gtest name.
INSTANTIATE_TEST_SUITE_P(Files, TextureFormats, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.label; });

// A BMP with the 108- or 124-byte info header decodes to the very texels of
// the same picture with the 40-byte header.
TEST_F(TextureBitmapGl, NewerBmpInfoHeadersDecodeAsTheShortOne)
{
    // 6 x 5 is not a power of two and its RGB rows are 18 bytes; the two odd pixels make a swapped
    // or shifted row or column show up.
    Picture picture = Quadrants(6, 5, kRed, kGreen, kBlue, Px{255, 255, 0});
    picture.At(1, 1) = Px{10, 20, 30};
    picture.At(4, 3) = Px{200, 100, 50};
    for (const uint32_t bits : {8u, 16u, 24u, 32u})
        for (const bool bitFields : {false, true})
        {
            // Keeps 8 and 24 bits plain, 16 bits with bit fields only, and 32 bits both ways: e.g.
            // bits 16 with bitFields false gives true != true... no skip is wrong there, since
            // false != true is true and 16 != 32, so it is skipped.
            if (bitFields != (bits == 16) && bits != 32)
                continue;
            // Loaded on kRect so the size stays 6 x 5 and no scaling blurs the comparison.
            const auto classic = Load(kRect, Bmp(picture, BmpKind{40, bits, bitFields}));
            ASSERT_TRUE(classic->decoded) << bits;
            for (const uint32_t infoSize : {108u, 124u})
            {
                SCOPED_TRACE(std::to_string(bits) + " bits, header " + std::to_string(infoSize) +
                             (bitFields ? ", bit fields" : ""));
                const auto newer = Load(kRect, Bmp(picture, BmpKind{infoSize, bits, bitFields}));
                EXPECT_TRUE(newer->decoded);
                EXPECT_EQ(newer->width, 6u);
                EXPECT_EQ(newer->height, 5u);
                EXPECT_EQ(newer->format, classic->format);
                EXPECT_EQ(TexelsOf(*newer), TexelsOf(*classic));
            }
            // The 16-bit kind is not compared with the source; kFormats gives it tolerance 8, so
            // its texels are not expected to match exactly.
            if (bits != 16)
            {
                EXPECT_EQ(TexelsOf(*classic), BottomFirst(picture)) << bits;
            }
        }
}

// ToClassicBmpHeader must rewrite a 108- or 124-byte info header into the 40-byte form in place
// and return true; for anything else it must return false and leave the bytes untouched.
TEST(BmpHeader, OnlyTheNewerUncompressedOrBitFieldKindsChange)
{
    const Picture picture = Quadrants(4, 4, kRed, kGreen, kBlue, kWhite);
    auto bytesOf = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    // Writes value little-endian at byte at, as BMP headers store it, e.g. 64 at 14 becomes 0x40
    // 00 00 00.
    auto withLe32 = [](std::vector<uint8_t> bytes, std::size_t at, uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    const std::vector<uint8_t> newer = bytesOf(Bmp(picture, BmpKind{124, 24, false}));
    // Offsets: 14 is where the info header and its size field start, 14 + 16 is its compression
    // field, and 10 is the file header's pixel-data offset. Each edit spoils one condition the
    // conversion needs, and 100 bytes stop short of the 14 + 124 header.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } untouched[] = {
        {"the 40-byte kind", bytesOf(Bmp(picture))},
        {"a PNG", bytesOf(Png(picture, PngKind::Rgb))},
        {"nothing", {}},
        {"a cut-off header", std::vector<uint8_t>(newer.begin(), newer.begin() + 100)},
        {"run-length compression", withLe32(newer, 14 + 16, 1)},
        {"another header size", withLe32(newer, 14, 64)},
        {"pixels inside the header", withLe32(newer, 10, 60)},
        {"pixels past the end", withLe32(newer, 10, uint32_t(newer.size()) + 1)},
    };
    for (const auto& c : untouched)
    {
        // Copied so the check can see whether the call changed anything.
        std::vector<uint8_t> bytes = c.bytes;
        EXPECT_FALSE(ToClassicBmpHeader(bytes)) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
    // The converted file is the 40-byte file, byte for byte (the masks
    // behind the header for bit fields).
    for (const BmpKind kind : {BmpKind{124, 24, false}, BmpKind{108, 32, true}, BmpKind{124, 8, false}})
    {
        // Covers an uncompressed 24-bit file, a 32-bit file with bit fields and an 8-bit paletted
        // file.
        std::vector<uint8_t> bytes = bytesOf(Bmp(picture, kind));
        EXPECT_TRUE(ToClassicBmpHeader(bytes)) << kind.infoSize << " " << kind.bits;
        // The reference is the same picture written with the 40-byte header, so equality shows
        // that pixels, palette and masks survive and that sizes and offsets match the shorter
        // header.
        const std::string classic = Bmp(picture, BmpKind{40, kind.bits, kind.bitFields});
        std::vector<uint8_t> expected = bytesOf(classic);
        EXPECT_EQ(bytes, expected) << kind.infoSize << " " << kind.bits;
    }
}

TEST(TexturePowerOfTwo, LargestPowerNotAbove)
{
    // Each pair is input and expected result, e.g. 640 gives 512, 1023 gives 512 and 3 gives 2; 0
    // gives 0.
    const uint32_t cases[][2] = {{640, 512}, {480, 256}, {256, 256}, {1, 1}, {3, 2}, {1023, 512}, {1024, 1024}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PowerOfTwoBelow(c[0]), c[1]) << c[0];
}

// 10 x 6 RGB rows are not 4-byte multiples: both scaling and upload must read them tightly.
TEST_F(TextureBitmapGl, TwoDimensionalTargetScalesDownToPowersOfTwo)
{
    // On GL_TEXTURE_2D, 10 x 6 becomes 8 x 4, the largest powers of two not above each side;
    // tolerance 4 allows for the scaler's blending.
    const std::string file = Png(Quadrants(10, 6, kRed, kGreen, kBlue, kWhite), PngKind::Rgb);
    auto t = Load(GL_TEXTURE_2D, file);
    EXPECT_EQ(t->width, 8u);
    EXPECT_EQ(t->height, 4u);
    Draw(*t);
    ExpectQuadrants(kRed, kGreen, kBlue, kWhite, 4);
}

TEST_F(TextureBitmapGl, RectangleTargetKeepsTheSizeAndScalesTheTextureMatrix)
{
    const std::string file = Png(Quadrants(10, 6, kRed, kGreen, kBlue, kWhite), PngKind::Rgb);
    // The rectangle target uploads the 10 x 6 texels unscaled, so they must equal the source
    // exactly.
    auto t = Load(kRect, file);
    EXPECT_EQ(t->width, 10u);
    EXPECT_EQ(t->height, 6u);
    EXPECT_EQ(TexelsOf(*t), BottomFirst(Quadrants(10, 6, kRed, kGreen, kBlue, kWhite)));

    t->Bind(0);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    // Bind loads a scale by the texture's size, 10 and 6, so coordinates 0..1 reach every texel;
    // depth stays 1, the mode is left at GL_MODELVIEW and the target is enabled.
    EXPECT_FLOAT_EQ(m[0], 10.0f);
    EXPECT_FLOAT_EQ(m[5], 6.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(kRect));
    t->Unbind();
    // Unbind restores identity and disables the target.
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FALSE(glIsEnabled(kRect));

    // Drawing with 0..1 coordinates then covers the whole 10 x 6 picture.
    Draw(*t);
    ExpectQuadrants(kRed, kGreen, kBlue, kWhite);
}

TEST_F(TextureBitmapGl, TilingRepeatsOnTheTwoDimensionalTarget)
{
    const std::string file = Png(Quadrants(8, 8, kRed, kGreen, kBlue, kWhite), PngKind::Rgb);
    for (bool tiling : {true, false})
    {
        SCOPED_TRACE(tiling);
        auto t = std::make_unique<CBitmapTexture>(GL_TEXTURE_2D);
        // Set before Load, which picks the wrap mode: GL_REPEAT when tiling, GL_CLAMP otherwise.
        t->tiling = tiling;
        Bytes bytes(file);
        t->Load(&bytes.stream, nullptr);
        GLint wrapS = 0, wrapT = 0;
        glBindTexture(GL_TEXTURE_2D, t->textureId);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, tiling ? GL_REPEAT : GL_CLAMP);
        EXPECT_EQ(wrapT, tiling ? GL_REPEAT : GL_CLAMP);

        // Coordinates 0..2: four copies when repeating; the far half clamps otherwise.
        Draw(*t, 2.0f);
        // With coordinates 0..2 each copy fills half the window. (q, q) is the bottom-left of the
        // bottom-left copy (blue), (5q, q) the bottom-left of the bottom-right copy (blue), (5q,
        // 7q) the top-left of the top-right copy (red) and (7q, 7q) its top-right (green).
        const int q = width / 8;
        if (tiling)
        {
            EXPECT_TRUE(ColorNear(ReadPixel(q, q), ToRgba(kBlue)));
            EXPECT_TRUE(ColorNear(ReadPixel(5 * q, q), ToRgba(kBlue)));
            EXPECT_TRUE(ColorNear(ReadPixel(5 * q, 7 * q), ToRgba(kRed)));
            EXPECT_TRUE(ColorNear(ReadPixel(7 * q, 7 * q), ToRgba(kGreen)));
        }
        else
        {
            EXPECT_TRUE(ColorNear(ReadPixel(q, q), ToRgba(kBlue)));
            // Past coordinate 1 the clamped texture repeats its edge instead of the picture, so
            // these points must differ from the repeat colours by more than 60.
            EXPECT_FALSE(ColorNear(ReadPixel(5 * q, q), ToRgba(kBlue), 60));
            EXPECT_FALSE(ColorNear(ReadPixel(5 * q, 7 * q), ToRgba(kRed), 60));
        }
    }
}

// A 4 x 4 test picture and what each filter makes of it.
struct FilterCase
{
    const char* label;
    void (*set)(CBitmapTexture&);
    // expect also gets the read-back result, for filters checked only by the shape of their output
    // (contrast, pixelize), and returns the texels the test must match.
    std::vector<Px> (*expect)(const Picture& source, const std::vector<Px>& result);
};

Picture FilterSource()
{
    // Channels grow with x and y (red 40..190, green 30..210, blue 100..190), so every texel
    // differs and no channel is near its limits.
    Picture p(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            p.At(x, y) = Px{uint8_t(40 + 50 * x), uint8_t(30 + 60 * y), uint8_t(100 + 10 * x + 20 * y), 255};
    return p;
}

std::vector<Px> Mapped(const Picture& p, Px (*f)(const Px&))
{
    // BottomFirst comes first, then f per texel; order does not matter since f sees one texel at a
    // time.
    std::vector<Px> out = BottomFirst(p);
    for (Px& c : out)
        c = f(c);
    return out;
}

// An RGB source has no alpha channel, so ScaleAlphaOnly must leave every texel as it was.
const FilterCase kFilters[] = {
    {"Defaults", [](CBitmapTexture&) {}, [](const Picture& p, const std::vector<Px>&) { return BottomFirst(p); }},
    {"ScaleAlphaOnly", [](CBitmapTexture& t) { t.scaleColors = CColor(1, 1, 1, 0.5f); },
     [](const Picture& p, const std::vector<Px>&) { return BottomFirst(p); }},
    {"FlipHorizontal", [](CBitmapTexture& t) { t.flipHorizontal = true; },
     [](const Picture& p, const std::vector<Px>&) {
         Picture m(4, 4);
         for (uint32_t y = 0; y < 4; ++y)
             for (uint32_t x = 0; x < 4; ++x)
                 m.At(x, y) = p.At(3 - x, y);
         return BottomFirst(m);
     }},
    {"FlipVertical", [](CBitmapTexture& t) { t.flipVertical = true; },
     [](const Picture& p, const std::vector<Px>&) {
         Picture m(4, 4);
         for (uint32_t y = 0; y < 4; ++y)
             for (uint32_t x = 0; x < 4; ++x)
                 m.At(x, y) = p.At(x, 3 - y);
         return BottomFirst(m);
     }},
    {"Negative", [](CBitmapTexture& t) { t.negative = true; },
     [](const Picture& p, const std::vector<Px>&) {
         // Each colour channel becomes 255 minus itself, e.g. red 40 becomes 215.
         return Mapped(p, [](const Px& c) { return Px{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)}; });
     }},
    {"ContrastZeroIsFlatGrey", [](CBitmapTexture& t) { t.contrast = 0.0f; },
     [](const Picture& p, const std::vector<Px>& r) {
         // Every channel collapses to one middle value.
         const uint8_t v = r.front().r;
         // Contrast 0 gives one value near the middle of 0..255; only its range is checked, not an
         // exact number.
         EXPECT_NEAR(v, 127, 2);
         return Mapped(p, [](const Px&) { return Px{}; }), std::vector<Px>(16, Px{v, v, v});
     }},
    {"ScaleColors", [](CBitmapTexture& t) { t.scaleColors = CColor(0.5f, 1.0f, 2.0f); },
     [](const Picture& p, const std::vector<Px>&) {
         return Mapped(p, [](const Px& c) {
             // Red is halved and truncated (90 becomes 45), blue doubled and capped at 255 (190
             // becomes 255), green kept.
             return Px{uint8_t(c.r / 2), c.g, uint8_t(std::min(255, c.b * 2))};
         });
     }},
    {"PixelizeTwo", [](CBitmapTexture& t) { t.pixelize = 2; },
     [](const Picture&, const std::vector<Px>& r) {
         // Each 2 x 2 block holds one colour.
         std::vector<Px> blocks(r);
         // Expected texel (x, y) is the first texel of its 2 x 2 block, e.g. (3, 1) takes index 2;
         // equality holds only if every block is uniform.
         for (uint32_t y = 0; y < 4; ++y)
             for (uint32_t x = 0; x < 4; ++x)
                 blocks[y * 4 + x] = r[(y / 2 * 2) * 4 + x / 2 * 2];
         // Blocks 0 and 2 must differ, so a picture flattened to one colour fails.
         EXPECT_NE(r[0], r[2]);
         return blocks;
     }},
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.label;
}

class TextureFilters : public TextureBitmapGl, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(TextureFilters, ChangeTheImageAsTheKeySays)
{
    const Picture source = FilterSource();
    // GL_TEXTURE_2D with a 4 x 4 source, which needs no power-of-two scaling.
    auto t = std::make_unique<CBitmapTexture>(GL_TEXTURE_2D);
    // Keys are set before Load, so they act on this upload.
    GetParam().set(*t);
    Bytes bytes(Png(source, PngKind::Rgb));
    t->Load(&bytes.stream, nullptr);
    ASSERT_EQ(t->width, 4u);
    const std::vector<Px> result = TexelsOf(*t);
    EXPECT_EQ(result, GetParam().expect(source, result));
}

INSTANTIATE_TEST_SUITE_P(Keys, TextureFilters, testing::ValuesIn(kFilters),
                         [](const testing::TestParamInfo<FilterCase>& info) { return info.param.label; });

// Filters whose exact arithmetic is the image library's: they change the
// picture, and the neighbourhood filters act on a single bright dot.
TEST_F(TextureBitmapGl, NeighbourhoodFiltersAndNoiseChangeThePicture)
{
    // A 5 x 5 black picture with one white texel in the middle.
    Picture dot(5, 5, Px{0, 0, 0});
    dot.At(2, 2) = kWhite;
    const std::string file = Png(dot, PngKind::Rgb);
    struct Case
    {
        const char* label;
        void (*set)(CBitmapTexture&);
    } cases[] = {{"blur", [](CBitmapTexture& t) { t.blur = 1; }},
                 {"emboss", [](CBitmapTexture& t) { t.emboss = true; }},
                 {"edges", [](CBitmapTexture& t) { t.edges = true; }},
                 {"noise", [](CBitmapTexture& t) { t.noise = 0.5f; }}};
    // Each filter must change something; the exact values are the image library's.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto t = std::make_unique<CBitmapTexture>(kRect);
        c.set(*t);
        Bytes bytes(file);
        t->Load(&bytes.stream, nullptr);
        EXPECT_NE(TexelsOf(*t), BottomFirst(dot));
    }
    // The dot's neighbours light up under blur and edge detection.
    for (auto set : {+[](CBitmapTexture& t) { t.blur = 1; }, +[](CBitmapTexture& t) { t.edges = true; }})
    {
        auto t = std::make_unique<CBitmapTexture>(kRect);
        set(*t);
        Bytes bytes(file);
        t->Load(&bytes.stream, nullptr);
        const std::vector<Px> texels = TexelsOf(*t);
        // In the bottom-first 5 x 5 read-back the dot stays at index 12; index 11 is its left
        // neighbour and index 7 the one below it.
        EXPECT_GT(texels[2 * 5 + 1].r, 0);
        EXPECT_GT(texels[1 * 5 + 2].g, 0);
    }
}

TEST_F(TextureBitmapGl, AlphaMapsGiveRgbImagesTheirAlpha)
{
    const Picture image = Quadrants(4, 4, kRed, kGreen, kBlue, kWhite);
    // Alpha is (R + G + B) / 3 of the map, truncated.
    const Picture map = Quadrants(4, 4, Px{255, 255, 255}, Px{255, 0, 0}, Px{1, 1, 0}, Px{90, 90, 90});
    // Four encodings of the same map, RGB and RGBA PNG, 24-bit BMP and 32-bit TGA, must give the
    // same alpha.
    const std::string maps[] = {Png(map, PngKind::Rgb), Png(map, PngKind::Rgba), Bmp(map), Tga(map, true)};
    for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
        for (const std::string& alpha : maps)
        {
            SCOPED_TRACE(target);
            auto t = Load(target, Png(image, PngKind::Rgb), &alpha);
            EXPECT_EQ(t->format, GLenum(GL_RGBA));
            EXPECT_EQ(t->bpp, 4u);
            const std::vector<Px> texels = TexelsOf(*t);
            ASSERT_EQ(texels.size(), 16u);
            // Bottom-first: row 0 is the bottom.
            EXPECT_EQ(texels[3 * 4 + 0], (Px{255, 0, 0, 255}));
            EXPECT_EQ(texels[3 * 4 + 3], (Px{0, 255, 0, 85}));
            EXPECT_EQ(texels[0 * 4 + 0], (Px{0, 0, 255, 0}));
            EXPECT_EQ(texels[0 * 4 + 3], (Px{255, 255, 255, 90}));
        }
}

// A map of another size is scaled to the image's final size first (after
// the power-of-two scaling on GL_TEXTURE_2D); the quadrant centres keep
// their values (the scaler blends across the edges).
TEST_F(TextureBitmapGl, AlphaMapsOfAnotherSizeAreScaledToTheImage)
{
    // 24 x 20 becomes 16 x 16 on GL_TEXTURE_2D; one map is 4 x 4 and is scaled up, the other 64 x
    // 48 and is scaled down.
    const Picture image = Quadrants(24, 20, kRed, kGreen, kBlue, kWhite);
    const std::vector<Picture> maps = {Quadrants(4, 4, Px{255, 255, 255}, Px{255, 0, 0}, Px{0, 0, 0}, Px{90, 90, 90}),
                                       Quadrants(64, 48, Px{255, 255, 255}, Px{255, 0, 0}, Px{0, 0, 0}, Px{90, 90, 90})};
    for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
        for (const Picture& map : maps)
        {
            SCOPED_TRACE(target);
            const std::string alpha = Png(map, PngKind::Rgb);
            auto t = Load(target, Png(image, PngKind::Rgb), &alpha);
            const uint32_t w = target == kRect ? 24 : 16;
            const uint32_t h = target == kRect ? 20 : 16;
            ASSERT_EQ(t->width, w);
            ASSERT_EQ(t->height, h);
            const std::vector<Px> texels = TexelsOf(*t);
            ASSERT_EQ(texels.size(), std::size_t(w) * h);
            const auto alphaAt = [&](uint32_t x, uint32_t y) { return int(texels[std::size_t(y) * w + x].a); };
            // White, red, black and grey 90 map to 255, 85, 0 and 90; tolerance 2 allows for
            // blending near the samples.
            EXPECT_NEAR(alphaAt(w / 4, h * 3 / 4), 255, 2);
            EXPECT_NEAR(alphaAt(w * 3 / 4, h * 3 / 4), 85, 2);
            EXPECT_NEAR(alphaAt(w / 4, h / 4), 0, 2);
            EXPECT_NEAR(alphaAt(w * 3 / 4, h / 4), 90, 2);
        }
}

TEST_F(TextureBitmapGl, AGreyAlphaMapOfTheSameSizeGivesItsValues)
{
    Picture map(3, 3);
    for (uint32_t i = 0; i < 9; ++i)
        map.pixels[i] = Px{uint8_t(i * 30), uint8_t(i * 30), uint8_t(i * 30)};
    const std::string alpha = Png(map, PngKind::Grey);
    auto t = Load(kRect, Png(Picture(3, 3, kBlue), PngKind::Rgb), &alpha);
    const std::vector<Px> texels = TexelsOf(*t);
    const std::vector<Px> source = BottomFirst(map);
    ASSERT_EQ(texels.size(), 9u);
    // Compared position by position in bottom-first order.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(texels[i].a, source[i].r) << i;
}

TEST_F(TextureBitmapGl, AnRgbaImageKeepsItsOwnAlpha)
{
    // The image carries alpha 77; the unreadable map must neither replace it nor be logged.
    Picture image(4, 4, Px{10, 20, 30, 77});
    const std::string garbage = "not an image at all";
    // Gives the log file a fresh directory, read back after Close.
    ScratchDir scratch;
    CLog log(true, "demoLog.txt");
    auto t = Load(kRect, Png(image, PngKind::Rgba), &garbage, &log);
    EXPECT_EQ(t->format, GLenum(GL_RGBA));
    EXPECT_EQ(TexelsOf(*t), BottomFirst(image));
    // The map is not even decoded, so nothing is said about it.
    log.Close();
    EXPECT_EQ(scratch.dir.Read("demoLog.txt"), "");
}

TEST_F(TextureBitmapGl, AnAlphaMapThatDoesNotDecodeIsIgnoredWithALogLine)
{
    const Picture image = Quadrants(4, 4, kRed, kGreen, kBlue, kWhite);
    ScratchDir scratch;
    CLog log(true, "demoLog.txt");
    // Garbage and empty maps each leave the RGB upload untouched and log one identical line.
    for (const std::string& alpha : {std::string("garbage bytes"), std::string()})
    {
        auto t = Load(GL_TEXTURE_2D, Png(image, PngKind::Rgb), &alpha, &log);
        EXPECT_TRUE(t->decoded);
        EXPECT_EQ(t->format, GLenum(GL_RGB));
        EXPECT_EQ(TexelsOf(*t), BottomFirst(image));
    }
    log.Close();
    EXPECT_EQ(demo_test::Lines(scratch.dir.Read("demoLog.txt")),
              std::vector<std::string>(2, "Alpha map \"data/alpha.png\" could not be read or decoded; it is ignored."));
}

TEST_F(TextureBitmapGl, AnImageThatDoesNotDecodeUploadsAnEmptyPicture)
{
    ScratchDir scratch;
    CLog log(true, "demoLog.txt");
    // Only the first 30 bytes: the signature and part of the header chunk.
    const std::string broken = Png(Picture(4, 4, kRed), PngKind::Rgb).substr(0, 30);
    // Whole files that the image library starts to decode and gives up on: a
    // header that declares 30000 x 30000 pixels, and damaged pixel data.
    std::string huge = Png(Picture(4, 4, kRed), PngKind::Rgb);
    // Bytes 16 and 20 hold IHDR's big-endian width and height; only the low two bytes change,
    // since 30000 fits in 16 bits and the high bytes of 4 are already zero.
    for (std::size_t at : {16u, 20u})
    {
        huge[at + 2] = char(30000 >> 8);
        huge[at + 3] = char(30000 & 0xFF);
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored big-endian at 29, so the header stays consistent and only the size is wrong.
    const uint32_t ihdrCrc =
        detail::Crc32(reinterpret_cast<const uint8_t*>(huge.data()) + 12, 17) ^ 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        huge[29 + std::size_t(i)] = char(ihdrCrc >> (24 - 8 * i));
    std::string damaged = Png(Picture(16, 16, kRed), PngKind::Rgb);
    // Offset 41 is the first data byte of the chunk after IHDR (33 plus 4 length and 4 type
    // bytes); 16 of its bytes are overwritten.
    for (std::size_t i = 0; i < 16; ++i)
        damaged[41 + i] = char(0xA5);
    // Five inputs on two targets give ten failed loads, each logging one line.
    for (const std::string& bytes : {std::string("garbage"), std::string(), broken, huge, damaged})
        for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
        {
            auto t = Load(target, bytes, nullptr, &log);
            EXPECT_FALSE(t->decoded);
            EXPECT_NE(t->textureId, 0u);
            EXPECT_EQ(t->width, 1u);
            EXPECT_EQ(t->height, 1u);
            // The empty picture is one transparent black texel, so the texture still has storage
            // to bind.
            EXPECT_EQ(TexelsOf(*t), std::vector<Px>(1, (Px{0, 0, 0, 0})));
        }
    // No stream at all is the same.
    CBitmapTexture none(kRect);
    none.file = "gone.png";
    none.Load(nullptr, nullptr, &log);
    EXPECT_FALSE(none.decoded);
    log.Close();
    const std::vector<std::string> lines = demo_test::Lines(scratch.dir.Read("demoLog.txt"));
    // Ten lines from the loop plus one for the load without a stream.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Image \"data/image.png\" could not be read or decoded; the texture is left empty.");
    EXPECT_EQ(lines[10], "Image \"gone.png\" could not be read or decoded; the texture is left empty.");
}

// A PNG cut off anywhere (here inside a text chunk before the pixels) must be
// refused, never left to a decoder that waits for bytes that do not come.
TEST_F(TextureBitmapGl, APngCutOffAnywhereIsRefused)
{
    ScratchDir scratch;
    std::string png = Png(Picture(4, 4, kRed), PngKind::Rgb);
    // A tEXt chunk with 80 data bytes (keyword, a null separator, 72 x's); 80 fits the last byte
    // of the big-endian length, and four bytes follow as the CRC field.
    const std::string text = "Comment" + std::string(1, '\0') + std::string(72, 'x');
    std::string chunk = {char(0), char(0), char(0), char(text.size())};
    chunk += "tEXt" + text + std::string(4, '\0');
    png.insert(33, chunk); // after the signature and IHDR
    // Every prefix from the full 8-byte signature up to one byte short is tried, so cuts land in
    // the header, the text chunk and the pixel data.
    for (std::size_t length = 8; length < png.size(); ++length)
    {
        auto t = Load(kRect, png.substr(0, length), nullptr, nullptr);
        EXPECT_FALSE(t->decoded) << "cut at " << length;
    }
}

TEST_F(TextureBitmapGl, TheLoaderReadsTheWholeBufferWhateverThePosition)
{
    const Picture image = Quadrants(4, 4, kRed, kGreen, kBlue, kWhite);
    Bytes bytes(Png(image, PngKind::Rgb));
    // Position 20 is inside the PNG header; Load must still see the whole buffer from byte 0.
    bytes.stream.Seek(20);
    CBitmapTexture t(kRect);
    t.Load(&bytes.stream, nullptr);
    EXPECT_TRUE(t.decoded);
    EXPECT_EQ(TexelsOf(t), BottomFirst(image));
}

} // namespace
