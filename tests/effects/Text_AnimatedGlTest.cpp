/*
 * Checks the animated text effects Text_Random and Text_Changing by rendering into a GL frame and
 * matching pixel colours to glyphs, with Text_Static as a reference. The fixture registers two
 * fonts. "caps" has every capital in a colour of its own from Capital(), with varying widths, plus
 * a grey blank. "plain" has a red A, a green B and the blank. Random() and Changing() build an
 * effect with constant curves, an interval of 100 and depth kDepth, then run Init. DrawsSince
 * reseeds and steps the generator until the value that followed the effect, which gives exactly
 * how many random numbers a Render or Init took.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "effects/scene/Text_Changing.h"
#include "effects/scene/Text_Random.h"
#include "effects/scene/Text_Static.h"
#include "effects/SceneFixture.h"
#include "effects/ScenePixels.h"
#include "runtime/Random.h"

using namespace scene_test;

namespace
{

// Every line of text sits at this depth, so Project and At are given it as z.
constexpr float kDepth = -6;
// Colour of the blank glyph, which also stands in for letters a font lacks.
const Texel kGrey{200, 200, 200, 255};
const Rgb kBlack{0, 0, 0};

// Draws taken since the generator was seeded with `seed`.
int DrawsSince(uint32_t seed, int32_t nextValue)
{
    SeedRandom(seed);
    // n is the number of draws made before the value appears. The cap of 100000 returns -1 if it
    // never comes.
    for (int n = 0; n < 100000; ++n)
        if (Rand() == nextValue)
            return n;
    return -1;
}

// Capital i of the alphabet: a colour of its own.
Texel Capital(int i)
{
    // Red rises by 8 per letter from 30 to 230, green falls from 250 to 50, and blue alternates.
    // So i = 0 gives (30, 250, 160) and i = 25 gives (230, 50, 60).
    return {uint8_t(30 + 8 * i), uint8_t(250 - 8 * i), uint8_t(i % 2 ? 60 : 160), 255};
}

class AnimatedTextGl : public SceneGl
{
protected:
    void SetUp() override
    {
        SceneGl::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // "caps": every capital in its own colour, widths that must not count,
        // and a grey blank; small letters are missing, so they show the blank.
        std::vector<Glyph> caps = {{' ', 0.6f, kGrey}};
        for (int i = 0; i < 26; ++i)
            caps.push_back({char('A' + i), 0.3f + 0.05f * float(i), Capital(i)});
        Font("caps", caps);
        // "plain": A red, B green, both of width 1, and the grey blank.
        Font("plain", {{'A', 1.0f, {255, 0, 0, 255}}, {'B', 1.0f, {0, 255, 0, 255}}, {' ', 1.0f, kGrey}});
    }

    // A row of length letters spaced sep apart from x, capitals only.
    Text_Random& Random(int32_t length, float sep, float x)
    {
        random = std::make_unique<Text_Random>(&demo);
        random->name = "row";
        random->alphabet = "caps";
        random->textLength = length;
        random->uppercase = true;
        Constant(random->interval, 100);
        Constant(random->alpha, 1);
        Constant(random->charSeparation, sep);
        Constant(random->x, x);
        Constant(random->y, 0);
        Constant(random->z, kDepth);
        EXPECT_TRUE(random->Init());
        return *random;
    }

    // appear is the appearanceInterval that staggers when each letter settles; the font defaults
    // to "plain".
    Text_Changing& Changing(const std::string& text, const std::string& order, int32_t appear, float sep, float x,
                            const std::string& font = "plain")
    {
        changing = std::make_unique<Text_Changing>(&demo);
        changing->name = "line";
        changing->alphabet = font;
        changing->text = text;
        changing->order = order;
        changing->appearanceInterval = appear;
        Constant(changing->interval, 100);
        Constant(changing->alpha, 1);
        Constant(changing->charSeparation, sep);
        Constant(changing->x, x);
        Constant(changing->y, 0);
        Constant(changing->z, kDepth);
        EXPECT_TRUE(changing->Init());
        return *changing;
    }

    // The capital whose colour the pixel shows; '?' for none.
    static char CapitalAt(const Rgb& c)
    {
        // Returns the first capital, in alphabet order, whose colour the pixel is near.
        for (int i = 0; i < 26; ++i)
        {
            const Texel t = Capital(i);
            if (Near(c, {t.r, t.g, t.b}))
                return char('A' + i);
        }
        return '?';
    }

    std::unique_ptr<Text_Random> random;
    std::unique_ptr<Text_Changing> changing;
};

TEST_P(AnimatedTextGl, RandomRowStandsAtAFixedPitchWhateverTheWidths)
{
    Text_Random& row = Random(5, 1.25f, -3);
    row.Render(0); // the first frame draws a set
    const FramePixels frame;
    for (int i = 0; i < 5; ++i)
    {
        // Letter i is centred at -3 + 1.25 i whatever its glyph width. The point halfway to the
        // next centre is dark, and a point 0.45 off in both axes is lit, so each glyph fills a
        // unit square.
        const double centre = -3 + 1.25 * i;
        const std::array<int, 2> p = Project(centre, 0.2, kDepth);
        EXPECT_EQ(CapitalAt(frame.At(p[0], p[1])), row.letters[std::size_t(i)]) << i << Show(frame.At(p[0], p[1]));
        const std::array<int, 2> gap = Project(centre + 0.625, 0, kDepth);
        EXPECT_TRUE(frame.Dark(gap[0], gap[1])) << i;
        const std::array<int, 2> corner = Project(centre + 0.45, 0.45, kDepth);
        EXPECT_FALSE(frame.Dark(corner[0], corner[1])) << i << " a unit square";
    }
    // Dark just past the first square's left side: the first letter is centred on x itself.
    const std::array<int, 2> before = Project(-3 - 0.55, 0, kDepth);
    EXPECT_TRUE(frame.Dark(before[0], before[1])) << "no alignment shift";
}

TEST_P(AnimatedTextGl, RandomLettersChangeOnlyWhenANewIntervalBegins)
{
    Text_Random& row = Random(4, 1.2f, -2);
    // A new set starts whenever t modulo 100 falls below the previous frame's value. Going from
    // 301 to 280 raises it from 1 to 80 and draws nothing, while 280 to 250 lowers it from 80 to
    // 50 and draws a new set.
    const struct
    {
        int32_t t;
        bool newSet;
    } frames[] = {{150, true}, {199, false}, {205, true}, {260, false}, {299, false}, {301, true}, {280, false}, {250, true}};
    std::vector<char> previous;
    for (const auto& frame : frames)
    {
        // A seed that differs per frame makes each new set unlike the last.
        const uint32_t seed = 9 + uint32_t(frame.t);
        SeedRandom(seed);
        row.Render(frame.t);
        // Eight draws for a new set of four letters, two per letter; none otherwise.
        EXPECT_EQ(DrawsSince(seed, Rand()), frame.newSet ? 8 : 0) << frame.t;
        if (frame.newSet)
        {
            EXPECT_NE(row.letters, previous) << frame.t;
        }
        else
        {
            EXPECT_EQ(row.letters, previous) << frame.t;
        }
        previous = row.letters;
    }
}

TEST_P(AnimatedTextGl, CaseKeysPickTheLetters)
{
    // With neither key set, the row falls back to small letters. Setting both keys doubles the
    // draws to four per letter.
    const struct
    {
        bool upper, lower;
        bool capitals, smalls; // which appear
        int draws;             // per letter
    } table[] = {{true, false, true, false, 2}, {false, true, false, true, 2}, {false, false, false, true, 2},
                 {true, true, true, true, 4}};
    for (const auto& row : table)
    {
        Text_Random& text = Random(64, 1, -30);
        text.uppercase = row.upper;
        text.lowercase = row.lower;
        SeedRandom(4);
        text.Render(0);
        EXPECT_EQ(DrawsSince(4, Rand()), 64 * row.draws) << row.upper << row.lower;
        bool capitals = false, smalls = false;
        for (char c : text.letters)
        {
            capitals |= c >= 'A' && c <= 'Z';
            smalls |= c >= 'a' && c <= 'z';
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
        }
        EXPECT_EQ(capitals, row.capitals) << row.upper << row.lower;
        EXPECT_EQ(smalls, row.smalls) << row.upper << row.lower;
    }
}

TEST_P(AnimatedTextGl, MissingLettersShowTheBlankAtThePitch)
{
    Text_Random& row = Random(3, 1.2f, -1.2f);
    row.uppercase = false; // small letters: the font lacks them all
    row.Render(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(At(-1.2 + 1.2 * i, 0, kDepth), {200, 200, 200})) << i;
    // Halfway between the first two centres lies in the 0.2 gap between unit squares, so it stays
    // black.
    EXPECT_TRUE(Near(At(-1.2 + 0.6, 0, kDepth), kBlack));
}

TEST_P(AnimatedTextGl, GlyphsWithoutTextureDrawNothingButKeepThePitch)
{
    // No blank in this font, and B's texture never arrives.
    Font("bare", {{'A', 1.0f, {255, 0, 0, 255}}, {'B', 1.0f, {0, 255, 0, 255}, false}});
    // Interval 1, left to right, puts the appearances at 1, 2, 3 and 4. All have passed by t =
    // 100, so each position shows its settled letter at a pitch of 1.5 from -2.25.
    Text_Changing& line = Changing("ABZA", "left-right", 1, 1.5f, -2.25f, "bare");
    line.Render(100);
    EXPECT_TRUE(Near(At(-2.25, 0, kDepth), {255, 0, 0}));
    // B has no texture and Z no glyph, and "bare" has no blank to fall back on. Both positions
    // stay black, yet the last A still lands at 2.25.
    EXPECT_TRUE(Near(At(-0.75, 0, kDepth), kBlack));
    EXPECT_TRUE(Near(At(0.75, 0, kDepth), kBlack));
    EXPECT_TRUE(Near(At(2.25, 0, kDepth), {255, 0, 0}));
    StartFrame();
    Text_Random& row = Random(3, 1.5f, -1.5f);
    row.alphabet = "bare";
    row.uppercase = false;
    // Init runs again, since Random() ran it with the caps font.
    ASSERT_TRUE(row.Init());
    row.Render(0);
    const FramePixels frame;
    int lit = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            lit += !frame.Dark(x, y);
    EXPECT_EQ(lit, 0) << "small letters without a blank glyph";
}

TEST_P(AnimatedTextGl, RowsWithoutLettersDrawNothingYetLeaveTheTextState)
{
    // A zero and a negative length both give an empty row.
    for (const int32_t length : {0, -3})
    {
        StartFrame();
        // Blending and depth are set away from their usual state first, so the checks see what
        // Render restores.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ONE);
        Text_Random& row = Random(length, 1, 0);
        row.color = CColor(0, 1, 0);
        Constant(row.alpha, 0.5f);
        SeedRandom(2);
        row.Render(0);
        // No letters, so no draws.
        EXPECT_EQ(DrawsSince(2, Rand()), 0) << length;
        EXPECT_TRUE(Near(At(0, 0, kDepth), kBlack)) << length;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << length;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << length;
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA) << length;
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA) << length;
        // The effect's colour, with its alpha, is left current even though nothing was drawn.
        EXPECT_EQ(CurrentColour(), (std::array<float, 4>{0, 1, 0, 0.5f})) << length;
    }
}

TEST(TextChangingInit, AppearanceSchedules)
{
    CDemo demo;
    CAlphabet font;
    // An empty font under the effect's alphabet name. The map entry is removed at the end because
    // font lives on the stack.
    demo.alphabets["font"] = &font;
    // Left to right numbers the non-blank letters in order and gives each the interval times its
    // number; blanks get 0. Right to left numbers from the end, so for "AB C" at 500, C gets 500,
    // B 1000 and A 1500. Times past INT32_MAX come out as INT32_MAX, and empty text gives no
    // times.
    const struct
    {
        const char* text;
        const char* order;
        int32_t interval;
        std::vector<int32_t> times;
    } table[] = {
        {"AB C", "left-right", 500, {500, 1000, 0, 1500}},
        {"AB C", "right-left", 500, {1500, 1000, 0, 500}},
        {"   ", "random", 250, {250, 250, 250}}, // no letters: every draw is 0
        {"A\tB", "left-right", 10, {10, 20, 30}}, // only ' ' is a blank
        {"ABC", "left-right", INT32_MAX, {INT32_MAX, INT32_MAX, INT32_MAX}},
        {"ABC", "random", INT32_MAX, {INT32_MAX, INT32_MAX, INT32_MAX}},
        {"", "random", 100, {}},
    };
    for (const auto& row : table)
    {
        Text_Changing text(&demo);
        text.alphabet = "font";
        text.text = row.text;
        text.order = row.order;
        text.appearanceInterval = row.interval;
        ASSERT_TRUE(text.Init());
        EXPECT_EQ(text.appearanceTimes, row.times) << row.text << " " << row.order;
        // display starts as one space per character of the text.
        EXPECT_EQ(text.display, std::vector<char>(std::string(row.text).size(), ' '));
    }

    // Random: one value in I..(c + 1) I per position, blanks included, two draws each.
    Text_Changing text(&demo);
    text.alphabet = "font";
    text.text = "AB C";
    text.order = "random";
    text.appearanceInterval = 400;
    SeedRandom(6);
    ASSERT_TRUE(text.Init());
    // Four positions, the blank included, at two draws each make eight.
    EXPECT_EQ(DrawsSince(6, Rand()), 8);
    SeedRandom(6);
    for (const int32_t time : text.appearanceTimes)
        EXPECT_EQ(time, int32_t(RandomRange(0, 3, 0) * 400.0f + 400.0f));
    demo.alphabets.clear();
}

TEST_P(AnimatedTextGl, HiddenLettersFadeInShowingRandomLetters)
{
    // Small random letters: the font lacks them, so they show the grey blank.
    // A begin off the interval's multiples keeps the intervals of the effect
    // time (the demo time here) apart from those of the time since begin.
    Text_Changing& line = Changing("AB", "left-right", 500, 1.5f, -1.5f);
    line.begin = 1040;
    const struct
    {
        int32_t t;
        Rgb a, b;
    } frames[] = {
        {1290, {100, 100, 100}, {50, 50, 50}},   // 250 ms after begin: 250 / 500 and 250 / 1000
        {1595, {200, 200, 200}, {111, 111, 111}}, // A's time has passed, but no new interval: still a random letter
        {1605, {255, 0, 0}, {113, 113, 113}},     // phase 95 to 5: a new interval, though 555 to 565 after begin
        {2045, {255, 0, 0}, {200, 200, 200}},     // B's time has passed; phase 5 to 45 begins no interval
        {2101, {255, 0, 0}, {0, 255, 0}},         // phase 45 to 1: both have appeared
    };
    // A hidden letter shows the grey blank faded by the share of its appearance time gone. At
    // 1290, A's 250 / 500 gives 200 × 0.5 = 100, and B's 250 / 1000 gives 50.
    for (const auto& frame : frames)
    {
        StartFrame();
        line.Render(frame.t);
        EXPECT_TRUE(Near(At(-1.5, 0, kDepth), frame.a)) << frame.t << Show(At(-1.5, 0, kDepth));
        EXPECT_TRUE(Near(At(0, 0, kDepth), frame.b)) << frame.t << Show(At(0, 0, kDepth));
    }
}

TEST_P(AnimatedTextGl, OnlyHiddenLettersDrawRandomNumbers)
{
    // Appearance times: A 500, B 1000, C 1500, the blank 0.
    Text_Changing& line = Changing("AB C", "left-right", 500, 1, 0);
    line.useUppercase = true;
    const struct
    {
        int32_t t;
        int draws;
    } frames[] = {{600, 4}, {650, 0}, {1120, 2}, {1610, 0}, {1650, 0}};
    for (const auto& frame : frames)
    {
        SeedRandom(8);
        line.Render(frame.t);
        EXPECT_EQ(DrawsSince(8, Rand()), frame.draws) << frame.t;
    }
    // Every letter has settled to the text.
    EXPECT_EQ(std::string(line.display.begin(), line.display.end()), "AB C");
}

// Settled, the line is Text_Static's with the same text and pitch: glyphs of
// width 1 with a separation of 0.25 there, a pitch of 1.25 here.
TEST_P(AnimatedTextGl, SettledTextDrawsTheStaticTextsPixels)
{
    Text_Static still(&demo);
    still.alphabet = "plain";
    still.text = "AB BA";
    Constant(still.x, -3.5f);
    Constant(still.y, 0);
    Constant(still.z, kDepth);
    Constant(still.alpha, 0.75f);
    Constant(still.charSeparation, 0.25f);
    still.color = CColor(1, 0.5f, 1);
    ASSERT_TRUE(still.Init());
    still.Render(0);
    const FramePixels expected;

    // Right to left with interval 100 gives the last A 100 and the first A 400. At 501, with the
    // phase falling from 50 to 1, every letter has settled, while at 50 and 350 some are still
    // hidden.
    Text_Changing& line = Changing("AB BA", "right-left", 100, 1.25f, -3.5f + 0.75f);
    // Alpha and colour match the static text's, so only placement and settling can differ.
    Constant(line.alpha, 0.75f);
    line.color = CColor(1, 0.5f, 1);
    for (const int32_t t : {50, 350, 501})
    {
        StartFrame();
        line.Render(t);
        if (t == 501)
        {
            EXPECT_TRUE(FramePixels() == expected);
        }
        else
        {
            EXPECT_FALSE(FramePixels() == expected) << t;
        }
    }
}

TEST_P(AnimatedTextGl, AlignmentCountsTheSeparationsOnly)
{
    // Alignment names ignore case. An unknown name such as "middle" places the letters as left
    // does.
    const struct
    {
        const char* align;
        double a, b; // centres of A and B for "AB", pitch 1.5, anchor 0
    } table[] = {{"left", 0, 1.5}, {"Center", -0.75, 0.75}, {"RIGHT", -3, -1.5}, {"middle", 0, 1.5}};
    for (const auto& row : table)
    {
        StartFrame();
        Text_Changing& line = Changing("AB", "left-right", 1, 1.5f, 0);
        line.align = row.align;
        ASSERT_TRUE(line.Init());
        line.Render(10);
        EXPECT_TRUE(Near(At(row.a, 0, kDepth), {255, 0, 0})) << row.align << Show(At(row.a, 0, kDepth));
        EXPECT_TRUE(Near(At(row.b, 0, kDepth), {0, 255, 0})) << row.align << Show(At(row.b, 0, kDepth));
    }
}

TEST_P(AnimatedTextGl, ChangingTextLeavesTheColourOfItsLastCharacter)
{
    for (const char* text : {"AB", ""})
    {
        StartFrame();
        glLoadIdentity();
        glTranslatef(0, 1, 0);
        const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
        glDisable(GL_DEPTH_TEST);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        // An empty text draws nothing, so the colour set before Render survives, as the second
        // case shows.
        Text_Changing& line = Changing(text, "left-right", 400, 1, 0);
        line.color = CColor(0, 0, 1);
        line.Render(100);
        // Blending, depth, the texture target and the model-view matrix come back to their usual
        // state in both cases.
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << text;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << text;
        EXPECT_FALSE(glIsEnabled(demo.textureTarget)) << text;
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before) << text;
        // B appears at 800 ms: a quarter of the way at 100 ms.
        const std::array<float, 4> colour = *text ? std::array<float, 4>{0, 0, 1, 0.125f}
                                                  : std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_EQ(CurrentColour(), colour) << text;
    }
}

TEST_P(AnimatedTextGl, HighBytesAndIntervalsBelowOneAreSafe)
{
    // Interval 1 settles A and the two high bytes at 1, 2 and 3 ms.
    Text_Changing& line = Changing("A\xE9\x80", "left-right", 1, 1.5f, -1.5f);
    // Both effects render at each of these times with intervals of zero, a half and minus seven.
    // Getting through the loop is the check.
    for (const float interval : {0.0f, 0.5f, -7.0f})
    {
        Constant(line.interval, interval);
        Text_Random& row = Random(3, 1.2f, -1.2f);
        Constant(row.interval, interval);
        for (const int32_t t : {0, 1, 5, 1000})
        {
            StartFrame();
            line.Render(t);
            row.Render(t);
        }
    }
    // The high bytes take the blank glyph once they show themselves.
    StartFrame();
    Constant(line.interval, 100);
    // The phase going from 50 to 1 starts a new interval, which settles every letter by 1101.
    line.Render(1050);
    line.Render(1101);
    EXPECT_TRUE(Near(At(0, 0.3, kDepth), {200, 200, 200})) << Show(At(0, 0.3, kDepth));
    EXPECT_TRUE(Near(At(1.5, 0.3, kDepth), {200, 200, 200})) << Show(At(1.5, 0.3, kDepth));
    // The unusual intervals and bytes left no GL error behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Runs every AnimatedTextGl test once for each value of the fixture's boolean parameter, named by
// TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, AnimatedTextGl, testing::Values(false, true), TargetLabel);

} // namespace
