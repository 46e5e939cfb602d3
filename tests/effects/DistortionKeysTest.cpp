// Key tables of the seven distortions, made through the factory as the script
// parser makes them; the shared grid layout; and script values that would
// overrun, hang or divide by zero.

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "effects/DistortionFixture.h"
#include "support/Process.h"
#include "effects/FullFrameFixture.h"
#include "effects/ParseTable.h"
#include "effects/screen/Distortion_Aqua.h"
#include "effects/screen/Distortion_GaussBell.h"
#include "effects/screen/Distortion_Lateral.h"
#include "effects/screen/Distortion_Mosaic.h"
#include "effects/screen/Distortion_Pixelize.h"
#include "effects/screen/Distortion_Standard.h"
#include "effects/screen/Distortion_Water.h"
#include "script/EffectFactory.h"

namespace
{

using namespace parse_test;

TEST(DistortionKeys, EachClassReadsItsKeys)
{
    const SKeysCase cases[] = {
        {"Distortion_Aqua",
         "numQuadsX = 32 numQuadsY = 24 numGenerators = 2 generatorsHeight = 0.3 damping = 0.02 interval = 40 "
         "aspectRatio = 1.333 NUMQUADSX = 16",
         [](CEffect& e) {
             auto& a = As<Distortion_Aqua>(e);
             // The text sets numQuadsX = 32 and later NUMQUADSX = 16. Reading 16 shows that key
             // names match regardless of case and that a repeated key replaces the earlier value.
             EXPECT_EQ(a.grid.numQuadsX, 16u) << "the last value wins";
             EXPECT_EQ(a.grid.numQuadsY, 24u);
             // Animatable keys are read through Evaluate(time); a plain number gives the same
             // value at any time, so time 0 is enough.
             EXPECT_FLOAT_EQ(a.numGenerators.Evaluate(0), 2.0f);
             EXPECT_FLOAT_EQ(a.generatorsHeight.Evaluate(0), 0.3f);
             EXPECT_FLOAT_EQ(a.damping.Evaluate(0), 0.02f);
             EXPECT_FLOAT_EQ(a.interval.Evaluate(0), 40.0f);
             EXPECT_FLOAT_EQ(a.grid.aspectRatio, 1.333f);
         }},
        {"distortion_gaussbell",
         "numQuadsX = 40 numQuadsY = 30 aspectRatio = 1.333 height = 7 "
         "centerX = curve(\"Linear\") { value = (0, 0.2) value = (1000, 0.8) } centerY = 0.5 sigma = 0.15 "
         "gaussScale = 0.6",
         [](CEffect& e) {
             auto& g = As<Distortion_GaussBell>(e);
             EXPECT_EQ(g.grid.numQuadsX, 40u);
             EXPECT_EQ(g.grid.numQuadsY, 30u);
             EXPECT_FLOAT_EQ(g.grid.aspectRatio, 1.333f);
             EXPECT_FLOAT_EQ(g.height.Evaluate(0), 7.0f);
             // The Linear curve runs from (0, 0.2) to (1000, 0.8), so at 500 it is halfway: 0.2 +
             // 0.5 x 0.6 = 0.5. A curve-valued key is accepted in the middle of plain keys.
             EXPECT_NEAR(g.centerX.Evaluate(500), 0.5f, 1e-5);
             EXPECT_FLOAT_EQ(g.centerY.Evaluate(0), 0.5f);
             EXPECT_FLOAT_EQ(g.sigma.Evaluate(0), 0.15f);
             EXPECT_FLOAT_EQ(g.gaussScale.Evaluate(0), 0.6f);
         }},
        {"DISTORTION_LATERAL", "interval = 80 maxDistortion = 4.5 numRows = 30",
         [](CEffect& e) {
             auto& l = As<Distortion_Lateral>(e);
             EXPECT_FLOAT_EQ(l.interval.Evaluate(0), 80.0f);
             EXPECT_FLOAT_EQ(l.maxDistortion.Evaluate(0), 4.5f);
             EXPECT_EQ(l.numRows, 30u);
         }},
        {"Distortion_Lateral", "numRows = -1",
         [](CEffect& e) { EXPECT_EQ(As<Distortion_Lateral>(e).numRows, 4294967295u) << "read unsigned"; }},
        {"Distortion_Mosaic", "meshSizeX = 16 meshSizeY = 12 maxSizeTileX = 6 maxSizeTileY = 5",
         [](CEffect& e) {
             auto& m = As<Distortion_Mosaic>(e);
             EXPECT_EQ(m.meshSizeX, 16u);
             EXPECT_EQ(m.meshSizeY, 12u);
             EXPECT_EQ(m.maxSizeTileX, 6u);
             EXPECT_EQ(m.maxSizeTileY, 5u);
         }},
        {"Distortion_Pixelize", "meshSizeY = 60 meshSizeX = 80",
         [](CEffect& e) {
             auto& p = As<Distortion_Pixelize>(e);
             EXPECT_EQ(p.meshSizeX, 80u);
             EXPECT_EQ(p.meshSizeY, 60u);
         }},
        {"Distortion_Standard",
         "numQuadsX = 16 numQuadsY = 12 interval = 120 aspectRatio = 1.5 heightRange = 0.04 horizontalRange = 0.03 "
         "verticalRange = 0.02",
         [](CEffect& e) {
             auto& s = As<Distortion_Standard>(e);
             EXPECT_EQ(s.grid.numQuadsX, 16u);
             EXPECT_EQ(s.grid.numQuadsY, 12u);
             EXPECT_FLOAT_EQ(s.interval.Evaluate(0), 120.0f);
             EXPECT_FLOAT_EQ(s.grid.aspectRatio, 1.5f);
             EXPECT_FLOAT_EQ(s.heightRange.Evaluate(0), 0.04f);
             EXPECT_FLOAT_EQ(s.horizontalRange.Evaluate(0), 0.03f);
             EXPECT_FLOAT_EQ(s.verticalRange.Evaluate(0), 0.02f);
         }},
        {"Distortion_Water",
         "numQuadsX = 48 numQuadsY = 36 numGenerators = 2 generatorsHeight = 0.05 damping = 0.05 interval = 40 "
         "aspectRatio = 1.333",
         [](CEffect& e) {
             auto& w = As<Distortion_Water>(e);
             EXPECT_EQ(w.grid.numQuadsX, 48u);
             EXPECT_EQ(w.grid.numQuadsY, 36u);
             EXPECT_FLOAT_EQ(w.numGenerators.Evaluate(0), 2.0f);
             EXPECT_FLOAT_EQ(w.generatorsHeight.Evaluate(0), 0.05f);
             EXPECT_FLOAT_EQ(w.damping.Evaluate(0), 0.05f);
             EXPECT_FLOAT_EQ(w.interval.Evaluate(0), 40.0f);
             EXPECT_FLOAT_EQ(w.grid.aspectRatio, 1.333f);
         }},
        // Keys a block leaves out keep what the constructor gives.
        {"Distortion_Water", "", [](CEffect& e) {
             auto& w = As<Distortion_Water>(e);
             // With an empty key text the grid has no quads and the interval evaluates to 0. The
             // empty-key rows of the hostile test must still play these values without error.
             EXPECT_EQ(w.grid.numQuadsX, 0u);
             EXPECT_FLOAT_EQ(w.interval.Evaluate(0), 0.0f);
             // The step's previous phase starts at 999999, not 0.
             EXPECT_EQ(w.step.previousPhase, 999999u);
         }},
    };
    // ExpectKeysRead creates, parses and checks each row in turn.
    ExpectKeysRead(cases);
}

// Each block ends with one flaw: a misspelt or unknown key (numGenerator, meshSize, seed), a stray
// ']', no closing brace, a value written as 1e3, or relativeTiming = yes. The third field is true
// only for the Standard row.
TEST(DistortionKeys, BlocksThatDoNotEndWell)
{
    const SBadEndCase cases[] = {
        {"Distortion_Aqua", "numQuadsX = 4 numGenerator = 1 }", false},
        {"Distortion_GaussBell", "sigma = 0.1 ]", false},
        {"Distortion_Lateral", "numRows = 4 maxDistortion = 2", false},
        {"Distortion_Mosaic", "meshSizeX = 4 meshSize = 4 }", false},
        {"Distortion_Pixelize", "meshSizeX = 4 seed = 1 }", false},
        {"Distortion_Standard", "numQuadsX = 4 relativeTiming = yes }", true},
        {"Distortion_Water", "aspectRatio = 1e3 }", false},
    };
    ExpectBadEndsRefused(cases);
}

// Layout sets gridWidth to the aspect ratio and gridHeight to 1. quadWidth is aspect / nx and
// quadHeight is 1 / ny, and texStepX is 1 / nx whatever the aspect. For example, nx = 4 and aspect
// 1.333 give quadWidth 0.33325 and texStepX 0.25. An nx of 0 zeroes all four steps, even
// quadHeight for ny = 4.
TEST(DistortionKeys, GridLayoutSteps)
{
    const struct
    {
        uint32_t nx, ny;
        float aspect;
        float quadWidth, quadHeight, texStepX, texStepY;
    } cases[] = {
        {4, 2, 1.333f, 1.333f / 4, 0.5f, (1.333f / 4) / 1.333f, 0.5f},
        {10, 10, 2.0f, 0.2f, 0.1f, 0.1f, 0.1f},
        // A grid of no width is invisible; its coordinates still run 0..1.
        {8, 4, 0.0f, 0.0f, 0.25f, 0.125f, 0.25f},
        // An empty grid has nothing to step over.
        {0, 4, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& row : cases)
    {
        SQuadGrid grid;
        grid.numQuadsX = row.nx;
        grid.numQuadsY = row.ny;
        grid.aspectRatio = row.aspect;
        // 1024 equals the quad limit that the Aqua, GaussBell and Standard Init errors name.
        grid.Layout("fx", 1024);
        EXPECT_FLOAT_EQ(grid.gridWidth, row.aspect);
        EXPECT_FLOAT_EQ(grid.gridHeight, 1.0f);
        EXPECT_FLOAT_EQ(grid.quadWidth, row.quadWidth) << row.nx;
        EXPECT_FLOAT_EQ(grid.quadHeight, row.quadHeight) << row.nx;
        EXPECT_FLOAT_EQ(grid.texStepX, row.texStepX) << row.nx;
        EXPECT_FLOAT_EQ(grid.texStepY, row.texStepY) << row.nx;
        // The last vertex index is one less than the (nx + 1)(ny + 1) vertex count, so indices
        // cover the grid with no gaps. For nx = 4 and ny = 2 there are 15 vertices and Vertex(4,
        // 2) is 14. For nx = 0 and ny = 4 it is 4.
        EXPECT_EQ(grid.Vertex(row.nx, row.ny) + 1, std::size_t(row.nx + 1) * (row.ny + 1));
    }
}

// Values a script may give that the player must turn into a clear error at
// Init or a defined picture: never a crash, a hang, an overrun or a
// division by zero.
class DistortionHostile : public distortion_test::DistortionGl
{
};

// Each row is either refused at Init with an exact message or must render four frames fast and
// without a GL error. Limits are inclusive: Water takes 64 but not 65, and Lateral takes 65536
// rows. A -1 is shown both as written and as the unsigned value 4294967295.
TEST_P(DistortionHostile, ValuesThatWouldBreakThePlayer)
{
    const struct
    {
        const char* keyword;
        const char* keys;
        // When set, the message is compared after the prefix "<keyword> \"probe\": ".
        const char* error; // the Init message after the effect, or nullptr when it plays
    } cases[] = {
        {"Distortion_Aqua", "numQuadsX = -1 numQuadsY = 8 aspectRatio = 1", "numQuadsX -1 (4294967295) is above the limit 1024"},
        {"Distortion_Aqua", "numQuadsX = 8 numQuadsY = 65535 aspectRatio = 1", "numQuadsY 65535 is above the limit 1024"},
        {"Distortion_Aqua", "numQuadsX = 0 numQuadsY = 8 numGenerators = 1 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Aqua", "numQuadsX = 1 numQuadsY = 1 numGenerators = 3 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Aqua", "numQuadsX = 3 numQuadsY = 2 numGenerators = 5 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Aqua", "numQuadsX = 64 numQuadsY = 64 numGenerators = 2000000000 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Aqua", "numQuadsX = 8 numQuadsY = 8 numGenerators = 1 interval = 0.5 aspectRatio = 0", nullptr},
        {"Distortion_GaussBell", "numQuadsX = 65535 numQuadsY = 65535 aspectRatio = 1", "numQuadsX 65535 is above the limit 1024"},
        {"Distortion_GaussBell", "numQuadsX = 8 numQuadsY = 8 aspectRatio = 1 sigma = 0 gaussScale = 1", nullptr},
        {"Distortion_GaussBell", "numQuadsX = 0 numQuadsY = 0 aspectRatio = 1 sigma = 0.1 gaussScale = 1", nullptr},
        {"Distortion_Lateral", "numRows = -1 maxDistortion = 4 interval = 10", "numRows -1 (4294967295) is above the limit 65536"},
        {"Distortion_Lateral", "numRows = 65536 maxDistortion = 99999999999 interval = 10", nullptr},
        {"Distortion_Lateral", "numRows = 0 maxDistortion = 4 interval = -5", nullptr},
        {"Distortion_Lateral", "numRows = 8 maxDistortion = 4 interval = 0", nullptr},
        {"Distortion_Mosaic", "meshSizeX = -1 meshSizeY = 1 maxSizeTileX = 2 maxSizeTileY = 2", "meshSizeX -1 (4294967295) is above the limit 4096"},
        {"Distortion_Mosaic", "meshSizeX = 8 meshSizeY = 8 maxSizeTileX = 0 maxSizeTileY = 0", nullptr},
        {"Distortion_Mosaic", "meshSizeX = 0 meshSizeY = 8 maxSizeTileX = 3 maxSizeTileY = 3", nullptr},
        {"Distortion_Pixelize", "meshSizeX = 8 meshSizeY = -1", "meshSizeY -1 (4294967295) is above the limit 4096"},
        {"Distortion_Pixelize", "meshSizeX = 0 meshSizeY = 0", nullptr},
        {"Distortion_Standard", "numQuadsX = 65535 numQuadsY = 65535 aspectRatio = 1", "numQuadsX 65535 is above the limit 1024"},
        {"Distortion_Standard", "numQuadsX = 8 numQuadsY = 8 aspectRatio = 1 interval = -1 heightRange = 1", nullptr},
        {"Distortion_Water", "numQuadsX = 65 numQuadsY = 8 aspectRatio = 1", "numQuadsX 65 is above the limit 64"},
        {"Distortion_Water", "numQuadsX = 8 numQuadsY = -1 aspectRatio = 1", "numQuadsY -1 (4294967295) is above the limit 64"},
        {"Distortion_Water", "numQuadsX = 1 numQuadsY = 1 numGenerators = 5 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Water", "numQuadsX = 0 numQuadsY = 5 numGenerators = 5 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Water", "numQuadsX = 64 numQuadsY = 64 numGenerators = -1 interval = 10 aspectRatio = 1", nullptr},
        {"Distortion_Water", "numQuadsX = 64 numQuadsY = 64 numGenerators = 2000000000 generatorsHeight = 0.1 interval = 10 aspectRatio = 1", nullptr},
        // Every key left out.
        {"Distortion_Aqua", "", nullptr},
        {"Distortion_GaussBell", "", nullptr},
        {"Distortion_Lateral", "", nullptr},
        {"Distortion_Mosaic", "", nullptr},
        {"Distortion_Pixelize", "", nullptr},
        {"Distortion_Standard", "", nullptr},
        {"Distortion_Water", "", nullptr},
    };
    for (const auto& row : cases)
    {
        // The trace names the keyword and keys, so a failure in the shared loop points to its row.
        SCOPED_TRACE(row.keyword + std::string(": ") + row.keys);
        // The effect is built through the factory with the fixture's demo, as the script parser
        // builds it.
        std::unique_ptr<CEffect> effect(CreateEffect(row.keyword, &demo));
        ASSERT_NE(effect, nullptr);
        // The common keys give a fixed name for the error prefix and a span of 0 to 100000, so
        // every rendered time lies inside it. The appended " }" closes the block.
        post_test::Block block(std::string("name = \"probe\" begin = 0 end = 100000 layer = 50 relativeTiming = false ") +
                    row.keys + " }");
        // Parsing must accept even hostile values; range checks happen only at Init.
        ASSERT_TRUE(effect->Parse(block.tokenizer));
        if (row.error)
        {
            // Init reports a refused value by throwing a std::string. Any other exception type
            // escapes the test and fails it.
            try
            {
                effect->Init();
                ADD_FAILURE() << "Init accepted it";
            }
            catch (const std::string& message)
            {
                EXPECT_EQ(message, row.keyword + std::string(" \"probe\": ") + row.error);
            }
            // A refused effect is never rendered.
            continue;
        }
        ASSERT_NO_THROW(effect->Init());
        const auto start = vexlor_test::ProcessCpuTime();
        // These times give two steps of 16 and one jump across 1000, which crosses an interval
        // boundary for most of the intervals used above.
        for (int32_t t : {0, 16, 1000, 1016})
        {
            // Each frame starts from the same grey picture, so every render sees fresh input.
            StartFrame({{0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}});
            effect->Render(t);
        }
        // Process CPU time, not wall time, bounds the four renders to catch hangs such as stepping
        // 2000000000 generators.
        EXPECT_LT(vexlor_test::ProcessCpuTime() - start, std::chrono::seconds(5));
        // A refused GL call by the effect would leave an error flag, and this read catches it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Every test runs once per render target in post_test::kTargets, named by TargetLabel.
INSTANTIATE_TEST_SUITE_P(Targets, DistortionHostile, ::testing::ValuesIn(post_test::kTargets), post_test::TargetLabel);

} // namespace
