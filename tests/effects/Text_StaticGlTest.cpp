/*
 * Checks through GL read-back where Text_Static draws a line of glyphs from a test font, and what
 * GL state it leaves behind. The TextGl fixture builds that font in SetUp. Text() then makes a
 * fresh effect whose curves are all constants and initialises it. Centres() predicts each glyph's
 * x centre from the font widths, so that each test can sample pixels at those centres and at gaps.
 * The suite runs once for each boolean parameter given at instantiation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/scene/Text_Static.h"
#include "effects/SceneFixture.h"
#include "script/CurveValue.h"

using namespace scene_test;

namespace
{

const Texel kRed{255, 0, 0, 255};
const Texel kGreen{0, 255, 0, 255};
const Texel kBlue{0, 0, 255, 255};
const Texel kWhite{255, 255, 255, 255};
const Rgb kBlack{0, 0, 0};
constexpr float kDepth = -6;

class TextGl : public SceneGl
{
protected:
    void SetUp() override
    {
        SceneGl::SetUp();
        // A skipped or failed base setup stops here, before any font is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 'C' names a texture that never arrives; code 233 has a glyph the
        // text effects must not use.
        Font("font", {{'A', 1.0f, kRed}, {'B', 0.5f, kGreen}, {' ', 0.6f, kBlue}, {'W', 1.0f, kWhite},
                      {'C', 0.8f, kWhite, false}, {'\xE9', 2.0f, kWhite}});
    }

    // Every curve is set to a constant, so the time passed to Render only matters once a test
    // swaps in a real curve. Each call destroys the previous effect, so a reference returned by an
    // earlier call must not be used afterwards.
    Text_Static& Text(const std::string& text, const std::string& align, float x, float sep)
    {
        effect = std::make_unique<Text_Static>(&demo);
        effect->name = "line";
        effect->alphabet = "font";
        effect->text = text;
        effect->align = align;
        Constant(effect->x, x);
        Constant(effect->y, 0);
        Constant(effect->z, kDepth);
        Constant(effect->alpha, 1);
        Constant(effect->charSeparation, sep);
        EXPECT_TRUE(effect->Init());
        return *effect;
    }

    // Glyph centres from the font's widths: the cell of glyph i is the
    // separation, then the glyph's width.
    static std::vector<float> Centres(float start, const std::vector<float>& widths, float sep)
    {
        // With start -1, widths {1, 0.5} and sep 0.5: the first centre is -1 + 0.5 + 0.5 = 0 and
        // advance becomes 0.5. The second centre is 0.5 + 0.5 + 0.25 = 1.25.
        std::vector<float> centres;
        float advance = start;
        for (float w : widths)
        {
            centres.push_back(advance + sep + w * 0.5f);
            advance += sep + w;
        }
        return centres;
    }

    std::unique_ptr<Text_Static> effect;
};

// Alignment keywords match in any letter case. Centre alignment shifts by half the separations
// between glyphs. Right alignment shifts by the whole line, separations plus widths.
TEST_P(TextGl, GlyphsSitWhereTheWidthsAndTheAlignmentPutThem)
{
    const struct
    {
        const char* align;
        float anchor;
        float start; // x after the alignment shift, for "AB" with separation 0.5
    } table[] = {
        {"left", -1.0f, -1.0f},
        {"Center", -1.0f, -1.25f},  // (2 - 1) * 0.5 * 0.5: separations only, not widths
        {"CENTER", 0.5f, 0.25f},
        {"RIGHT", 1.0f, -1.5f},     // 2 * 0.5 + 1.5: the last cell ends at the anchor
        {"centre", -1.0f, -1.0f},   // not a keyword: left
        {"", -1.0f, -1.0f},
    };
    for (const auto& row : table)
    {
        // Each row starts a new frame, so squares drawn for the previous row cannot satisfy this
        // row's checks.
        StartFrame();
        Text("AB", row.align, row.anchor, 0.5f).Render(0);
        const std::vector<float> c = Centres(row.start, {1.0f, 0.5f}, 0.5f);
        // The ±0.3 offsets in y sample inside each glyph's unit square, away from its centre line.
        EXPECT_TRUE(Near(At(c[0], 0.3, kDepth), {255, 0, 0})) << row.align << " A " << Show(At(c[0], 0.3, kDepth));
        EXPECT_TRUE(Near(At(c[1], -0.3, kDepth), {0, 255, 0})) << row.align << " B " << Show(At(c[1], -0.3, kDepth));
        // Between the two unit squares, and beyond each end.
        EXPECT_TRUE(Near(At((c[0] + 0.5 + c[1] - 0.5) / 2, 0, kDepth), kBlack)) << row.align;
        EXPECT_TRUE(Near(At(c[0] - 0.55, 0, kDepth), kBlack)) << row.align;
        EXPECT_TRUE(Near(At(c[1] + 0.55, 0, kDepth), kBlack)) << row.align;
        // The squares are unit squares whatever the glyph width.
        EXPECT_TRUE(Near(At(c[1] + 0.45, 0.45, kDepth), {0, 255, 0})) << row.align;
    }
}

TEST_P(TextGl, UnknownAndHighCharactersTakeTheBlankGlyph)
{
    // 'Z' is not in the font; 0xE9 is a byte of code 233.
    Text("A\xE9Z", "left", -2.0f, 0.5f).Render(0);
    const std::vector<float> c = Centres(-2.0f, {1.0f, 0.6f, 0.6f}, 0.5f);
    EXPECT_TRUE(Near(At(c[0], 0, kDepth), {255, 0, 0}));
    EXPECT_TRUE(Near(At(c[1], 0, kDepth), {0, 0, 255})) << Show(At(c[1], 0, kDepth));
    EXPECT_TRUE(Near(At(c[2], 0, kDepth), {0, 0, 255})) << Show(At(c[2], 0, kDepth));
    // The sum is 1 + 0.6 + 0.6 = 2.2: glyph widths only, with no separations counted.
    EXPECT_FLOAT_EQ(effect->widthSum, 2.2f);
}

TEST_P(TextGl, GlyphWhoseTextureIsMissingDrawsNothingButAdvances)
{
    // The centres are -1, 0.4 and 1.55. 'C' draws no square, yet 'B' still lands after C's 0.8
    // width. The point at 0.5 lies inside where C's square would be.
    Text("ACB", "left", -2.0f, 0.5f).Render(0);
    const std::vector<float> c = Centres(-2.0f, {1.0f, 0.8f, 0.5f}, 0.5f);
    EXPECT_TRUE(Near(At(c[0], 0, kDepth), {255, 0, 0}));
    EXPECT_TRUE(Near(At(c[1] + 0.1, 0, kDepth), kBlack)) << Show(At(c[1], 0, kDepth));
    EXPECT_TRUE(Near(At(c[2], 0, kDepth), {0, 255, 0})) << Show(At(c[2], 0, kDepth));
}

TEST_P(TextGl, OneColourAndOpacityForTheLine)
{
    Text_Static& text = Text("WW", "left", -1.0f, 0.2f);
    text.color = CColor(1, 1, 0, 0.1f); // its alpha changes nothing
    Constant(text.alpha, 0.5f);
    // A yellow square drawn at alpha 0.5 over black gives 255 × 0.5 = 127.5, which shows as 128.
    // The colour's own alpha of 0.1 is replaced by the effect alpha.
    text.Render(0);
    const std::vector<float> c = Centres(-1.0f, {1, 1}, 0.2f);
    for (float x : c)
        EXPECT_TRUE(Near(At(x, 0, kDepth), {128, 128, 0})) << Show(At(x, 0, kDepth));
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 0, 0.5f}));
}

TEST_P(TextGl, CurvesFollowTheEffectTime)
{
    Text_Static& text = Text("A", "left", 0, 0);
    Block curve("= curve(\"Linear\") { value = (0, -2) value = (1000, 2) }");
    curve.tokenizer.ReadCurveParam(&text.x);
    text.begin = 1000;
    text.relativeTiming = true;
    // The curve runs from -2 to 2 over 1000 ms. 250 ms into the effect gives x = -1, so with no
    // separation the width-1 glyph is centred at -0.5.
    text.Render(1250); // x = -1 at 250 ms into the effect
    EXPECT_TRUE(Near(At(-0.5, 0, kDepth), {255, 0, 0})) << Show(At(-0.5, 0, kDepth));
    StartFrame();
    text.relativeTiming = false;
    // With absolute timing, time 250 is read from the curve directly and gives the same x as the
    // relative case.
    text.Render(250);
    EXPECT_TRUE(Near(At(-0.5, 0, kDepth), {255, 0, 0})) << Show(At(-0.5, 0, kDepth));
    StartFrame();
    text.Render(1250); // x beyond the last key: 2
    EXPECT_TRUE(Near(At(-0.5, 0, kDepth), kBlack));
}

TEST_P(TextGl, RenderLeavesItsStateAlsoForAnEmptyText)
{
    // GL state is set to the opposite of the expected values before each Render. The checks
    // therefore show that Render sets a fixed state rather than restoring the caller's. They hold
    // even when no glyph is drawn.
    for (const char* line : {"AB", ""})
    {
        StartFrame();
        glLoadIdentity();
        glTranslatef(0, 2, 0);
        const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ONE);
        Text_Static& text = Text(line, "center", 0, 0.1f);
        Constant(text.alpha, 0.25f);
        text.Render(0);
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << line;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << line;
        EXPECT_FALSE(glIsEnabled(demo.textureTarget)) << line;
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA) << line;
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA) << line;
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW) << line;
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before) << line;
        EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.25f})) << line;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The two boolean parameters run every TextGl test twice, with TargetLabel naming each run.
INSTANTIATE_TEST_SUITE_P(Targets, TextGl, testing::Values(false, true), TargetLabel);

} // namespace
