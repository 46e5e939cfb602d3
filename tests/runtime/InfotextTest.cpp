/*
 * GL tests for the on-screen information overlay: its layout for each window size, its shadowed
 * white text, one line per active effect, the 255-character cut in Print, bytes that have no
 * glyph, and Release. Glyphs are counted in GL feedback mode, where each glBitmap with a valid
 * raster position leaves a token with its x and y, and they are grouped into lines by y. Pixel
 * tests read the window back instead. InfotextGl sizes a demo to the window and sets the frame-end
 * GL state. It owns both the overlay and the NamedEffect objects it puts in activeEffects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Infotext.h"
#include "support/GlTest.h"

namespace
{

// An active effect as the overlay sees it: a name and a layer.
class NamedEffect : public CEffect
{
public:
    // Name and layer are set after the base constructor runs. Parse returns false because these
    // effects are only listed, never parsed.
    NamedEffect(CDemo* demo, const std::string& effectName, int32_t effectLayer) : CEffect(demo)
    {
        name = effectName;
        layer = effectLayer;
    }
    bool Init() override { return true; }
    void Render(int32_t) override {}
    bool Parse(CTokenizer&) override { return false; }
};

struct Feedback
{
    struct Glyph
    {
        float x;
        float y;
    };
    std::vector<Glyph> glyphs; // one per glBitmap, in drawing order
    int otherTokens = 0;       // anything that is not a bitmap
};

// Runs the drawing in feedback mode: every glBitmap with a valid raster
// position leaves one token, so glyphs can be counted exactly, also those
// that fall outside the window.
template <typename Draw>
Feedback RecordFeedback(Draw draw)
{
    // The buffer holds 2^18 floats. If the drawing needed more, glRenderMode returns a negative
    // count, the loop below does not run, and the EXPECT reports the overflow.
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    Feedback result;
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    // In GL_2D mode a bitmap token is followed by x and y. Any other token is counted once and
    // ends the walk, because its length is not known here.
    for (GLint i = 0; i < used;)
    {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_BITMAP_TOKEN)
        {
            result.glyphs.push_back({buffer[i], buffer[i + 1]});
            i += 2;
        }
        else
        {
            ++result.otherTokens;
            break;
        }
    }
    return result;
}

// Groups glyphs into lines by raster y, in drawing order.
std::vector<int> LineLengths(const std::vector<Feedback::Glyph>& glyphs)
{
    std::vector<int> lengths;
    float lastY = NAN;
    for (const Feedback::Glyph& glyph : glyphs)
    {
        // The first glyph opens a line through lengths.empty(), since NAN never equals a y. After
        // that, every change of y opens a new line.
        if (lengths.empty() || glyph.y != lastY)
            lengths.push_back(0);
        ++lengths.back();
        lastY = glyph.y;
    }
    return lengths;
}

// The GL state after the frame end: window viewport, the frame perspective,
// the model-view matrix current.
void FrameEndState(int width, int height)
{
    // A 45-degree vertical field at aspect 1.333 is the mapping the pixel arithmetic in the tests
    // below assumes.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(1.333f), 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
}

// The expected layout for each window size. Origin, line step and shadow offsets are in eye units,
// converted to pixels at depth 1 by the tests. fontHeight is used only when a row is printed.
struct WindowSize
{
    int width;
    int height;
    int fontHeight;
    float originX;
    float originY;
    float lineStep;
    float shadowDx;
    float shadowDy;
};

// Rows go up by width. A width that is not listed, such as 1600, is expected to take the values of
// the 1280 row.
const WindowSize windowSizes[] = {
    {640, 480, 12, -0.53f, 0.4f, -0.024f, 0.005f, -0.005f},
    {800, 600, 14, -0.53f, 0.4f, -0.02f, 0.005f, -0.003f},
    {1024, 768, 16, -0.53f, 0.405f, -0.019f, 0.002f, -0.002f},
    {1280, 1024, 16, -0.5f, 0.4f, -0.015f, 0.0015f, -0.0015f},
};

class InfotextGl : public GlTest
{
protected:
    explicit InfotextGl(int w = 640, int h = 480) : GlTest(w, h) {}

    // If the GL base test skipped or failed, no demo is made. TearDown therefore checks demo and
    // infotext for null.
    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        demo = std::make_unique<CDemo>();
        demo->renderWidth = static_cast<uint32_t>(width);
        demo->renderHeight = static_cast<uint32_t>(height);
        // Keep the overlay's lists away from name 1, so that list names
        // below them exist (the bytes under 32 point there).
        glGenLists(64);
        // Sets the frame-end state once here. Tests that move the matrix, such as the Print ones,
        // do so on top of it.
        FrameEndState(width, height);
    }

    void TearDown() override
    {
        // Release frees the overlay's GL lists before the object is deleted. The effects are
        // deleted here because activeEffects holds raw pointers this fixture allocated.
        if (infotext)
        {
            infotext->Release();
            delete infotext;
            infotext = nullptr;
        }
        for (CEffect* effect : demo ? demo->activeEffects : std::vector<CEffect*>{})
            delete effect;
        if (demo)
            demo->activeEffects.clear();
        GlTest::TearDown();
    }

    void AddEffect(const std::string& name, int32_t layer)
    {
        demo->activeEffects.push_back(new NamedEffect(demo.get(), name, layer));
    }

    CInfotext* Build()
    {
        // The pointer Init returns is stored and later deleted in TearDown.
        infotext = (new CInfotext())->Init(demo.get());
        return infotext;
    }

    std::unique_ptr<CDemo> demo;
    CInfotext* infotext = nullptr;
};

// gtest calls this to print a WindowSize parameter in failure messages.
void PrintTo(const WindowSize& size, std::ostream* os)
{
    *os << size.width << " x " << size.height << ", font " << size.fontHeight;
}

class InfotextByWidth : public InfotextGl, public ::testing::WithParamInterface<WindowSize>
{
protected:
    // GetParam can be used in the constructor, so the GL window is created at the row's size
    // before SetUp runs.
    InfotextByWidth() : InfotextGl(GetParam().width, GetParam().height) {}
};

// Init picks the layout from the demo's render size. 96 consecutive lists from listBase cover
// bytes 32 to 127, 128 - 32 = 96.
TEST_P(InfotextByWidth, TakesTheLayoutOfItsWidth)
{
    const WindowSize& size = GetParam();
    Build();
    EXPECT_EQ(infotext->width, static_cast<uint32_t>(size.width));
    EXPECT_EQ(infotext->height, static_cast<uint32_t>(size.height));
    EXPECT_FLOAT_EQ(infotext->originX, size.originX);
    EXPECT_FLOAT_EQ(infotext->originY, size.originY);
    EXPECT_FLOAT_EQ(infotext->lineStep, size.lineStep);
    EXPECT_FLOAT_EQ(infotext->shadowDx, size.shadowDx);
    EXPECT_FLOAT_EQ(infotext->shadowDy, size.shadowDy);
    ASSERT_NE(infotext->listBase, 0u);
    for (GLuint i = 0; i < 96; ++i)
        EXPECT_TRUE(glIsList(infotext->listBase + i)) << i;
}

// White text with its black shadow one offset away, in the upper-left part.
TEST_P(InfotextByWidth, DrawsShadowedWhiteTextInTheUpperLeft)
{
    const WindowSize& size = GetParam();
    AddEffect("Blur_Box", 2);
    AddEffect("Postprocess_Glow", 7);
    Build();
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    infotext->Draw(60, 12345);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<Rgba> pixels = ReadRegion(0, 0, width, height);
    auto at = [&](int x, int y) -> const Rgba& { return pixels[static_cast<size_t>(y) * width + x]; };
    auto isWhite = [](const Rgba& c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    auto isBlack = [](const Rgba& c) { return c.r < 15 && c.g < 15 && c.b < 15; };

    // Pixels per raster unit at depth -1 with the frame's perspective.
    const double halfHeight = std::tan(22.5 * M_PI / 180.0);
    // x covers 1.333 times as many units as y, so dx also divides by the aspect. At 640x480 with
    // shadowDx 0.005 that is 0.005 / (0.4142 * 1.333) * 320 ≈ 2.9 pixels, and dy = -0.005 / 0.4142
    // * 240 ≈ -2.9.
    const double dx = size.shadowDx / (halfHeight * 1.333) * width / 2;
    const double dy = size.shadowDy / halfHeight * height / 2;

    int white = 0, black = 0, whiteWithShadow = 0, blackWithText = 0;
    int minX = width, maxX = 0, minY = height, maxY = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgba& c = at(x, y);
            const bool w = isWhite(c);
            const bool b = isBlack(c);
            if (!w && !b)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // The shadow may land a pixel either side of the exact offset.
            bool found = false;
            // A white pixel looks for its shadow at +offset, and a black pixel looks for its text
            // at -offset. A white pixel also counts when the pixel there is white, since text
            // drawn over text covers the shadow.
            for (const int ox : {static_cast<int>(std::floor(dx)), static_cast<int>(std::ceil(dx))})
                for (const int oy : {static_cast<int>(std::floor(dy)), static_cast<int>(std::ceil(dy))})
                {
                    const int sx = w ? x + ox : x - ox;
                    const int sy = w ? y + oy : y - oy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    found = found || (w ? !isWhite(at(sx, sy)) ? isBlack(at(sx, sy)) : true
                                        : isWhite(at(sx, sy)));
                }
            if (w)
            {
                ++white;
                whiteWithShadow += found;
            }
            else
            {
                ++black;
                blackWithText += found;
            }
        }

    // At least 200 white pixels prove text was drawn. The 97% bounds leave room for edge pixels
    // whose partner falls outside the four rounded offsets.
    ASSERT_GT(white, 200);
    EXPECT_GT(black, white / 5);
    EXPECT_GE(whiteWithShadow, white * 97 / 100);
    EXPECT_GE(blackWithText, black * 97 / 100);
    // The block sits in the upper-left quarter, near the corner.
    EXPECT_LT(maxX, width / 2);
    // Rows count up from the bottom here. So minY above half the height puts the block in the
    // upper half, and maxY past 90% puts it near the top.
    EXPECT_GT(minY, height / 2);
    EXPECT_LT(minX, width / 10);
    EXPECT_GT(maxY, height * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Widths, InfotextByWidth, ::testing::ValuesIn(windowSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width);
                         });

// 1600 is not in the table, so the layout of the last row, 1280, applies.
TEST_F(InfotextGl, AnUnlistedWidthTakesTheLastRow)
{
    demo->renderWidth = 1600;
    demo->renderHeight = 1200;
    Build();
    EXPECT_FLOAT_EQ(infotext->originX, -0.5f);
    EXPECT_FLOAT_EQ(infotext->originY, 0.4f);
    EXPECT_FLOAT_EQ(infotext->lineStep, -0.015f);
    EXPECT_FLOAT_EQ(infotext->shadowDx, 0.0015f);
    EXPECT_FLOAT_EQ(infotext->shadowDy, -0.0015f);
}

std::vector<int> ExpectedLines(int fps, int time, const std::vector<std::pair<std::string, int>>& effects)
{
    // Each length is capped at 255, as Print caps it. The three counter lines come first, then one
    // line per effect with its index, name and layer.
    auto length = [](const std::string& text) { return static_cast<int>(std::min<size_t>(text.size(), 255)); };
    std::vector<int> lines = {length("Freq   : " + std::to_string(fps) + "fps"),
                              length("Time   : " + std::to_string(time) + "ms"),
                              length("Effects: " + std::to_string(effects.size()) + " active")};
    for (size_t i = 0; i < effects.size(); ++i)
        lines.push_back(length("   +" + std::to_string(i) + ": " + effects[i].first + " ("
                               + std::to_string(effects[i].second) + ")"));
    return lines;
}

// One line per active effect after the three counters, twice (shadow, text).
TEST_F(InfotextGl, LinesFollowTheActiveEffects)
{
    // The overlay is built once and drawn again as the list changes, so Draw must read
    // activeEffects each time. Negative fps and layers (i - 3) check that signs print.
    for (const int count : {0, 1, 3, 12})
    {
        for (CEffect* effect : demo->activeEffects)
            delete effect;
        demo->activeEffects.clear();
        std::vector<std::pair<std::string, int>> effects;
        for (int i = 0; i < count; ++i)
        {
            effects.emplace_back("Effect" + std::to_string(i * 37), i - 3);
            AddEffect(effects.back().first, effects.back().second);
        }
        if (!infotext)
            Build();
        const Feedback feedback = RecordFeedback([&] { infotext->Draw(-5, 987654); });
        EXPECT_EQ(feedback.otherTokens, 0);
        std::vector<int> expected = ExpectedLines(-5, 987654, effects);
        // Appending from a copy avoids inserting a vector's own range into itself, which
        // invalidates the source iterators.
        const std::vector<int> once = expected;
        expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_EQ(LineLengths(feedback.glyphs), expected) << count << " effects";
    }
}

// The shadow pass comes first, down and to the right of the text, and the
// lines step down by lineStep from the origin; line 3 is left empty.
TEST_F(InfotextGl, PlacesLinesByTheLayout)
{
    AddEffect("A", 0);
    Build();
    const Feedback feedback = RecordFeedback([&] { infotext->Draw(1, 2); });
    // "Freq   : 1fps" 13, "Time   : 2ms" 12, "Effects: 1 active" 17, "   +0: A (0)" 12.
    const size_t perPass = 13 + 12 + 17 + 12;
    ASSERT_EQ(feedback.glyphs.size(), 2 * perPass);
    const Feedback::Glyph shadow = feedback.glyphs[0];
    const Feedback::Glyph text = feedback.glyphs[perPass];
    // Raster y grows upward. The shadow's larger x and smaller y put it right of and below the
    // text.
    EXPECT_GT(shadow.x, text.x);
    EXPECT_LT(shadow.y, text.y);
    const double pixelsPerUnitY = height / 2 / std::tan(22.5 * M_PI / 180.0);
    const float line1 = text.y;
    const float line2 = feedback.glyphs[perPass + 13].y;
    const float line4 = feedback.glyphs[perPass + 25].y;
    EXPECT_NEAR(line1 - line2, 0.024 * pixelsPerUnitY, 1.0);
    EXPECT_NEAR(line1 - line4, 3 * 0.024 * pixelsPerUnitY, 1.0);
    EXPECT_NEAR(line1, height / 2 + (0.4 - 0.024) * pixelsPerUnitY, 1.0);
}

TEST_F(InfotextGl, PrintCutsTheTextAt255Characters)
{
    Build();
    const std::string longName(300, 'N');
    // Moving to depth -1 puts the raster position in front of the near plane. Only then is it
    // valid and able to record tokens.
    glTranslatef(0, 0, -1);
    glRasterPos2f(-0.5f, 0.0f);
    Feedback feedback = RecordFeedback([&] { infotext->Print("%s", longName.c_str()); });
    EXPECT_EQ(feedback.glyphs.size(), 255u);

    // A line of an effect with a 300-character name holds 255 characters too.
    AddEffect(longName, 4);
    feedback = RecordFeedback([&] { infotext->Draw(0, 0); });
    const std::vector<int> lines = LineLengths(feedback.glyphs);
    // Four rows are drawn twice, shadow then text. Indices 3 and 7 are the effect line of each
    // pass.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], 255);
    EXPECT_EQ(lines[7], 255);

    glRasterPos2f(-0.5f, 0.0f);
    // A null format draws no glyphs.
    feedback = RecordFeedback([&] { infotext->Print(nullptr); });
    EXPECT_TRUE(feedback.glyphs.empty());
}

// Bytes outside 32..127 have no glyph. They must not reach display lists of
// other objects (here lists that would light, colour and draw a quad).
TEST_F(InfotextGl, BytesWithoutGlyphsDrawNothingAndChangeNoState)
{
    Build();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glTranslatef(0, 0, -1);
    const GLuint base = infotext->listBase;
    std::vector<GLuint> traps;
    // Every byte outside 32..127 gets a list at listBase - 32 + byte that enables lighting, sets
    // red and draws a quad. Any call through one of them would show in the lighting flag, the
    // colour or extra feedback tokens.
    for (int byte = 1; byte < 256; ++byte)
    {
        if (byte >= 32 && byte < 128)
            continue;
        const GLuint list = base - 32 + static_cast<GLuint>(byte);
        if (glIsList(list))
            glDeleteLists(list, 1);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << byte;
        glNewList(list, GL_COMPILE);
        glEnable(GL_LIGHTING);
        glColor4f(1, 0, 0, 1);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        glEndList();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << byte;
        traps.push_back(list);
    }
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glRasterPos2f(-0.5f, 0.0f);
    GLfloat rasterBefore[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, rasterBefore);
    // All five bytes lie outside 32..127. They must leave no tokens and must not move the raster
    // position.
    Feedback feedback = RecordFeedback([&] { infotext->Print("%s", "\x01\x1F\x80\xE9\xFF"); });
    EXPECT_TRUE(feedback.glyphs.empty());
    EXPECT_EQ(feedback.otherTokens, 0);
    GLfloat rasterAfter[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, rasterAfter);
    EXPECT_EQ(rasterAfter[0], rasterBefore[0]);
    EXPECT_EQ(rasterAfter[1], rasterBefore[1]);

    feedback = RecordFeedback([&] { infotext->Print("Caf\xE9 \xC3\xA9t\xE9\tA"); });
    // Only C, a, f, the space, t and A are in 32..127, which makes six. The tab is below 32.
    EXPECT_EQ(feedback.glyphs.size(), 6u); // "Caf", " ", "t", "A" and nothing else
    EXPECT_EQ(feedback.otherTokens, 0);

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    EXPECT_FLOAT_EQ(color[2], 0.75f);
    GLint listBase = -1;
    glGetIntegerv(GL_LIST_BASE, &listBase);
    // The list base is expected to read 0 after printing.
    EXPECT_EQ(listBase, 0);

    // On screen an effect name with such bytes shows exactly its ASCII part.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    // The same frame drawn with the name made only of its ASCII bytes must give identical pixels.
    AddEffect("Caf\xE9 \xFF\x80Noir", 1);
    glClear(GL_COLOR_BUFFER_BIT);
    infotext->Draw(30, 400);
    const std::vector<Rgba> withBytes = ReadRegion(0, 0, width, height);
    delete demo->activeEffects.back();
    demo->activeEffects.back() = new NamedEffect(demo.get(), "Caf Noir", 1);
    glClear(GL_COLOR_BUFFER_BIT);
    infotext->Draw(30, 400);
    const std::vector<Rgba> asciiOnly = ReadRegion(0, 0, width, height);
    EXPECT_TRUE(withBytes == asciiOnly);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    for (const GLuint list : traps)
        glDeleteLists(list, 1);
}

TEST_F(InfotextGl, ReleaseDeletesItsLists)
{
    Build();
    const GLuint base = infotext->listBase;
    ASSERT_TRUE(glIsList(base));
    // After Release none of the 96 glyph lists exist. A new list, which may reuse the freed names,
    // must survive a second Release.
    infotext->Release();
    for (GLuint i = 0; i < 96; ++i)
        EXPECT_FALSE(glIsList(base + i)) << i;
    // A second release (the teardown after a rebuild) deletes nothing else.
    const GLuint other = glGenLists(1);
    glNewList(other, GL_COMPILE);
    glEndList();
    infotext->Release();
    EXPECT_TRUE(glIsList(other));
    glDeleteLists(other, 1);
}

} // namespace
