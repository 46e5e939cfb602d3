/*
 * Draws Postprocess_TelevisionLines over a white frame on both texture targets and checks which
 * rows turn black. Lines start at the bottom row, are H / numLines apart and lineRelSize of that
 * spacing thick. The tests also cover blending with alpha and the state left behind, and counts of
 * lines that must draw nothing in bounded CPU time. They finish with scissoring and timing
 * relative to begin.
 */
#include <chrono>
#include <cmath>

#include "effects/PostEffectFixture.h"
#include "support/Process.h"
#include "effects/screen/Postprocess_TelevisionLines.h"
#include "effects/screen/System_Scissor.h"

using namespace post_test;

namespace
{

const std::vector<PaintEffect::Patch> kWhite = {{0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1}};

class TelevisionLinesGl : public PostEffectGl
{
protected:
    // The column's rows from the bottom, true where black.
    std::vector<bool> DarkRows(int x) const
    {
        std::vector<bool> dark;
        for (int y = 0; y < H; ++y)
            dark.push_back(Same(At(x, y), {0, 0, 0}));
        return dark;
    }
};

TEST_P(TelevisionLinesGl, LinesAreExactDarkRowsFromTheBottom)
{
    const struct
    {
        const char* keys;
        float numLines, relSize;
    } table[] = {
        {"numLines = 4 lineRelSize = 0.5 alpha = 1", 4, 0.5f},
        {"numLines = 2.5 lineRelSize = 0.25 alpha = 1", 2.5f, 0.25f},
        {"numLines = 1 lineRelSize = 0.75 alpha = 1", 1, 0.75f},
    };
    for (const auto& row : table)
    {
        auto lines = Make<Postprocess_TelevisionLines>(row.keys);
        StartFrame(kWhite);
        lines->Render(10);
        // On the rectangle target H = 480, so 2.5 lines are 192 rows apart and 0.25 * 192 = 48
        // rows thick.
        const float spacing = static_cast<float>(H) / row.numLines;
        const float thickness = row.relSize * spacing;
        const std::vector<bool> dark = DarkRows(W / 3);
        for (int y = 0; y < H; ++y)
        {
            // A line covers the rows whose centres lie inside it.
            const float centre = static_cast<float>(y) + 0.5f;
            // With those numbers row 47 (centre 47.5) is dark, row 48 (48.5) is light, and row 192
            // (fmod gives 0.5) is dark again.
            const float inLine = std::fmod(centre, spacing);
            EXPECT_EQ(dark[y], inLine < thickness) << row.keys << " row " << y;
            if (!dark[y])
            {
                EXPECT_TRUE(Same(At(W / 3, y), {255, 255, 255})) << row.keys << " row " << y;
            }
        }
        // The first line always starts at row 0, including at both bottom corners.
        EXPECT_TRUE(dark[0]);
        EXPECT_TRUE(Same(At(0, 0), {0, 0, 0}));
        EXPECT_TRUE(Same(At(W - 1, 0), {0, 0, 0}));
    }
}

TEST_P(TelevisionLinesGl, AlphaBlendsTheLinesAndLeavesTheirColour)
{
    auto lines = Make<Postprocess_TelevisionLines>("numLines = 2 lineRelSize = 0.5 alpha = 0.5");
    StartFrame(kWhite);
    glTranslatef(7, 0, 0);
    lines->Render(10);
    const Rgb line = At(W / 2, H / 8);
    // Black at half alpha over white gives 127 or 128 depending on rounding.
    EXPECT_TRUE(line.r == 127 || line.r == 128) << demo_test::Show(line);
    EXPECT_TRUE(Same(At(W / 2, H * 3 / 8), {255, 255, 255}));
    GLfloat colour[4], modelView[16];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // The current colour is left at the lines' black with alpha 0.5, and the translation made
    // before Render is kept.
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 0.5f);
    EXPECT_FLOAT_EQ(modelView[12], 7.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_P(TelevisionLinesGl, CountsThatWouldNeverEndDrawNothing)
{
    // Zero, negative, very large and curve-driven zero counts must each leave the frame white and
    // finish within two seconds of CPU time.
    for (const char* count : {"0", "-1", "-0.001", "1000000000", "curve(\"Linear\") { value = (0, 0) }"})
    {
        auto lines = Make<Postprocess_TelevisionLines>(std::string("numLines = ") + count +
                                                       " lineRelSize = 1 alpha = 1");
        StartFrame(kWhite);
        const auto start = vexlor_test::ProcessCpuTime();
        lines->Render(10);
        EXPECT_LT(vexlor_test::ProcessCpuTime() - start, std::chrono::seconds(2)) << count;
        EXPECT_TRUE(Same(At(W / 2, H / 2), {255, 255, 255})) << count;
        EXPECT_TRUE(Same(At(0, 0), {255, 255, 255})) << count;
    }
    // A line every pixel still draws.
    auto dense = Make<Postprocess_TelevisionLines>("numLines = " + std::to_string(H) + " lineRelSize = 1 alpha = 1");
    StartFrame(kWhite);
    dense->Render(10);
    EXPECT_TRUE(Same(At(W / 2, H / 2), {0, 0, 0}));
}

TEST_P(TelevisionLinesGl, ScissorFlagKeepsLinesInsideTheBox)
{
    // Box over the right half, so the single full-height line darkens from column W / 2 onwards.
    auto box = Make<System_Scissor>("x = 0.5 y = 0 width = 0.5 height = 1 status = true");
    auto lines = Make<Postprocess_TelevisionLines>("numLines = 1 lineRelSize = 1 alpha = 1");
    StartFrame(kWhite);
    box->Render(10);
    lines->Render(10);
    EXPECT_TRUE(Same(At(W / 2 - 1, H / 2), {255, 255, 255}));
    EXPECT_TRUE(Same(At(W / 2, H / 2), {0, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_P(TelevisionLinesGl, RelativeTimingEvaluatesSinceBegin)
{
    // With relativeTiming the curve is evaluated at time minus begin: 2000 gives 0, alpha 1 and
    // black; 3000 gives 1000, alpha 0 and white.
    auto lines = Make<Postprocess_TelevisionLines>(
        "begin = 2000 relativeTiming = true numLines = 1 lineRelSize = 1 "
        "alpha = curve(\"Linear\") { value = (0, 1) value = (1000, 0) }");
    StartFrame(kWhite);
    lines->Render(2000);
    EXPECT_TRUE(Same(At(W / 2, H / 2), {0, 0, 0}));
    StartFrame(kWhite);
    lines->Render(3000);
    EXPECT_TRUE(Same(At(W / 2, H / 2), {255, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(Targets, TelevisionLinesGl, testing::ValuesIn(kTargets), TargetLabel);

} // namespace
