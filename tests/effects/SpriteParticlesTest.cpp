/*
 * Tests six flare and particle effects without a GL context: how the factory parses their script
 * blocks, what Init refuses and with which message, and how many generator values each Init and
 * update draws and in what order. Draw counts are measured by seeding, running the effect, taking
 * the next Rand value and comparing it with ValueAfter from a known seed. A change in how many
 * values an effect draws therefore fails these tests even when the pictures would look alike. The
 * ParticlesInit fixture puts one texture, spark, in the driver's map, and Init must find it by its
 * exact name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "effects/scene/Flare_LensFlare.h"
#include "effects/scene/Flare_Vortex.h"
#include "effects/scene/ParticleSystem_Explosion.h"
#include "effects/scene/ParticleSystem_LinearPath.h"
#include "effects/scene/Particle_Expansion.h"
#include "effects/scene/Particle_Fire.h"
#include "effects/ParseTable.h"
#include "effects/SceneFixture.h"
#include "resources/TextureEntry.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"

using namespace parse_test;
using namespace scene_test;

// The flares and particle effects without a GL context: their keys, what
// Init refuses, and the generator draws every later picture depends on.
namespace
{

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The value the generator gives after `skipped` values from seed.
int32_t ValueAfter(uint32_t seed, int skipped)
{
    SeedRandom(seed);
    for (int i = 0; i < skipped; ++i)
        Rand();
    return Rand();
}

// A driver whose texture map holds "spark"; no GL is needed until Render.
class ParticlesInit : public testing::Test
{
protected:
    // spark is a member, so its address in the map is valid only for the test's life; TearDown
    // empties the map before the member goes.
    void SetUp() override { demo.textures["spark"] = &spark; }
    void TearDown() override { demo.textures.clear(); }

    CDemo demo;
    CTextureEntry spark{CTextureEntry::kBitmap, GL_TEXTURE_2D};
};

// ------------------------------------------------------------------ keys

const SBlockCase kCases[] = {
    {"lens flare, every key", "Flare_LensFlare",
     "name = \"lens\" texture01 = \"a\" texture02 = \"b\" texture03 = \"c\" texture04 = \"d\" texture05 = \"e\" "
     "texture06 = \"f\" texture07 = \"g\" flareCenterX = curve(\"Linear\") { value = (0, 0.1) value = (1000, 0.9) } "
     "flareCenterY = 0.7 flareRadius = 0.1 alpha = 0.8 FLARERADIUS = 0.2 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         // FLARERADIUS in upper case matches flareRadius; flareCenterX is a linear curve from 0.1
         // at 0 to 0.9 at 1000, so it gives 0.5 at 500.
         auto& f = dynamic_cast<Flare_LensFlare&>(e);
         EXPECT_EQ(f.name, "lens");
         EXPECT_EQ(f.texture01, "a");
         EXPECT_EQ(f.texture04, "d");
         EXPECT_EQ(f.texture07, "g");
         EXPECT_FLOAT_EQ(f.flareCenterX.Evaluate(500), 0.5f);
         EXPECT_FLOAT_EQ(f.flareCenterY.Evaluate(0), 0.7f);
         EXPECT_FLOAT_EQ(f.flareRadius.Evaluate(0), 0.2f); // the last value wins
         EXPECT_FLOAT_EQ(f.alpha.Evaluate(0), 0.8f);
     }},
    {"lens flare, texture01 alone", "Flare_LensFlare", "texture01 = \"a\" }", EOutcome::Accepted,
     [](CEffect& e) {
         // Texture slots two to seven stay empty strings when omitted.
         auto& f = dynamic_cast<Flare_LensFlare&>(e);
         EXPECT_EQ(f.texture02, "");
         EXPECT_FLOAT_EQ(f.alpha.Evaluate(0), 0.0f); // an omitted value is 0
     }},
    {"lens flare, texture08", "Flare_LensFlare", "texture01 = \"a\" texture08 = \"h\" }", EOutcome::Rejected},
    {"vortex, every key", "Flare_Vortex",
     "texture = \"spark\" interval = 40 numParticles = -3 centerX = 0.5 centerY = 0.25 maxVelocity = 6 "
     "kernelOffset = 20 kernelSizeMax = 24 kernelSizeMin = 8 raySizeMax = 400 raySizeMin = 100 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         // numParticles is signed here, so -3 is stored as written and left to Init; every other
         // key lands in the field of the same name.
         auto& v = dynamic_cast<Flare_Vortex&>(e);
         EXPECT_EQ(v.texture, "spark");
         EXPECT_FLOAT_EQ(v.interval.Evaluate(0), 40.0f);
         EXPECT_EQ(v.numParticles, -3); // signed
         EXPECT_FLOAT_EQ(v.centerY.Evaluate(0), 0.25f);
         EXPECT_FLOAT_EQ(v.maxVelocity, 6.0f);
         EXPECT_FLOAT_EQ(v.kernelOffset, 20.0f);
         EXPECT_FLOAT_EQ(v.kernelSizeMax, 24.0f);
         EXPECT_FLOAT_EQ(v.kernelSizeMin, 8.0f);
         EXPECT_FLOAT_EQ(v.raySizeMax, 400.0f);
         EXPECT_FLOAT_EQ(v.raySizeMin, 100.0f);
     }},
    {"vortex, float count", "Flare_Vortex", "numParticles = 2.5 }", EOutcome::Rejected},
    {"vortex, unquoted texture", "Flare_Vortex", "texture = spark }", EOutcome::Thrown},
    {"expansion", "Particle_Expansion", "texture = \"spark\" interval = 20 }", EOutcome::Accepted,
     [](CEffect& e) {
         auto& x = dynamic_cast<Particle_Expansion&>(e);
         EXPECT_EQ(x.texture, "spark");
         EXPECT_FLOAT_EQ(x.interval.Evaluate(0), 20.0f);
     }},
    {"expansion, foreign key", "Particle_Expansion", "texture = \"spark\" numParticles = 3 }", EOutcome::Rejected},
    {"fire", "Particle_Fire", "Texture = \"spark\" INTERVAL = curve(\"Step\") { value = (0, 30) } }",
     EOutcome::Accepted,
     [](CEffect& e) {
         // Key names in any case reach their fields; a Step curve with one point still holds 30 at
         // later times.
         auto& f = dynamic_cast<Particle_Fire&>(e);
         EXPECT_EQ(f.texture, "spark");
         EXPECT_FLOAT_EQ(f.interval.Evaluate(100), 30.0f);
     }},
    {"explosion, every key", "ParticleSystem_Explosion",
     "texture = \"spark\" numParticles = -1 seed = 42 alpha = 0.5 color = (1, 0.6, 0.2, 0.1) "
     "evolution = curve(\"Linear\") { value = (0, 0) value = (3000, 30) } particleMinSize = 0.1 "
     "particleMaxSize = 0.4 systemPosX = 1 systemPosY = 2 systemPosZ = -20 systemRotX = 3 systemRotY = 4 "
     "systemRotZ = 5 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         // The linear evolution curve runs from 0 at 0 to 30 at 3000, so it gives 15 at 1500.
         auto& x = dynamic_cast<ParticleSystem_Explosion&>(e);
         EXPECT_EQ(x.numParticles, 4294967295u); // read unsigned, refused at Init
         EXPECT_EQ(x.seed, 42u);
         EXPECT_FLOAT_EQ(x.alpha.Evaluate(0), 0.5f);
         EXPECT_EQ(x.color, CColor(1, 0.6f, 0.2f));
         EXPECT_FLOAT_EQ(x.evolution.Evaluate(1500), 15.0f);
         EXPECT_FLOAT_EQ(x.particleMinSize, 0.1f);
         EXPECT_FLOAT_EQ(x.particleMaxSize, 0.4f);
         EXPECT_FLOAT_EQ(x.systemPosX.Evaluate(0), 1.0f);
         EXPECT_FLOAT_EQ(x.systemPosZ.Evaluate(0), -20.0f);
         EXPECT_FLOAT_EQ(x.systemRotY.Evaluate(0), 4.0f);
         EXPECT_FLOAT_EQ(x.systemRotZ.Evaluate(0), 5.0f);
     }},
    {"explosion, no colour", "ParticleSystem_Explosion", "texture = \"spark\" numParticles = 10 seed = 1 }",
     EOutcome::Accepted,
     [](CEffect& e) { EXPECT_EQ(dynamic_cast<ParticleSystem_Explosion&>(e).color, CColor(1, 1, 1)); }},
    {"explosion, bad colour", "ParticleSystem_Explosion", "color = (1, 0) }", EOutcome::Thrown},
    {"linear path, every key", "ParticleSystem_LinearPath",
     "texture = \"spark\" numParticles = 100 seed = 7 alpha = 0.8 color = (0.4, 0.8, 1) "
     "evolution = curve(\"Linear\") { value = (0, 0) value = (10000, 5) } particleMinSize = 0.1 "
     "particleMaxSize = 0.3 systemPosX = 0 systemPosY = 1 systemPosZ = -15 minSpeed = 0.5 maxSpeed = 1.5 "
     "XPositionBegin = -40 YPositionBegin = 2 ZPositionBegin = 3 XPositionEnd = 40 YPositionEnd = 4 "
     "ZPositionEnd = 5 minXDeviation = -1 maxXDeviation = 1 minYDeviation = -3 maxYDeviation = 3 "
     "minZDeviation = -2 maxZDeviation = 2 }",
     EOutcome::Accepted,
     [](CEffect& e) {
         // evolution climbs from 0 at 0 to 5 at 10000, giving 2.5 at 5000; the speeds, sizes and
         // deviations are plain floats and the positions are curves.
         auto& p = dynamic_cast<ParticleSystem_LinearPath&>(e);
         EXPECT_EQ(p.numParticles, 100u);
         EXPECT_EQ(p.seed, 7u);
         EXPECT_EQ(p.color, CColor(0.4f, 0.8f, 1));
         EXPECT_FLOAT_EQ(p.evolution.Evaluate(5000), 2.5f);
         EXPECT_FLOAT_EQ(p.minSpeed, 0.5f);
         EXPECT_FLOAT_EQ(p.maxSpeed, 1.5f);
         EXPECT_FLOAT_EQ(p.particleMaxSize, 0.3f);
         EXPECT_FLOAT_EQ(p.systemPosY.Evaluate(0), 1.0f);
         EXPECT_FLOAT_EQ(p.XPositionBegin.Evaluate(0), -40.0f);
         EXPECT_FLOAT_EQ(p.ZPositionBegin.Evaluate(0), 3.0f);
         EXPECT_FLOAT_EQ(p.XPositionEnd.Evaluate(0), 40.0f);
         EXPECT_FLOAT_EQ(p.YPositionEnd.Evaluate(0), 4.0f);
         EXPECT_FLOAT_EQ(p.minXDeviation, -1.0f);
         EXPECT_FLOAT_EQ(p.maxYDeviation, 3.0f);
         EXPECT_FLOAT_EQ(p.minZDeviation, -2.0f);
         EXPECT_FLOAT_EQ(p.maxZDeviation, 2.0f);
     }},
    {"linear path, rotation is not its key", "ParticleSystem_LinearPath", "systemRotX = 3 }", EOutcome::Rejected},
    {"linear path, no closing brace", "ParticleSystem_LinearPath", "seed = 3", EOutcome::Rejected},
};

TEST(SpriteParticlesParse, BlocksAsTheFactoryHandsThem)
{
    // Each row says whether its block is Accepted and checked, Rejected or Thrown. Unknown keys, a
    // fraction for an integer key and a missing closing brace are rejected, while an unquoted
    // string and a colour with two values throw.
    ExpectOutcomes(kCases);
}

TEST(SpriteParticlesParse, FactoryMakesEachClassByItsKeywordInAnyCase)
{
    CDemo demo;
    // Each made effect is owned by a unique_ptr and destroyed after its cast; a non-null
    // dynamic_cast shows that the keyword built that class, whatever its letter case.
    const auto made = [&](const char* keyword) { return std::unique_ptr<CEffect>(CreateEffect(keyword, &demo)); };
    EXPECT_NE(dynamic_cast<Flare_LensFlare*>(made("flare_lensflare").get()), nullptr);
    EXPECT_NE(dynamic_cast<Flare_Vortex*>(made("FLARE_VORTEX").get()), nullptr);
    EXPECT_NE(dynamic_cast<Particle_Expansion*>(made("Particle_Expansion").get()), nullptr);
    EXPECT_NE(dynamic_cast<Particle_Fire*>(made("particle_FIRE").get()), nullptr);
    EXPECT_NE(dynamic_cast<ParticleSystem_Explosion*>(made("ParticleSystem_Explosion").get()), nullptr);
    EXPECT_NE(dynamic_cast<ParticleSystem_LinearPath*>(made("particlesystem_linearpath").get()), nullptr);
}

// ------------------------------------------------------------- refusals

TEST_F(ParticlesInit, MissingTexturesAndCountsOutOfBoundsAreNamed)
{
    Flare_LensFlare lens(&demo);
    Flare_Vortex vortex(&demo);
    Particle_Expansion expansion(&demo);
    Particle_Fire fire(&demo);
    ParticleSystem_Explosion burst(&demo);
    ParticleSystem_LinearPath stream(&demo);
    // The names set here appear quoted after the class name in each message.
    lens.name = "lens", vortex.name = "vortex", expansion.name = "stars", fire.name = "flame";
    burst.name = "burst", stream.name = "stream";

    const struct
    {
        const char* label;
        // Returns InitFailure's message for the effect, which is "no failure" when Init succeeds.
        std::function<std::string()> init;
        // Texture lookups match names exactly (Spark misses spark), the limit of 1000000 is
        // inclusive, and an unsigned count of 4294967295 is shown as -1 along with its unsigned
        // reading.
        const char* message;
    } table[] = {
        {"lens flare without texture01", [&] { return InitFailure(lens); }, "Flare_LensFlare \"lens\": texture01 \"\" names no texture"},
        {"vortex, name in another case",
         [&] { vortex.texture = "Spark"; return InitFailure(vortex); }, "Flare_Vortex \"vortex\": texture \"Spark\" names no texture"},
        {"expansion without texture", [&] { return InitFailure(expansion); },
         "Particle_Expansion \"stars\": texture \"\" names no texture"},
        {"fire, unknown texture", [&] { fire.texture = "flame"; return InitFailure(fire); },
         "Particle_Fire \"flame\": texture \"flame\" names no texture"},
        {"explosion, unknown texture", [&] { burst.texture = "dust"; return InitFailure(burst); },
         "ParticleSystem_Explosion \"burst\": texture \"dust\" names no texture"},
        {"linear path, unknown texture", [&] { stream.texture = "dust"; return InitFailure(stream); },
         "ParticleSystem_LinearPath \"stream\": texture \"dust\" names no texture"},
        {"vortex, too many rays",
         [&] { vortex.texture = "spark"; vortex.numParticles = 1000001; return InitFailure(vortex); },
         "Flare_Vortex \"vortex\": numParticles 1000001 is above the limit 1000000"},
        {"vortex, the most rays", [&] { vortex.numParticles = 1000000; return InitFailure(vortex); }, "no failure"},
        {"vortex, largest signed count",
         [&] { vortex.numParticles = std::numeric_limits<int32_t>::max(); return InitFailure(vortex); },
         "Flare_Vortex \"vortex\": numParticles 2147483647 is above the limit 1000000"},
        {"explosion, -1 read unsigned",
         [&] { burst.texture = "spark"; burst.numParticles = 4294967295u; return InitFailure(burst); },
         "ParticleSystem_Explosion \"burst\": numParticles -1 (4294967295) is above the limit 1000000"},
        {"linear path, just above the limit",
         [&] { stream.texture = "spark"; stream.numParticles = 1000001; return InitFailure(stream); },
         "ParticleSystem_LinearPath \"stream\": numParticles 1000001 is above the limit 1000000"},
    };
    // Rows run in order on the same six effects, so a row can rely on an earlier one: the row
    // allowing the most rays depends on the texture set by the row before it.
    for (const auto& row : table)
        EXPECT_EQ(row.init(), row.message) << row.label;
    // The explosion and linear path rows end in a refused count, and a refused Init leaves their
    // particle lists empty.
    EXPECT_TRUE(burst.particles.empty());
    EXPECT_TRUE(stream.particles.empty());
}

TEST_F(ParticlesInit, LensFlareNeedsOnlyItsFirstTexture)
{
    // A second texture under another name, to show that later slots resolve independently.
    CTextureEntry glow(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    demo.textures["glow"] = &glow;
    Flare_LensFlare lens(&demo);
    lens.texture01 = "spark";
    lens.texture03 = "glow";
    lens.texture05 = "nowhere";
    EXPECT_EQ(InitFailure(lens), "no failure");
    // textureEntries is indexed from 0, so slot textureNN sits at NN − 1; only texture01 must name
    // a known texture, and the other slots become null without failing Init.
    EXPECT_EQ(lens.textureEntries[0], &spark);
    EXPECT_EQ(lens.textureEntries[1], nullptr); // omitted
    EXPECT_EQ(lens.textureEntries[2], &glow);
    EXPECT_EQ(lens.textureEntries[4], nullptr); // unknown, never drawn
}

// ---------------------------------------------------------------- draws

TEST_F(ParticlesInit, ExplosionDrawsTheSeedOneVectors)
{
    ParticleSystem_Explosion burst(&demo);
    burst.texture = "spark";
    burst.numParticles = 2;
    burst.seed = 1;
    burst.particleMinSize = 0.5f;
    burst.particleMaxSize = 2.0f;
    SeedRandom(99); // the block's seed holds, whatever was drawn before
    ASSERT_TRUE(burst.Init());
    ASSERT_EQ(burst.particles.size(), 2u);
    const struct
    {
        float x, y, z, size;
    } expected[] = {{0.660034f, 0.226807f, -0.994995f, 1.781555f}, {-0.784058f, -0.158081f, -0.303589f, 1.558075f}};
    // Each direction and size is pinned to within 1e-6; the sizes lie inside the 0.5 to 2 range
    // set above, and every particle starts at the origin.
    for (std::size_t i = 0; i < 2; ++i)
    {
        const ParticleSystem_Explosion::Particle& p = burst.particles[i];
        EXPECT_NEAR(p.direction.x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(p.direction.y, expected[i].y, 1e-6) << i;
        EXPECT_NEAR(p.direction.z, expected[i].z, 1e-6) << i;
        EXPECT_NEAR(p.size, expected[i].size, 1e-6) << i;
        EXPECT_EQ(p.position.x, 0.0f);
        EXPECT_EQ(p.position.y, 0.0f);
        EXPECT_EQ(p.position.z, 0.0f);
    }
    // Ten values a particle, the unread one included.
    const int32_t next = Rand();
    // Matching ValueAfter(1, 20) shows that Init took exactly 20 values and drew nothing after the
    // last particle.
    EXPECT_EQ(next, ValueAfter(1, 20));
    EXPECT_EQ(burst.corners[1].x, -1.0f);
    EXPECT_EQ(burst.corners[1].y, 1.0f);
    EXPECT_EQ(burst.corners[3].w, 1.0f);
}

TEST_F(ParticlesInit, LinearPathDrawsTheSeedOneVectors)
{
    ParticleSystem_LinearPath stream(&demo);
    stream.texture = "spark";
    stream.numParticles = 2;
    stream.seed = 1;
    stream.minSpeed = 0.2f, stream.maxSpeed = 3;
    stream.particleMinSize = 0.5f, stream.particleMaxSize = 2;
    stream.minXDeviation = -1, stream.maxXDeviation = 1;
    stream.minYDeviation = -2, stream.maxYDeviation = 2;
    stream.minZDeviation = -3, stream.maxZDeviation = 3;
    // As with the explosion, the state from seed 5 is replaced by the effect's own seed 1.
    SeedRandom(5);
    ASSERT_TRUE(stream.Init());
    const struct
    {
        float phase, speed, size, dx, dy, dz;
    } expected[] = {{0.002502f, 1.917529f, 1.745026f, 0.598877f, 1.417480f, -0.910767f},
                    {0.420959f, 0.502319f, 1.725800f, 0.410767f, 0.092041f, -1.571045f}};
    // Phase, speed, size and the three deviations are pinned per particle; speed falls inside 0.2
    // to 3, size inside 0.5 to 2, and each deviation inside its own range.
    for (std::size_t i = 0; i < 2; ++i)
    {
        const ParticleSystem_LinearPath::Particle& p = stream.particles[i];
        EXPECT_NEAR(p.phase, expected[i].phase, 1e-6) << i;
        EXPECT_NEAR(p.speed, expected[i].speed, 1e-6) << i;
        EXPECT_NEAR(p.size, expected[i].size, 1e-6) << i;
        EXPECT_NEAR(p.deviation.x, expected[i].dx, 1e-6) << i;
        EXPECT_NEAR(p.deviation.y, expected[i].dy, 1e-6) << i;
        EXPECT_NEAR(p.deviation.z, expected[i].dz, 1e-6) << i;
    }
    const int32_t next = Rand();
    // Twelve values per particle: six drawn quantities of two values each, the same
    // two-values-per-draw pattern the vortex test shows.
    EXPECT_EQ(next, ValueAfter(1, 24));
}

TEST_F(ParticlesInit, EachEffectTakesItsCountOfDrawsAtInit)
{
    Flare_Vortex vortex(&demo);
    vortex.texture = "spark";
    Particle_Expansion expansion(&demo);
    expansion.texture = "spark";
    Particle_Fire fire(&demo);
    fire.texture = "spark";
    ParticleSystem_Explosion burst(&demo);
    burst.texture = "spark";
    ParticleSystem_LinearPath stream(&demo);
    stream.texture = "spark";
    // Seeded effects start from their seed; the others from the running state.
    const struct
    {
        const char* label;
        std::function<void()> init;
        // The seed the expected count is measured from: the row's own seed for seeded effects,
        // otherwise the 11 set before each row.
        uint32_t from;
        // Values drawn in total: 10 per vortex ray, 14 per expansion particle, 4 per fire
        // particle, 10 per explosion particle and 12 per linear path particle, for example 5 × 12
        // = 60.
        int values;
    } table[] = {
        {"vortex, 3 rays", [&] { vortex.numParticles = 3; vortex.Init(); }, 11, 30},
        {"vortex, no rays", [&] { vortex.numParticles = 0; vortex.Init(); }, 11, 0},
        {"vortex, a negative count", [&] { vortex.numParticles = -7; vortex.Init(); }, 11, 0},
        {"expansion", [&] { expansion.Init(); }, 11, 256 * 14},
        {"fire", [&] { fire.Init(); }, 11, 50 * 4},
        {"explosion, 5 particles", [&] { burst.numParticles = 5, burst.seed = 3; burst.Init(); }, 3, 50},
        {"explosion, none", [&] { burst.numParticles = 0, burst.seed = 4; burst.Init(); }, 4, 0},
        {"linear path, 5 particles", [&] { stream.numParticles = 5, stream.seed = 8; stream.Init(); }, 8, 60},
    };
    for (const auto& row : table)
    {
        // Reseeding before each row keeps the counts independent, though the effects themselves
        // are reused from row to row.
        SeedRandom(11);
        row.init();
        const int32_t next = Rand();
        EXPECT_EQ(next, ValueAfter(row.from, row.values)) << row.label;
    }
    // The last vortex row's count of -7 leaves no rays; the expansion and fire set their own
    // counts of 256 and 50 at Init, and the fire also fills that many particles.
    EXPECT_TRUE(vortex.particles.empty());
    EXPECT_EQ(expansion.numParticles, 256);
    EXPECT_EQ(fire.numParticles, 50);
    EXPECT_EQ(fire.particles.size(), 50u);
}

TEST_F(ParticlesInit, VortexRaysTakeTheirValuesInOrder)
{
    Flare_Vortex vortex(&demo);
    vortex.texture = "spark";
    vortex.numParticles = 2;
    vortex.maxVelocity = 90;
    vortex.kernelOffset = 10;
    vortex.kernelSizeMin = 8, vortex.kernelSizeMax = 24;
    vortex.raySizeMin = 100, vortex.raySizeMax = 400;
    SeedRandom(1);
    vortex.Init();
    // Angle, velocity, offset, kernel size, ray size: two values each.
    SeedRandom(1);
    for (const Flare_Vortex::Particle& ray : vortex.particles)
    {
        EXPECT_EQ(ray.angle, RandomRange(0, 360, 0));
        EXPECT_EQ(ray.velocity, RandomRange(0, 90, 0));
        EXPECT_EQ(ray.offset, RandomRange(-10, 10, 0));
        EXPECT_EQ(ray.kernelSize, RandomRange(8, 24, 0));
        EXPECT_EQ(ray.raySize, RandomRange(100, 400, 0));
    }
    // Pins the first ray's angle and velocity, so that a change to the generator itself is caught,
    // which the replay above cannot see.
    EXPECT_NEAR(vortex.particles[0].angle, 0.9009f, 1e-4);
    EXPECT_NEAR(vortex.particles[0].velocity, 55.206f, 1e-3);
}

TEST_F(ParticlesInit, ExpansionStartsFarAwayOffTheCentre)
{
    Particle_Expansion expansion(&demo);
    expansion.texture = "spark";
    SeedRandom(1);
    expansion.Init();
    // The first particle, drawn z, y, x for each vector, then the angle.
    SeedRandom(1);
    // Seven RandomRange calls per particle, matching the 14 values counted elsewhere: position z,
    // y, x, velocity z, y, x, then the angle; the velocity y and x draws are only replayed, not
    // checked.
    const float z = RandomRange(-512, -255, 0), y = RandomRange(-5, 5, 2), x = RandomRange(-5, 5, 2);
    const float vz = RandomRange(0, 10, 0);
    RandomRange(-0.1f, 0.1f, 0), RandomRange(-0.1f, 0.1f, 0);
    const float angle = RandomRange(0, 360, 0);
    const Particle_Expansion::Particle& first = expansion.particles[0];
    EXPECT_EQ(first.position.z, z);
    EXPECT_EQ(first.position.y, y);
    EXPECT_EQ(first.position.x, x);
    EXPECT_EQ(first.velocity.z, vz);
    EXPECT_EQ(first.angle, angle);
    for (const Particle_Expansion::Particle& p : expansion.particles)
    {
        // Every particle starts deep in z, with x and y more than 1 but at most 5 away from the
        // axis, so none starts at the centre.
        EXPECT_TRUE(p.position.z >= -512 && p.position.z <= -255) << p.position.z;
        for (float v : {p.position.x, p.position.y})
            EXPECT_TRUE(std::fabs(v) > 1 && std::fabs(v) <= 5) << v;
        EXPECT_TRUE(p.velocity.z >= 0 && p.velocity.z <= 10);
    }
}

// A particle of the fire at height y with the start colour, rising by vy.
Particle_Fire::Particle FireParticle(float y, float vy)
{
    Particle_Fire::Particle p;
    p.position = CVector4(0.05f, y, 0, 1);
    p.velocity = CVector4(0, vy, 0, 1);
    // This start colour is the one a restarted particle gets, as the restart check below expects.
    p.color = CColor(0.9843f, 1, 0.9412f, 1);
    return p;
}

TEST_F(ParticlesInit, FireColoursFollowTheHeightBeforeTheMove)
{
    Particle_Fire fire(&demo);
    fire.texture = "spark";
    fire.Init();
    // One particle replaces the 50 made at Init, and numParticles is set to match so that the
    // update handles only that one.
    fire.particles.assign(1, Particle_Fire::Particle{});
    fire.numParticles = 1;
    const struct
    {
        float y;
        float r, g, b, a;
        float movedY;
    } table[] = {
        {0.0f, 1.0f, 1.0f, 0.9412f, 2.0f, 0.15f},
        {1.5f, 0.66f, 0.5f, 0.9412f * 0.53f, 1.5f, 1.65f},
        // Exactly 3 still moves; green reaches 0 there.
        {3.0f, 0.32f, 0.0f, 0.9412f * 0.06f, 1.0f, 3.15f},
    };
    // Colours are read from the height before the move: for y of 0, 1.5 and 3, red goes 1, 0.66,
    // 0.32, green 1, 0.5, 0 and alpha 2, 1.5, 1, while the height gains the 0.15 velocity.
    for (const auto& row : table)
    {
        fire.particles[0] = FireParticle(row.y, 0.15f);
        SeedRandom(21);
        fire.UpdateParticles();
        const Particle_Fire::Particle& p = fire.particles[0];
        EXPECT_NEAR(p.color.r, row.r, 1e-5) << row.y;
        EXPECT_NEAR(p.color.g, row.g, 1e-5) << row.y;
        EXPECT_NEAR(p.color.b, row.b, 1e-5) << row.y;
        EXPECT_NEAR(p.color.a, row.a, 1e-5) << row.y;
        EXPECT_FLOAT_EQ(p.position.y, row.movedY);
        EXPECT_EQ(p.position.x, 0.05f);
        const int32_t next = Rand();
        EXPECT_EQ(next, ValueAfter(21, 0)) << "a move draws nothing";
    }

    // Above 3 it starts again at the base with two draws and the start colour.
    fire.particles[0] = FireParticle(3.01f, 0.15f);
    // An odd colour with alpha 9 shows that the restart rewrites the whole colour, alpha included.
    fire.particles[0].color = CColor(0.3f, 0, 0, 9);
    SeedRandom(21);
    fire.UpdateParticles();
    // Replays the restart's two draws from the same seed: x first, then the upward speed.
    SeedRandom(21);
    const float x = RandomRange(-0.2f, 0.2f, 0);
    const float vy = RandomRange(0.1f, 0.2f, 0);
    const Particle_Fire::Particle& p = fire.particles[0];
    EXPECT_EQ(p.position.x, x);
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_EQ(p.position.w, 1.0f);
    EXPECT_EQ(p.velocity.y, vy);
    EXPECT_EQ(p.color, CColor(0.9843f, 1, 0.9412f));
    EXPECT_EQ(p.color.a, 1.0f);
}

TEST_F(ParticlesInit, FireParticlesRiseUntilTheyStartAgain)
{
    Particle_Fire fire(&demo);
    fire.texture = "spark";
    SeedRandom(1);
    fire.Init();
    std::vector<float> speeds;
    for (const Particle_Fire::Particle& p : fire.particles)
    {
        // Init places x within ±0.2 and the upward speed within 0.1 to 0.2, the same ranges the
        // restart uses.
        EXPECT_TRUE(p.position.x >= -0.2f && p.position.x <= 0.2f);
        EXPECT_TRUE(p.velocity.y >= 0.1f && p.velocity.y <= 0.2f);
        speeds.push_back(p.velocity.y);
    }
    // 10 steps: every particle has risen by 10 of its own moves (none passes 3 yet).
    for (int step = 0; step < 10; ++step)
        fire.UpdateParticles();
    // Ten moves of at most 0.2 reach 2 at most, so each height is a straight multiple of its own
    // speed.
    for (std::size_t i = 0; i < fire.particles.size(); ++i)
        EXPECT_NEAR(fire.particles[i].position.y, 10 * speeds[i], 1e-5) << i;
    // A particle passes 3 within 31 moves (at most 3.2) and starts again at
    // the step after; every one has started again within 40 steps.
    std::vector<bool> restarted(fire.particles.size(), false);
    // Steps 11 to 40: the slowest particle, at 0.1 a move, passes 3 on its 31st move and restarts
    // on the next step, still within the 40.
    for (int step = 0; step < 30; ++step)
    {
        std::vector<float> heights;
        for (const Particle_Fire::Particle& p : fire.particles)
            heights.push_back(p.position.y);
        fire.UpdateParticles();
        for (std::size_t i = 0; i < fire.particles.size(); ++i)
        {
            EXPECT_LE(fire.particles[i].position.y, 3.2001f) << i;
            // A drop in height is taken as a restart, which must come from above 3 and land
            // exactly at 0.
            if (fire.particles[i].position.y < heights[i])
            {
                EXPECT_GT(heights[i], 3.0f) << i;
                EXPECT_EQ(fire.particles[i].position.y, 0.0f) << i;
                restarted[i] = true;
            }
        }
    }
    for (std::size_t i = 0; i < restarted.size(); ++i)
        EXPECT_TRUE(restarted[i]) << i;
}

TEST(LinearPathExtent, TruncatedDistanceTowardIncreasingCoordinates)
{
    const struct
    {
        float begin, end, extent;
    } table[] = {
        {0, 10, 10},       {0, -10, 10},  {0, 0.9f, 0}, {0, -2.7f, 2}, {0, 2.7f, 2}, {-40, 40, 80},
        {5, 5, 0},         {1e30f, -1e30f, 2147483648.0f}, {-1e30f, 1e30f, 2147483648.0f},
        {kInf, 0, 2147483648.0f}, {kNaN, 0, 0}, {kInf, kInf, 0},
    };
    // The extent is the absolute distance truncated toward zero, as 2.7 giving 2 in both
    // directions shows; distances past 2^31 and infinities stop at 2147483648, and NaN, including
    // infinity minus infinity, gives 0.
    for (const auto& row : table)
        EXPECT_EQ(LinearPathExtent(row.begin, row.end), row.extent) << row.begin << " .. " << row.end;
}

} // namespace
