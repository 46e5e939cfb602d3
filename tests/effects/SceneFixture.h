#pragma once

// A driver state for the scene effects' pixel tests: a 512 x 512 window (a
// 512 x 512 process area on either texture target), solid test textures and
// test fonts the fixture owns, and projections of eye points to pixels
// through the frame's perspective.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/ParseTable.h"
#include "resources/Alphabet.h"
#include "resources/BitmapTexture.h"
#include "resources/TextureEntry.h"
#include "runtime/DemoFixture.h"
#include "script/CurveValue.h"
#include "support/GlTest.h"

namespace scene_test
{

using demo_test::Near;
using demo_test::Rgb;
using demo_test::Show;

constexpr int kSide = 512;

using parse_test::Block;

struct Texel
{
    uint8_t r, g, b, a;
};

// Makes value v at every time, as a script's plain number would.
inline void Constant(CCurveValue& value, float v)
{
    value.constant = true;
    value.value = v;
}

inline const char* TargetName(bool powerOfTwo)
{
    return powerOfTwo ? "Texture2D" : "Rectangle";
}

// Parameter: forcePowerOfTwoTextures (GL_TEXTURE_2D) or not (rectangle target).
class SceneGl : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        ASSERT_TRUE(demo_test::PrepareFrames(demo, kSide, kSide, GetParam()));
        ASSERT_EQ(demo.textureTarget, GetParam() ? GLenum(GL_TEXTURE_2D) : GLenum(GL_TEXTURE_RECTANGLE_ARB));
        ASSERT_EQ(demo.processWidth, uint32_t(kSide));
        ASSERT_EQ(demo.processHeight, uint32_t(kSide));
        // The one context carries state over from earlier tests (on the other
        // target, too): texture matrices, environments, switches.
        ResetGlState(kSide, kSide);
        StartFrame();
    }
    void TearDown() override
    {
        // The fixture owns what it put into the maps.
        demo.textures.clear();
        demo.alphabets.clear();
        platform::SetMessageBoxes(nullptr);
    }

    // The frame start, then the frame wiped to black as a script's clear does.
    void StartFrame(float r = 0, float g = 0, float b = 0)
    {
        demo.BeginFrame();
        glClearColor(r, g, b, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A 64 x 64 texture registered under name; quadrants[0..3] colour the
    // lower-left, lower-right, upper-left and upper-right quarters.
    CTextureEntry* QuadrantTexture(const std::string& name, const std::array<Texel, 4>& quadrants)
    {
        const int side = 64;
        std::vector<uint8_t> pixels(side * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const Texel& t = quadrants[std::size_t((y >= side / 2 ? 2 : 0) + (x >= side / 2 ? 1 : 0))];
                uint8_t* p = &pixels[std::size_t(4 * (y * side + x))];
                p[0] = t.r, p[1] = t.g, p[2] = t.b, p[3] = t.a;
            }
        auto entry = std::make_unique<CTextureEntry>(CTextureEntry::kBitmap, demo.textureTarget);
        entry->SetName(name);
        CBitmapTexture& bitmap = *entry->bitmap;
        glGenTextures(1, &bitmap.textureId);
        glBindTexture(demo.textureTarget, bitmap.textureId);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(demo.textureTarget, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(demo.textureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(demo.textureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(demo.textureTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(demo.textureTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        bitmap.width = side;
        bitmap.height = side;
        bitmap.format = GL_RGBA;
        demo.textures[name] = entry.get();
        ownedTextures.push_back(std::move(entry));
        return ownedTextures.back().get();
    }
    CTextureEntry* SolidTexture(const std::string& name, Texel colour)
    {
        return QuadrantTexture(name, {colour, colour, colour, colour});
    }

    // A font registered under name; its glyphs name textures "<name>_<char>".
    struct Glyph
    {
        char c;
        float width;
        Texel colour;
        bool withTexture = true; // false: the glyph's texture never arrives
    };
    CAlphabet* Font(const std::string& name, const std::vector<Glyph>& glyphs)
    {
        auto font = std::make_unique<CAlphabet>();
        font->name = name;
        font->glyphs.assign(256, CGlyph());
        for (const Glyph& g : glyphs)
        {
            CGlyph& glyph = font->glyphs[static_cast<unsigned char>(g.c)];
            glyph.present = true;
            glyph.width = g.width;
            glyph.textureName = name + "_" + std::string(1, g.c);
            if (g.withTexture)
                SolidTexture(glyph.textureName, g.colour);
        }
        demo.alphabets[name] = font.get();
        ownedFonts.push_back(std::move(font));
        return ownedFonts.back().get();
    }

    // The window pixel of an eye-space point under the frame's perspective
    // and the process viewport.
    static std::array<int, 2> Project(double x, double y, double z)
    {
        double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        double projection[16];
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(45, 1.333f, 1, 1000);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        const GLint viewport[4] = {0, 0, kSide, kSide};
        double wx = 0, wy = 0, wz = 0;
        gluProject(x, y, z, identity, projection, viewport, &wx, &wy, &wz);
        return {int(wx), int(wy)};
    }
    static Rgb At(double x, double y, double z)
    {
        const std::array<int, 2> p = Project(x, y, z);
        return demo_test::ReadPixel(GL_BACK, p[0], p[1]);
    }

    demo_test::RecordingBoxes boxes;
    CDemo demo;
    std::vector<std::unique_ptr<CTextureEntry>> ownedTextures;
    std::vector<std::unique_ptr<CAlphabet>> ownedFonts;
};

// GL's turn by degrees about the x (0), y (1) or z (2) axis, as a matrix
// for column vectors, worked out apart from the program's matrices.
struct STurn
{
    std::array<std::array<double, 3>, 3> m{};

    static STurn About(int axis, double degrees)
    {
        const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
        if (axis == 0)
            return {{{{1, 0, 0}, {0, c, -s}, {0, s, c}}}};
        if (axis == 1)
            return {{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}};
        return {{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}};
    }
    // Rx(x) Ry(y) Rz(z): glRotatef about x, then y, then z.
    static STurn Xyz(double x, double y, double z) { return About(0, x) * About(1, y) * About(2, z); }
    STurn operator*(const STurn& other) const
    {
        STurn product;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    product.m[r][c] += m[r][k] * other.m[k][c];
        return product;
    }
    std::array<double, 3> operator*(const std::array<double, 3>& v) const
    {
        std::array<double, 3> out{};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                out[r] += m[r][k] * v[k];
        return out;
    }
};

inline std::string TargetLabel(const testing::TestParamInfo<bool>& info)
{
    return TargetName(info.param);
}

// The four matrices and switches the effects leave; compared against the
// state each effect is meant to leave behind.
inline std::array<float, 16> Matrix(GLenum which)
{
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

inline GLint Integer(GLenum which)
{
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

inline std::array<float, 4> CurrentColour()
{
    std::array<float, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

} // namespace scene_test
