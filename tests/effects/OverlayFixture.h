#pragma once

// The overlays' pixel tests: the scene fixture on either texture target,
// effects made from their block's keys, and the frame read back whole. The
// flat overlays draw on a process area twice as wide as high, so that a
// width taken for a height (or the other way) changes the picture.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/SceneFixture.h"
#include "effects/screen/System_Setviewport.h"
#include "resources/TextureBuffer.h"

namespace overlay_test
{

using namespace scene_test;

// The flat overlays' process area, in the lower half of the square window.
constexpr int kW = kSide;
constexpr int kH = kSide / 2;

// A pixel and the colour it should have.
struct Probe
{
    int x, y;
    Rgb colour;
};

// The scene fixture's square process area.
class OverlayGl : public SceneGl
{
protected:
    // An effect of class T that parsed the keys; Init runs unless told not to.
    template <class T>
    std::unique_ptr<T> Make(const std::string& keys, bool init = true)
    {
        auto effect = std::make_unique<T>(&demo);
        Block block("name = \"probe\" begin = 0 end = 100000 layer = 50 relativeTiming = false " + keys + " }");
        EXPECT_TRUE(effect->Parse(block.tokenizer)) << keys;
        if (init)
            effect->Init();
        return effect;
    }

    static Rgb Pixel(int x, int y) { return demo_test::ReadPixel(GL_BACK, x, y); }
    static bool IsBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

    // What every overlay leaves: standard blending switched off, the depth
    // test on, the scissor test off (the flag was set), model-view current.
    static void ExpectLeftState()
    {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

// The flat overlays' kW x kH process area: the driver's process size, its
// viewport and render texture as start-up would make them for that size.
class FlatOverlayGl : public OverlayGl
{
protected:
    void SetUp() override
    {
        OverlayGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        demo.processWidth = kW;
        demo.processHeight = kH;
        delete demo.processViewport;
        demo.processViewport = new System_Setviewport(&demo, kW, kH);
        delete demo.renderTexture;
        demo.renderTexture = new CTextureBuffer(kW, kH, demo.textureTarget);
        StartFrame();
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        ASSERT_EQ(viewport, (std::array<GLint, 4>{0, 0, kW, kH}));
    }

    // The process area, row by row from the bottom.
    static std::vector<Rgb> Frame()
    {
        std::vector<unsigned char> bytes(std::size_t(kW) * kH * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Rgb> pixels;
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
        return pixels;
    }
    static const Rgb& FrameAt(const std::vector<Rgb>& frame, int x, int y) { return frame[std::size_t(y) * kW + x]; }
};

} // namespace overlay_test
