#pragma once

// A driver with its window on either texture target, frames painted with
// flat colours, and effects made from the keys of their script block.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/ParseTable.h"
#include "resources/TextureBuffer.h"
#include "runtime/DemoFixture.h"

namespace post_test
{

using demo_test::PaintEffect;
using demo_test::Rgb;

struct TargetCase
{
    const char* label;
    bool powerOfTwo;
};

// Test names and failures show the target, not the bytes of the struct.
inline void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.label << (c.powerOfTwo ? " (power-of-two textures)" : " (rectangle textures)");
}

inline std::string TargetLabel(const testing::TestParamInfo<TargetCase>& info)
{
    return info.param.label;
}

using parse_test::Block;

// 640 x 480: the rectangle target works on all of it, GL_TEXTURE_2D on 512 x 256.
class PostEffectGl : public testing::TestWithParam<TargetCase>
{
protected:
    void SetUp() override
    {
        if (!vexlor_test::DisplayAvailable())
            GTEST_SKIP() << "needs an X display";
        platform::SetMessageBoxes(&boxes);
        ASSERT_TRUE(demo_test::PrepareFrames(demo, 640, 480, GetParam().powerOfTwo));
        W = static_cast<int>(demo.processWidth);
        H = static_cast<int>(demo.processHeight);
        // What earlier frames leave: the frame end's blend function, the
        // window's depth function, a black clear, the whole window in the box.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glDisable(GL_SCISSOR_TEST);
        glScissor(0, 0, 640, 480);
        glDisable(GL_COLOR_LOGIC_OP);
        for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB})
        {
            glActiveTextureARB(unit);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_RECTANGLE_ARB);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { platform::SetMessageBoxes(nullptr); }

    // An effect of class T that parsed the given keys and was initialised.
    template <class T>
    std::unique_ptr<T> Make(const std::string& keys)
    {
        auto effect = std::make_unique<T>(&demo);
        Block block("name = \"probe\" begin = 0 end = 100000 layer = 50 relativeTiming = false " + keys + " }");
        EXPECT_TRUE(effect->Parse(block.tokenizer)) << keys;
        effect->Init();
        return effect;
    }

    // The frame start, the picture, and white as the current colour.
    void StartFrame(const std::vector<PaintEffect::Patch>& patches)
    {
        demo.BeginFrame();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PaintEffect(&demo, "paint", patches).Render(0);
        glColor4f(1, 1, 1, 1);
    }

    Rgb At(int x, int y) const { return demo_test::ReadPixel(GL_BACK, x, y); }

    // The process area, row by row from the bottom, RGB only.
    std::vector<Rgb> Frame() const
    {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(W) * H * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Rgb> pixels;
        pixels.reserve(bytes.size() / 4);
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
        return pixels;
    }

    demo_test::RecordingBoxes boxes;
    CDemo demo;
    int W = 0;
    int H = 0;
};

inline bool Same(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline const TargetCase kTargets[] = {{"Rectangle", false}, {"PowerOfTwo", true}};

} // namespace post_test
