#pragma once

// What the distortion tests share: the driver fixture of the post effects,
// a reference of the program's generator, and the GL state an effect leaves.

#include <cstdint>
#include <vector>

#include "effects/FullFrameFixture.h"
#include "effects/PostEffectFixture.h"
#include "resources/TextureBuffer.h"
#include "runtime/Random.h"

namespace distortion_test
{

using namespace post_test;
// Blend function SA, as every grid distortion sets it, with blending off and depth on.
using fullframe_test::ExpectBlendOffDepthOn;

// The generator's sequence after SeedRandom(seed), computed apart from it.
inline std::vector<int32_t> Sequence(uint32_t seed, std::size_t count)
{
    std::vector<int32_t> values;
    for (std::size_t k = 0; k < count; ++k)
    {
        seed = seed * 214013u + 2531011u;
        values.push_back(static_cast<int32_t>((seed >> 16) & 0x7FFF));
    }
    return values;
}

// True when exactly `draws` values were taken since SeedRandom(seed): the
// next value is the one after them. Takes one value itself.
inline bool DrewExactly(uint32_t seed, std::size_t draws)
{
    return Rand() == Sequence(seed, draws + 1).back();
}

class DistortionGl : public PostEffectGl
{
protected:
    // What every distortion leaves: opaque white, the model-view matrix
    // current and as it was, the frame copy still bound with its target off
    // (and an identity texture matrix), the scissor test off.
    void ExpectLeftState(const CTextureBuffer& buffer, int modelViewDepth)
    {
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(colour[c], 1.0f);
        GLint mode = 0, depth = 0, bound = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(depth, modelViewDepth);
        const GLenum binding = buffer.target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB;
        glGetIntegerv(binding, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), buffer.textureId);
        EXPECT_FALSE(glIsEnabled(buffer.target));
        GLfloat texture[16];
        glGetFloatv(GL_TEXTURE_MATRIX, texture);
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(texture[k], k % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Squares of side pixels over the process area: those whose column plus
    // row is odd in odd's colour, the others in even's.
    struct Colour
    {
        float r, g, b;
    };
    std::vector<PaintEffect::Patch> Checker(float side, const Colour& odd, const Colour& even) const
    {
        std::vector<PaintEffect::Patch> patches;
        for (int y = 0; y * side < H; ++y)
            for (int x = 0; x * side < W; ++x)
            {
                const Colour& c = (x + y) % 2 == 1 ? odd : even;
                patches.push_back({x * side / W, y * side / H, (x + 1) * side / W, (y + 1) * side / H, c.r, c.g, c.b});
            }
        return patches;
    }

    int ModelViewDepth() const
    {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        return depth;
    }

    // Pixel (x, y) of a frame read with Frame().
    Rgb Pixel(const std::vector<Rgb>& frame, int x, int y) const { return frame[static_cast<std::size_t>(y) * W + x]; }
};

inline bool SameFrame(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!Same(a[k], b[k]))
            return false;
    return true;
}

} // namespace distortion_test
