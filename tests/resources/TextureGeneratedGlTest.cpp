/*
 * Exercises CGeneratedTexture against the live GL context that GlTest provides. It covers when
 * Bind reruns the generator, how Init normalises channels and rejects sizes, and that the uploaded
 * texels match the generator's buffer. SolidGenerator replaces the generator after Init, so the
 * tests can count its calls and know the exact picture. Counting fixes an 8x8, three-channel
 * texture with a constant interval before Init and then installs the counting generator. Texels
 * binds the texture and reads level 0 back in the texture's own format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "resources/BitmapTexture.h"
#include "resources/GeneratedTexture.h"
#include "resources/TextureGenerator.h"
#include "runtime/Effect.h"
#include "support/GlTest.h"

namespace {

// The second target each test runs on beside GL_TEXTURE_2D; binding it sets a texture matrix
// scaled by the texture size (see the draw test).
const GLenum kRect = 0x84F5;

// Paints one colour and counts its calls.
class SolidGenerator : public CTextureGenerator
{
public:
    // Takes the texture's buffer and size as they are when it is built; both uses construct it
    // after Init, so Init has already settled them.
    SolidGenerator(CGeneratedTexture& t, int* calls, uint8_t r, uint8_t g, uint8_t b)
        : CTextureGenerator(t.buffer, t.sizeX, t.sizeY, t.channels), calls(calls), colour{r, g, b}
    {
    }
    // Ignores the time and writes the same colour to every one of the sizeX*sizeY pixels, counting
    // each call through the shared pointer.
    bool Generate(int32_t) override
    {
        ++*calls;
        // The product is taken in size_t so that a large width times height cannot wrap in 32
        // bits.
        for (std::size_t k = 0; k < std::size_t(sizeX) * sizeY; ++k)
            WritePixel(k, colour[0], colour[1], colour[2]);
        return true;
    }
    int* calls;
    uint8_t colour[3];
};

class TextureGeneratedGl : public GlTest
{
protected:
    // An initialised texture without a generator of its own, then the counting one.
    std::unique_ptr<CGeneratedTexture> Counting(GLenum target, float interval, int* calls)
    {
        auto t = std::make_unique<CGeneratedTexture>(target);
        CCurveValue value;
        value.value = interval;
        t->SetParameters(8, 8, 3, value);
        t->Init();
        // With the default type, Init leaves the generator null (the StartsBlack test shows this),
        // so the counting generator is the only one that runs.
        t->generator = new SolidGenerator(*t, calls, 255, 0, 0);
        return t;
    }

    std::vector<uint8_t> Texels(const CGeneratedTexture& t)
    {
        std::vector<uint8_t> bytes(std::size_t(t.sizeX) * t.sizeY * t.channels);
        glBindTexture(t.target, t.textureId);
        CTightPixelRows tight;
        glGetTexImage(t.target, 0, t.format, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }
};

TEST_F(TextureGeneratedGl, RegeneratesOncePerInterval)
{
    // times are the bind times in order; callsAfter is the running total of generator calls after
    // each of those binds.
    struct Case
    {
        const char* label;
        float interval;
        std::vector<int32_t> times;
        std::vector<int> callsAfter; // calls counted after each bind
    } cases[] = {
        {"boundary at 40", 40, {0, 10, 20, 30, 40}, {1, 1, 1, 1, 2}},
        {"several intervals in one step", 40, {35, 125}, {1, 2}},
        {"a boundary passed without a smaller phase", 40, {35, 79}, {1, 1}},
        {"seek back to a smaller phase", 40, {75, 50}, {1, 2}},
        {"same time twice", 40, {10, 10}, {1, 1}},
        {"negative interval is a long period", -5, {0, 100, 5000, 100000}, {1, 1, 1, 1}},
        {"interval zero counts as one", 0, {0, 10, 20}, {1, 1, 1}},
        {"interval below one", 0.5f, {3, 7}, {1, 1}},
        // NaN (as a curve between infinities gives) counts as one too: even a
        // seek back does not regenerate.
        {"NaN interval counts as one", std::nanf(""), {100, 50}, {1, 1}},
        {"huge interval is the longest period", 1e20f, {100, 50}, {1, 2}},
    };
    // Every case runs on both targets, each with a fresh texture and a counter starting at zero.
    for (const Case& c : cases)
        for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
        {
            SCOPED_TRACE(c.label);
            int calls = 0;
            // Across the cases, the first bind generates, and later binds regenerate only when
            // time modulo interval is smaller than at the previous bind. With interval 40, binds
            // at 35 and 125 give phases 35 and 5, so one call follows although two boundaries
            // passed. Binds at 35 and 79 give phases 35 and 39, so no call follows. Interval 0,
            // 0.5 and NaN behave as 1, where every phase is 0, so nothing regenerates.
            auto t = Counting(target, c.interval, &calls);
            for (std::size_t i = 0; i < c.times.size(); ++i)
            {
                t->Bind(c.times[i]);
                t->Unbind();
                EXPECT_EQ(calls, c.callsAfter[i]) << "after the bind at " << c.times[i];
            }
        }
}

TEST_F(TextureGeneratedGl, AnUnsetIntervalRegeneratesOnlyAtTheFirstBind)
{
    int calls = 0;
    CGeneratedTexture t(kRect);
    t.Init();
    // The texture keeps its default interval and never has SetParameters called, so only the first
    // of the three binds generates.
    t.generator = new SolidGenerator(t, &calls, 0, 255, 0);
    for (int32_t time : {0, 500, 1000})
        t.Bind(time);
    t.Unbind();
    EXPECT_EQ(calls, 1);
}

TEST_F(TextureGeneratedGl, DrawsItsPictureOnBothTargets)
{
    for (GLenum target : {kRect, GLenum(GL_TEXTURE_2D)})
    {
        SCOPED_TRACE(target);
        int calls = 0;
        auto t = Counting(target, 40, &calls);
        // Turning blue up on top of red gives magenta; the change takes effect because the
        // generator first runs at the bind below.
        static_cast<SolidGenerator*>(t->generator)->colour[2] = 255; // magenta
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        BeginOrtho(width, height);
        glColor4f(1, 1, 1, 1);
        t->Bind(0);
        // For this target Bind loads a texture matrix scaled by the texture size, 8 on each axis,
        // so the quad's 0..1 coordinates span all 8 texels.
        if (target == kRect)
        {
            GLfloat m[16];
            glGetFloatv(GL_TEXTURE_MATRIX, m);
            EXPECT_FLOAT_EQ(m[0], 8.0f);
            EXPECT_FLOAT_EQ(m[5], 8.0f);
        }
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(0, 1);
        glVertex2f(0, float(height));
        glTexCoord2f(1, 1);
        glVertex2f(float(width), float(height));
        glTexCoord2f(1, 0);
        glVertex2f(float(width), 0);
        glEnd();
        t->Unbind();
        EndOrtho();
        // Unbind has to disable the target that Bind enabled.
        EXPECT_FALSE(glIsEnabled(target));
        // The 16-pixel margin keeps the check away from the quad's edges.
        EXPECT_TRUE(RegionNear(16, 16, width - 32, height - 32, Rgba{255, 0, 255, 255}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(TextureGeneratedGl, ChannelsOtherThanThreeOrFourBecomeThree)
{
    // 2, 5 and 0 are all outside {3, 4}. Init resets each of them to 3, and both the upload format
    // and GL's internal format become RGB.
    for (uint32_t channels : {2u, 5u, 0u})
    {
        CGeneratedTexture t(GL_TEXTURE_2D);
        t.channels = channels;
        t.sizeX = 4;
        t.sizeY = 4;
        // Type 0 selects a built-in generator, so Init runs its full path for these odd channel
        // counts.
        t.type = 0;
        t.Init();
        EXPECT_EQ(t.channels, 3u);
        EXPECT_EQ(t.format, GLenum(GL_RGB));
        GLint internal = 0;
        glBindTexture(GL_TEXTURE_2D, t.textureId);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        EXPECT_EQ(internal, GL_RGB);
    }
    // The width and height are left at their 512 defaults.
    CGeneratedTexture rgba(GL_TEXTURE_2D);
    rgba.channels = 4;
    rgba.Init();
    EXPECT_EQ(rgba.format, GLenum(GL_RGBA));
}

TEST_F(TextureGeneratedGl, StartsBlackAndStaysBlackWithoutAGenerator)
{
    CGeneratedTexture t(kRect);
    t.sizeX = 6;
    t.sizeY = 3;
    t.Init();
    EXPECT_EQ(t.generator, nullptr);
    // Init uploads a zeroed picture: 6*3 texels of 3 bytes each, 54 zero bytes. With no generator,
    // Bind never changes it.
    EXPECT_EQ(Texels(t), std::vector<uint8_t>(6 * 3 * 3, 0));
    t.Bind(0);
    t.Bind(100);
    t.Unbind();
    EXPECT_EQ(Texels(t), std::vector<uint8_t>(6 * 3 * 3, 0));
}

TEST_F(TextureGeneratedGl, InitCreatesTheGeneratorOfItsType)
{
    // Types 0 to 5 each get a generator from Init. Type 5 is given 4 channels, the rest 3.
    for (int32_t type = 0; type < 6; ++type)
    {
        CGeneratedTexture t(GL_TEXTURE_2D);
        t.type = type;
        t.sizeX = 16;
        t.sizeY = 16;
        t.channels = type == 5 ? 4 : 3;
        t.Init();
        ASSERT_NE(t.generator, nullptr);
        // The first bind computes a picture, which the texture then holds.
        t.Bind(0);
        t.Unbind();
        const std::vector<uint8_t> texels = Texels(t);
        EXPECT_EQ(texels, std::vector<uint8_t>(t.buffer, t.buffer + texels.size())) << type;
        // A texture that is not all zero shows that the first Bind ran the generator and uploaded
        // its buffer.
        EXPECT_NE(texels, std::vector<uint8_t>(texels.size(), 0)) << type;
    }
}

TEST_F(TextureGeneratedGl, SizesOutsideTheLimitAreAClearError)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The sizes cover zero in either dimension, one above the GL limit, a height of 4e9, and
    // 65536x65536, which at 3 bytes a texel needs 12 GiB.
    const uint32_t sizes[][2] = {{0, 16}, {16, 0}, {uint32_t(limit) + 1, 4}, {4, 4000000000u}, {65536, 65536}};
    for (const auto& size : sizes)
    {
        CGeneratedTexture t(GL_TEXTURE_2D);
        t.name = "noise";
        t.sizeX = size[0];
        t.sizeY = size[1];
        t.type = 0;
        std::string message;
        // Init reports a bad size by throwing a std::string whose text starts with the texture's
        // name and "size ".
        try
        {
            t.Init();
        }
        catch (const std::string& m)
        {
            message = m;
        }
        EXPECT_EQ(message.rfind("Generated texture \"noise\": size ", 0), 0u) << message;
        // A rejected Init allocates neither a buffer nor a generator, and the bind below must cope
        // with both being null.
        EXPECT_EQ(t.buffer, nullptr);
        EXPECT_EQ(t.generator, nullptr);
        // Binding what failed does no harm.
        t.Bind(0);
        t.Unbind();
    }
}

} // namespace
