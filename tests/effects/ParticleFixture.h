#pragma once

// Helpers of the flare and particle pixel tests, over the scene fixture's
// 512 x 512 process area.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "effects/SceneFixture.h"
#include "script/CurveValue.h"

namespace particle_test
{

using namespace scene_test;

const Texel kRed{255, 0, 0, 255};
const Texel kGreen{0, 255, 0, 255};
const Texel kBlue{0, 0, 255, 255};
const Texel kWhite{255, 255, 255, 255};
const Rgb kBlack{0, 0, 0};
const Rgb kLit{255, 255, 255};
constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

inline Rgb Pixel(int x, int y)
{
    return demo_test::ReadPixel(GL_BACK, x, y);
}

inline std::vector<Rgba> Frame()
{
    glReadBuffer(GL_BACK);
    return ReadRegion(0, 0, kSide, kSide);
}

// The texture matrix of the active unit (the rectangle target scales it while bound).
inline std::array<float, 16> TextureMatrix()
{
    glMatrixMode(GL_TEXTURE);
    const std::array<float, 16> m = Matrix(GL_TEXTURE_MATRIX);
    glMatrixMode(GL_MODELVIEW);
    return m;
}

// The box around every pixel that is not black; empty when none is.
struct SBounds
{
    int x0 = kSide, y0 = kSide, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
};

inline SBounds LitBounds()
{
    SBounds b;
    const std::vector<Rgba> frame = Frame();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const Rgba& p = frame[std::size_t(y * kSide + x)];
            if (p.r == 0 && p.g == 0 && p.b == 0)
                continue;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

// What every sprite and particle effect leaves: blending off with the
// standard function, the depth test on, the texture target off (and its
// texture matrix reset) and GL_MODELVIEW current.
inline void ExpectSpriteState(GLenum textureTarget)
{
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(textureTarget));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(TextureMatrix(), kIdentity);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Changes what ExpectSpriteState looks at, so that the check means something.
inline void SpoilSpriteState()
{
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE);
}

} // namespace particle_test
