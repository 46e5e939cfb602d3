/*
 * Checks how the two bitmap effects draw a textured quad into a scene. Each test makes textures,
 * builds a Bitmap_Standard or Bitmap_Blur through the Quad or Blur helper with every parameter
 * held constant, renders once, and samples colours at eye-space points with At. Each helper call
 * replaces and destroys the previous effect of its kind. StartFrame between draws gives each later
 * probe a fresh frame. Every test runs twice, once for each suite parameter value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/scene/Bitmap_Blur.h"
#include "effects/scene/Bitmap_Standard.h"
#include "effects/SceneFixture.h"

using namespace scene_test;

namespace
{

const Texel kRed{255, 0, 0, 255};
const Texel kGreen{0, 255, 0, 255};
const Texel kBlue{0, 0, 255, 255};
const Texel kWhite{255, 255, 255, 255};
const Rgb kBlack{0, 0, 0};

// Position, half extents, turn angles in degrees and opacity for a Bitmap_Standard, in the order
// Place writes them.
struct QuadPlace
{
    float x, y, z, w, h, ax, ay, az, alpha;
};

void Place(Bitmap_Standard& quad, const QuadPlace& p)
{
    Constant(quad.x, p.x), Constant(quad.y, p.y), Constant(quad.z, p.z);
    Constant(quad.width, p.w), Constant(quad.height, p.h);
    Constant(quad.angleX, p.ax), Constant(quad.angleY, p.ay), Constant(quad.angleZ, p.az);
    Constant(quad.alpha, p.alpha);
}

// Every blur probe uses this placement: unit half extents at depth -6, unturned and opaque, so
// only the copy count and the two displacements vary.
void Place(Bitmap_Blur& blur, float times, float dx, float dy)
{
    Constant(blur.x, 0), Constant(blur.y, 0), Constant(blur.z, -6);
    Constant(blur.width, 1), Constant(blur.height, 1);
    Constant(blur.angleX, 0), Constant(blur.angleY, 0), Constant(blur.angleZ, 0);
    Constant(blur.alpha, 1);
    Constant(blur.times, times);
    Constant(blur.displacementX, dx), Constant(blur.displacementY, dy);
}

class BitmapGl : public SceneGl
{
protected:
    // The returned reference stays valid until the next Quad call resets standard. A failed Init
    // is recorded, but the test goes on.
    Bitmap_Standard& Quad(const std::string& texture, const QuadPlace& p)
    {
        standard = std::make_unique<Bitmap_Standard>(&demo);
        standard->name = "quad";
        standard->texture = texture;
        Place(*standard, p);
        EXPECT_TRUE(standard->Init());
        return *standard;
    }
    Bitmap_Blur& Blur(const std::string& texture, float times, float dx, float dy)
    {
        blur = std::make_unique<Bitmap_Blur>(&demo);
        blur->name = "glow";
        blur->texture = texture;
        Place(*blur, times, dx, dy);
        EXPECT_TRUE(blur->Init());
        return *blur;
    }
    std::unique_ptr<Bitmap_Standard> standard;
    std::unique_ptr<Bitmap_Blur> blur;
};

TEST_P(BitmapGl, SolidQuadCoversItsProjectedRectangle)
{
    SolidTexture("red", kRed);
    // Centre (0.5, -0.25) with half extents 1.0 and 0.75 spans x from -0.5 to 1.5 and y from -1.0
    // to 0.5, which gives the corners below.
    Quad("red", {0.5f, -0.25f, -5, 1.0f, 0.75f, 0, 0, 0, 1}).Render(100);
    // Corners of the quad in the eye space, 0.03 units inside and outside.
    const float x0 = -0.5f, x1 = 1.5f, y0 = -1.0f, y1 = 0.5f;
    for (float inset : {0.03f, -0.03f})
    {
        // Inset 0.03 probes just inside each corner and must see red; -0.03 steps just outside and
        // must see the black background.
        const Rgb expected = inset > 0 ? Rgb{255, 0, 0} : kBlack;
        for (const auto& [px, py] : {std::pair{x0 + inset, y0 + inset}, std::pair{x1 - inset, y1 - inset},
                                     std::pair{x0 + inset, y1 - inset}, std::pair{x1 - inset, y0 + inset}})
        {
            const Rgb got = At(px, py, -5);
            EXPECT_TRUE(Near(got, expected)) << "(" << px << ", " << py << ") got " << Show(got);
        }
    }
}

TEST_P(BitmapGl, TextureCoordinatesCoverTheWholeImageOnEitherTarget)
{
    QuadrantTexture("quarters", {kRed, kGreen, kBlue, kWhite});
    Quad("quarters", {0, 0, -5, 1, 1, 0, 0, 0, 1}).Render(0);
    // With half extent 1, the probes at ±0.5 sit in the middle of each quadrant, so each one reads
    // a single texel colour.
    EXPECT_TRUE(Near(At(-0.5, -0.5, -5), {255, 0, 0})) << Show(At(-0.5, -0.5, -5));
    EXPECT_TRUE(Near(At(0.5, -0.5, -5), {0, 255, 0})) << Show(At(0.5, -0.5, -5));
    EXPECT_TRUE(Near(At(-0.5, 0.5, -5), {0, 0, 255})) << Show(At(-0.5, 0.5, -5));
    EXPECT_TRUE(Near(At(0.5, 0.5, -5), {255, 255, 255})) << Show(At(0.5, 0.5, -5));

    // Negative extents mirror the picture.
    StartFrame();
    // Width -1 swaps left and right, so red moves to the lower right and white to the upper left.
    Quad("quarters", {0, 0, -5, -1, 1, 0, 0, 0, 1}).Render(0);
    EXPECT_TRUE(Near(At(0.5, -0.5, -5), {255, 0, 0})) << Show(At(0.5, -0.5, -5));
    EXPECT_TRUE(Near(At(-0.5, 0.5, -5), {255, 255, 255})) << Show(At(-0.5, 0.5, -5));
}

TEST_P(BitmapGl, RotationsTurnAboutZThenYThenXBeforeTheMove)
{
    SolidTexture("red", kRed);
    // Half extents 1.5 x 0.5, turned 90 degrees about z: a tall quad.
    Quad("red", {0, 0, -5, 1.5f, 0.5f, 0, 0, 90, 1}).Render(0);
    // After the turn the quad spans x ±0.5 and y ±1.5, so (0, 1.3) and (0.4, 0) are inside and
    // (1.0, 0) is not.
    EXPECT_TRUE(Near(At(0, 1.3, -5), {255, 0, 0}));
    EXPECT_TRUE(Near(At(0.4, 0, -5), {255, 0, 0}));
    EXPECT_TRUE(Near(At(1.0, 0, -5), kBlack));

    // Then 60 degrees about x: the long side tips toward the viewer, so the
    // quad is 0.5 wide and its top edge lies at (0, 0.75, -3.7). Turning
    // about x first would give a quad 0.25 wide and 1.5 high instead.
    StartFrame();
    // The 1.5 half extent now along y projects to 1.5 × cos 60 = 0.75 and rises 1.5 × sin 60 ≈ 1.3
    // toward the viewer.
    Quad("red", {0, 0, -5, 1.5f, 0.5f, 60, 0, 90, 1}).Render(0);
    EXPECT_TRUE(Near(At(0.4, 0, -5), {255, 0, 0})) << Show(At(0.4, 0, -5));
    EXPECT_TRUE(Near(At(0, 1.2, -5), kBlack)) << Show(At(0, 1.2, -5));
    EXPECT_TRUE(Near(At(0, 0.7, -3.7), {255, 0, 0})) << Show(At(0, 0.7, -3.7));
    EXPECT_TRUE(Near(At(0, 0.8, -3.7), kBlack)) << Show(At(0, 0.8, -3.7));
}

TEST_P(BitmapGl, OpacityMultipliesTheTexturesAlpha)
{
    const struct
    {
        uint8_t textureAlpha;
        float alpha;
        // Expected green is 255 × textureAlpha / 255 × alpha over black: 128 × 0.5 = 64, and 255 ×
        // 0.5 rounds to 128.
        int green;
    } table[] = {{255, 1.0f, 255}, {255, 0.5f, 128}, {128, 1.0f, 128}, {128, 0.5f, 64}, {255, 0.0f, 0}};
    SolidTexture("opaque", kGreen);
    SolidTexture("half", Texel{0, 255, 0, 128});
    for (const auto& row : table)
    {
        StartFrame();
        Quad(row.textureAlpha == 255 ? "opaque" : "half", {0, 0, -5, 1, 1, 0, 0, 0, row.alpha}).Render(0);
        const Rgb got = At(0, 0, -5);
        EXPECT_TRUE(Near(got, {0, row.green, 0})) << int(row.textureAlpha) << " x " << row.alpha << ": " << Show(got);
    }
}

TEST_P(BitmapGl, StandardLeavesItsStateAndHonoursTheScissorFlag)
{
    SolidTexture("white", kWhite);
    // A translated model-view matrix and an additive blend function come first, so the checks show
    // what the effect restores and what it resets.
    glLoadIdentity();
    glTranslatef(3, 0, 0);
    const std::array<float, 16> before = Matrix(GL_MODELVIEW_MATRIX);
    glBlendFunc(GL_ONE, GL_ONE);

    // The flag set: the quad is clipped to the box and the test is off afterwards.
    glScissor(0, 0, kSide / 2, kSide);
    demo.scissorActive = true;
    Quad("white", {0, 0, -5, 1, 1, 0, 0, 0, 0.75f}).Render(0);
    // White at opacity 0.75 over black gives 0.75 × 255 ≈ 191 inside the left-half box; the right
    // half stays black.
    EXPECT_TRUE(Near(At(-0.5, 0, -5), {191, 191, 191}));
    EXPECT_TRUE(Near(At(0.5, 0, -5), kBlack));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(demo.textureTarget));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), before);
    EXPECT_EQ(CurrentColour(), (std::array<float, 4>{1, 1, 1, 0.75f}));
    if (demo.textureTarget != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        const std::array<float, 16> texture = Matrix(GL_TEXTURE_MATRIX);
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(texture, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    }

    // The flag clear: a scissor test already on stays on.
    StartFrame();
    glEnable(GL_SCISSOR_TEST);
    Quad("white", {0, 0, -5, 1, 1, 0, 0, 0, 1}).Render(0);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(BitmapGl, BlurCopiesStackAtATenthOfTheOpacity)
{
    SolidTexture("white", kWhite);
    // Copies 0, 1 and 2 (3.7 truncated), horizontal only: half widths 1, 1.5 and 2.
    Blur("white", 3.7f, 0.5f, -1.0f).Render(0);
    // Each copy adds a layer at 0.1 opacity over black, so n layers give 255 × (1 − 0.9^n): 69 for
    // three, 48 for two, 26 for one.
    auto level = [](int layers) { return int(std::lround(255 * (1 - std::pow(0.9, layers)))); };
    const struct
    {
        double x, y;
        int layers;
    } probes[] = {{0, 0, 3}, {0.9, 0.5, 3}, {1.25, 0, 2}, {-1.25, 0.5, 2}, {1.75, 0, 1}, {-1.75, -0.5, 1},
                  {2.25, 0, 0}, {0, 1.25, 0}};
    for (const auto& p : probes)
    {
        const Rgb got = At(p.x, p.y, -6);
        const int v = level(p.layers);
        EXPECT_TRUE(Near(got, {v, v, v}, 4)) << "(" << p.x << ", " << p.y << ") got " << Show(got);
    }

    // Both directions, no displacement: the unit quad twice per copy.
    StartFrame();
    Blur("white", 1, 0, 0).Render(0);
    EXPECT_TRUE(Near(At(0, 0, -6), {level(2), level(2), level(2)}, 4)) << Show(At(0, 0, -6));
    // Vertical copies only.
    StartFrame();
    // Displacement -1 on x turns the horizontal copies off. With dy 1 the two copies have half
    // heights 1 and 2, so (0, 1.5) lies under only the second.
    Blur("white", 2, -1.0f, 1.0f).Render(0);
    EXPECT_TRUE(Near(At(0, 1.5, -6), {level(1), level(1), level(1)}, 4)) << Show(At(0, 1.5, -6));
    EXPECT_TRUE(Near(At(1.5, 0, -6), kBlack));
    // Close to -1 is not -1.
    StartFrame();
    Blur("white", 1, -0.999f, -1.0f).Render(0);
    EXPECT_TRUE(Near(At(0, 0, -6), {level(1), level(1), level(1)}, 4));
}

TEST_P(BitmapGl, BlurWithoutCopiesDrawsNothingAndStillLeavesItsState)
{
    SolidTexture("white", kWhite);
    const struct
    {
        float times, dx, dy;
    } table[] = {{0, 0, 0}, {-3, 0, 0}, {0.9f, 0, 0}, {5, -1.0f, -1.0f}, {NAN, 0, 0}, {1e30f, -1.0f, -1.0f}};
    for (const auto& row : table)
    {
        StartFrame();
        // Depth off, blending on and a distinct colour are set before each render, so the checks
        // show the effect switches both back and keeps the colour when it draws nothing.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glColor4f(0.25f, 0.5f, 0.75f, 1);
        Blur("white", row.times, row.dx, row.dy).Render(0);
        EXPECT_TRUE(Near(At(0, 0, -6), kBlack)) << row.times;
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(demo.textureTarget));
        EXPECT_EQ(CurrentColour(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}));
    }
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_P(BitmapGl, BlurScalesAlongTheScreenAfterTurning)
{
    SolidTexture("white", kWhite);
    Bitmap_Blur& b = Blur("white", 1, -1.0f, 0);
    // Turned 90 degrees, then stretched twice along the screen's x.
    Constant(b.width, 2);
    Constant(b.angleZ, 90);
    b.Render(0);
    // One vertical layer gives about 26. The probe at x 1.8 lies inside the doubled screen width
    // and y 1.2 does not, so width applies after the 90-degree turn.
    const int v = int(std::lround(255 * 0.1));
    EXPECT_TRUE(Near(At(1.8, 0, -6), {v, v, v}, 3)) << Show(At(1.8, 0, -6));
    EXPECT_TRUE(Near(At(0, 1.2, -6), kBlack));
}

INSTANTIATE_TEST_SUITE_P(Targets, BitmapGl, testing::Values(false, true), TargetLabel);

} // namespace
