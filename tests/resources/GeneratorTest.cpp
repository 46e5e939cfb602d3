/*
 * Tests for the texture generators, each of which writes a width × height × channels picture into
 * a byte buffer the caller owns and redraws it on each Generate call. The tests check three kinds
 * of thing: that writes stay inside the buffer, how many values each generator takes from the
 * shared SeedRandom/Rand sequence, and exact values from Mandelbrot, Perlin, Clouds and Fire.
 * Clouds and Fire draw from that sequence in their constructors, and Clouds reseeds it itself, so
 * each test seeds at a point chosen to match those draws. Several tests pin whole pictures or maps
 * by FNV-1a hash, so any change to a generator's arithmetic shows up as a hash mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "resources/GeneratedTexture.h"
#include "resources/TextureGenerator.h"
#include "runtime/Random.h"

namespace {

// Maps 0–4 to a generator and any other number to fire, in the same order GeneratorType returns
// for the keywords below, so a loop over 0..5 covers each kind once.
std::unique_ptr<CTextureGenerator> Make(int type, uint8_t* buffer, uint32_t w, uint32_t h, uint32_t channels)
{
    switch (type)
    {
    case 0:
        return std::make_unique<CWhiteNoiseGenerator>(buffer, w, h, channels);
    case 1:
        return std::make_unique<CMandelbrotGenerator>(buffer, w, h, channels);
    case 2:
        return std::make_unique<CCausticsGenerator>(buffer, w, h, channels);
    case 3:
        return std::make_unique<CPerlinNoiseGenerator>(buffer, w, h, channels);
    case 4:
        return std::make_unique<CCloudsGenerator>(buffer, w, h, channels);
    default:
        return std::make_unique<CFireGenerator>(buffer, w, h, channels);
    }
}

// A texture's buffer with a guard band behind it.
struct Guarded
{
    // Bytes kept past the picture. A write beyond w*h*c changes one of them unless it happens to
    // store 0xAB.
    static constexpr std::size_t kGuard = 64;
    // The size is computed in size_t so the product cannot wrap in 32 bits. The picture area
    // starts out as 0xAB too, not zeros.
    Guarded(uint32_t w, uint32_t h, uint32_t c) : size(std::size_t(w) * h * c), bytes(size + kGuard, 0xAB) {}
    bool GuardIntact() const
    {
        // Checks only the band from size to the end; the picture bytes themselves may hold
        // anything.
        for (std::size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != 0xAB)
                return false;
        return true;
    }
    std::size_t size;
    std::vector<uint8_t> bytes;
};

// Draws n values and returns the generator state's next value.
int32_t NextAfter(uint32_t seed, int n)
{
    // Reseeding throws away any state the generators left behind. Comparing a later Rand() with
    // NextAfter(seed, n) shows that exactly n draws were taken since seeding; NextAfter(77, 24) is
    // the 25th value after seeding 77.
    SeedRandom(seed);
    for (int i = 0; i < n; ++i)
        Rand();
    return Rand();
}

TEST(Generators, NeverWriteOutsideTheBufferWhateverTheSizeAndChannels)
{
    // Includes odd widths, a single pixel, a 300×2 strip, and one, two, three and four channels,
    // so each generator meets edges and every channel layout.
    const uint32_t sizes[][3] = {{256, 256, 3}, {7, 5, 3}, {7, 5, 4}, {1, 1, 3}, {300, 2, 4}, {3, 3, 1}, {2, 9, 2}};
    for (int type = 0; type < 6; ++type)
        for (const auto& s : sizes)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " " << s[0] << "x" << s[1] << "x" << s[2]);
            Guarded buffer(s[0], s[1], s[2]);
            auto generator = Make(type, buffer.bytes.data(), s[0], s[1], s[2]);
            // Three calls at intervals 0, 40 and 80, so state carried from one call to the next is
            // also kept inside the buffer.
            for (int i = 0; i < 3; ++i)
                generator->Generate(i * 40);
            EXPECT_TRUE(buffer.GuardIntact());
            // With four channels every generator except fire must set each pixel's fourth byte to
            // 255. Fire is left out because its colour table has alpha below 255 near the top.
            if (s[2] == 4 && type != 5)
            {
                // Starting at 3 and stepping 4 visits exactly the alpha byte of each pixel.
                for (std::size_t k = 3; k < buffer.size; k += 4)
                    ASSERT_EQ(buffer.bytes[k], 255) << "grey pictures are opaque";
            }
        }
}

TEST(Generators, WhiteNoiseAndCausticsFollowTheSharedSequence)
{
    for (int type : {0, 2})
    {
        SCOPED_TRACE(type);
        // 6 × 4 gives 24 pixels, so 24 draws are expected.
        std::vector<uint8_t> buffer(6 * 4 * 3);
        auto generator = Make(type, buffer.data(), 6, 4, 3);
        // Seeding after construction makes the draws inside Generate the first after seeding 77.
        SeedRandom(77);
        generator->Generate(0);
        SeedRandom(77);
        for (std::size_t k = 0; k < 24; ++k)
        {
            const int32_t r = Rand();
            // Pixel k takes the k-th draw and repeats it in all three channels. White noise keeps
            // r % 255, giving 0..254, while caustics keeps the low byte, giving 0..255.
            const uint8_t expected = static_cast<uint8_t>(type == 0 ? r % 255 : r & 0xFF);
            EXPECT_EQ(buffer[k * 3], expected);
            EXPECT_EQ(buffer[k * 3 + 1], expected);
            EXPECT_EQ(buffer[k * 3 + 2], expected);
        }
        // One draw a pixel and no more.
        SeedRandom(77);
        generator->Generate(0);
        const int32_t drawn = Rand();
        // Pins the draw count at 24: one draw more or fewer would make this the wrong value of the
        // sequence.
        EXPECT_EQ(drawn, NextAfter(77, 24));
    }
}

TEST(Generators, WhiteNoiseNeverGives255AndCausticsDoes)
{
    std::vector<uint8_t> white(256 * 256 * 3), caustics(256 * 256 * 3);
    CWhiteNoiseGenerator w(white.data(), 256, 256, 3);
    CCausticsGenerator c(caustics.data(), 256, 256, 3);
    // Both generators share one seeded sequence, so caustics continues from where white noise
    // stopped; only value ranges are checked, not exact bytes.
    SeedRandom(1);
    w.Generate(0);
    c.Generate(0);
    EXPECT_EQ(std::count(white.begin(), white.end(), 255), 0);
    EXPECT_GT(std::count(caustics.begin(), caustics.end(), 255), 0);
    // 254 does appear, so the % 255 range reaches its top and only 255 is missing.
    EXPECT_GT(std::count(white.begin(), white.end(), 254), 0);
}

TEST(Generators, MandelbrotWindowDriftsAndShrinks)
{
    std::vector<uint8_t> buffer(16 * 16 * 3);
    CMandelbrotGenerator m(buffer.data(), 16, 16, 3);
    m.Generate(0);
    // The window fields after one call from the starting state are pinned. The width becomes
    // -0.00049 - (-0.49) = 0.48951.
    EXPECT_NEAR(m.x0, -0.49f, 1e-6f);
    EXPECT_NEAR(m.y0, -0.99f, 1e-6f);
    EXPECT_NEAR(m.x1, -0.00049f, 1e-6f);
    EXPECT_NEAR(m.y1, -0.50049f, 1e-6f);
    for (uint8_t v : buffer)
        EXPECT_TRUE(v == 0 || v >= 193) << int(v);
    // The width falls to zero by the 49th call; later calls go on without harm.
    for (int i = 1; i < 60; ++i)
        m.Generate(0);
    // After 60 calls the window is reversed (x1 < x0). The test asks only that Generate keeps
    // running, not for any particular picture.
    EXPECT_LT(m.x1 - m.x0, 0.0f);
}

TEST(Generators, MandelbrotBoundedPointsAreBlackAndFirstStepEscapes255)
{
    std::vector<uint8_t> buffer(2 * 2 * 3);
    CMandelbrotGenerator m(buffer.data(), 2, 2, 3);
    // A window of no width: every pixel is the corner after the drift.
    m.x0 = m.x1 = -0.01f;
    m.y0 = m.y1 = -0.01f;
    m.Generate(0);
    // A point that stays bounded paints all 12 bytes black.
    EXPECT_EQ(buffer, std::vector<uint8_t>(12, 0));
    // Moving the whole window far outside the set makes every pixel escape at the first step,
    // which gives the brightest value.
    m.x0 = m.x1 = 2.99f;
    m.Generate(0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(12, 255));
}

TEST(Generators, PerlinNoiseValues)
{
    // Hash and Noise are called directly with no generator state, and their values are pinned to
    // within float rounding.
    EXPECT_NEAR(CPerlinNoiseGenerator::Hash(0), 0.6408955f, 1e-6f);
    EXPECT_NEAR(CPerlinNoiseGenerator::Hash(1), 0.6131865f, 1e-6f);
    std::vector<uint8_t> buffer(512 * 512 * 3);
    CPerlinNoiseGenerator p(buffer.data(), 512, 512, 3);
    EXPECT_EQ(int(p.Noise(64, 64)), 144);
    EXPECT_EQ(int(p.Noise(100, 37)), 91);

    SeedRandom(5);
    // Perlin noise takes nothing from the shared sequence; the check below proves that the next
    // draw is still the first after seeding 5.
    p.Generate(0);
    const int32_t drawn = Rand();
    EXPECT_EQ(drawn, NextAfter(5, 0)) << "no draws";
    // x is the outer index: pixel x * sizeY + y.
    EXPECT_EQ(buffer[(64 * 512 + 64) * 3], 144);
    // The same values Noise returned directly, found at the pixels whose x and y were passed to
    // Noise.
    EXPECT_EQ(buffer[(100 * 512 + 37) * 3], 91);
    // No byte in the picture exceeds 251, so the noise never reaches full white.
    EXPECT_LE(*std::max_element(buffer.begin(), buffer.end()), 251);
    const std::vector<uint8_t> first = buffer;
    // A second call with a different interval rewrites identical bytes: the picture depends on
    // neither the interval nor the call count.
    p.Generate(40);
    EXPECT_EQ(buffer, first);
}

TEST(Generators, CloudsReseedAndRepeatThemselves)
{
    SeedRandom(999);
    std::vector<uint8_t> a(256 * 256 * 3), b(256 * 256 * 3);
    CCloudsGenerator first(a.data(), 256, 256, 3);
    // The constructor seeds with 19 itself and then draws 4096 values, whatever seed was set
    // before, so the next value is the 4097th after seeding 19.
    const int32_t drawn = Rand();
    EXPECT_EQ(drawn, NextAfter(19, 4096));
    // Moves the shared sequence on, so if the second generator did not reseed it would start from
    // a different state; equal pictures below prove that it does reseed.
    Rand();
    CCloudsGenerator second(b.data(), 256, 256, 3);
    for (int i = 0; i < 3; ++i)
    {
        first.Generate(0);
        second.Generate(0);
    }
    EXPECT_EQ(a, b);
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 200);
    // The picture is not all zeros; together with the bright maximum this rules out a blank
    // result.
    EXPECT_NE(std::count(a.begin(), a.end(), 0), long(a.size()));
}

TEST(Generators, CloudsTileLargerTextures)
{
    std::vector<uint8_t> small(256 * 256 * 3), large(512 * 300 * 3);
    CCloudsGenerator a(small.data(), 256, 256, 3);
    CCloudsGenerator b(large.data(), 512, 300, 3);
    a.Generate(0);
    b.Generate(0);
    // For every pixel, (x, y) in the 512 × 300 picture equals (x % 256, y % 256) in the 256 × 256
    // one. For example (511, 299) matches (255, 43). Both buffers are indexed row by row, y outer.
    for (uint32_t y : {0u, 100u, 255u, 256u, 299u})
        for (uint32_t x : {0u, 17u, 255u, 256u, 511u})
            EXPECT_EQ(large[(std::size_t(y) * 512 + x) * 3], small[(std::size_t(y % 256) * 256 + x % 256) * 3]);
}

TEST(Generators, CloudsCoverAndFlatMaps)
{
    CBuffer2D map(8, 1);
    map.data = {0, 128, 129, 130, 131, 132, 136, 255};
    // Cover works in place on each cell. Cells up to 128 become 0, and larger cells climb quickly
    // towards 254; 255 also ends at 254.
    CCloudsGenerator::Cover(map);
    EXPECT_EQ(map.data, (std::vector<uint32_t>{0, 0, 127, 191, 223, 239, 254, 254}));

    CBuffer2D flat(4, 4);
    std::fill(flat.data.begin(), flat.data.end(), 300u);
    // A map whose cells are all equal normalises to all zeros.
    CCloudsGenerator::Normalise(flat);
    EXPECT_EQ(flat.data, std::vector<uint32_t>(16, 0u));

    // After 1023 calls every source map holds one value: the picture is flat and defined.
    std::vector<uint8_t> buffer(256 * 256 * 3, 0xAB);
    CCloudsGenerator clouds(buffer.data(), 256, 256, 3);
    // Filling every source with one value puts the generator into the state the comment above
    // describes for after 1023 calls, without running those calls.
    for (CBuffer2D& source : clouds.sources)
        std::fill(source.data.begin(), source.data.end(), 7u);
    clouds.Generate(0);
    // Every byte, in every channel, equals the first byte.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), buffer[0]), long(buffer.size()));
}

// Several maps smoothed together give the cells of single passes over each:
// shapes from the smallest the passes change to the generator's own, pass
// counts that differ between maps (none included), and cells at and beyond
// the largest the narrow arithmetic takes.
TEST(Generators, CloudsSmoothManyMatchesSinglePasses)
{
    // One map is made for each entry in passes, and each map is smoothed that many times.
    struct Case
    {
        uint32_t w, h, range;
        std::vector<uint32_t> passes;
    };
    const Case cases[] = {
        {256, 256, 254, {20, 10, 5, 1}},
        {256, 256, 254, {1}},
        {3, 3, 254, {2, 7}},
        {4, 3, 4095, {9, 0, 3}},
        {3, 17, 1000, {5, 5}},
        {19, 4, 4095, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {33, 29, 255, {17, 0}},
        {64, 64, 4096, {3, 2}},
        {31, 7, 4000000000u, {4}},
        {2, 9, 255, {3, 1}},
    };
    // A local linear congruential sequence, carried across cases, so the maps are fixed but differ
    // from case to case and the shared Rand state is left alone.
    uint32_t state = 11;
    for (const Case& c : cases)
    {
        std::vector<CBuffer2D> together;
        std::vector<CBuffer2D> single;
        for (std::size_t i = 0; i < c.passes.size(); ++i)
        {
            CBuffer2D map(c.w, c.h);
            for (uint32_t& cell : map.data)
            {
                state = state * 1664525u + 1013904223u;
                // Dropping the low four bits avoids this generator's short-period low bits. The
                // modulus keeps cells in 0..range, and range + 1 still fits in 32 bits even for
                // 4000000000.
                cell = (state >> 4) % (c.range + 1);
            }
            together.push_back(map);
            single.push_back(map);
        }
        // The reference result: each map smoothed alone with Smooth, the given number of times. A
        // count of 0 leaves the map as it was.
        for (std::size_t i = 0; i < c.passes.size(); ++i)
            for (uint32_t pass = 0; pass < c.passes[i]; ++pass)
                CCloudsGenerator::Smooth(single[i]);
        // The narrowest vectors, and the widest this processor runs.
        for (uint32_t lanes : {8u, 0u})
        {
            // SmoothMany works in place, so each lane count gets its own fresh copies.
            std::vector<CBuffer2D> copies = together;
            std::vector<CBuffer2D*> maps;
            for (CBuffer2D& map : copies)
                maps.push_back(&map);
            // The pass counts are a parallel array: entry i is the number of passes for maps[i].
            CCloudsGenerator::SmoothMany(maps.data(), c.passes.data(), maps.size(), lanes);
            for (std::size_t i = 0; i < c.passes.size(); ++i)
                EXPECT_EQ(copies[i].data, single[i].data)
                    << c.w << " x " << c.h << ", map " << i << ", lanes " << lanes;
        }
    }
}

TEST(Generators, FireColourTable)
{
    const auto& table = CFireGenerator::ColourTable();
    const uint8_t anchors[][5] = {{0, 250, 255, 240, 255},  {32, 247, 254, 193, 255}, {64, 240, 245, 65, 255},
                                  {96, 230, 209, 17, 255},  {128, 208, 148, 18, 255}, {160, 196, 111, 18, 255},
                                  {192, 188, 70, 15, 255},  {224, 128, 19, 7, 255},   {240, 93, 4, 3, 178},
                                  {254, 78, 0, 0, 0}};
    // Each anchor is a table index followed by its expected RGBA bytes.
    for (const auto& a : anchors)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(table[a[0]][c], a[c + 1]) << int(a[0]) << " channel " << c;
    // Alpha stays 255 through index 234, then falls as 255 * (254 - i) / 20 in integer arithmetic.
    // Index 240 gives 255 * 14 / 20 = 178, and 254 gives 0.
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(table[i][3], i <= 234 ? 255 : 255 * (254 - i) / 20) << i;
    // 255 * 19 / 20 = 242.25, truncated to 242.
    EXPECT_EQ(table[235][3], 242);
    // 255 * 1 / 20 = 12.75, truncated to 12.
    EXPECT_EQ(table[253][3], 12);
}

TEST(Generators, FireHeatPicksTheTableEntry)
{
    const auto& table = CFireGenerator::ColourTable();
    for (int16_t heat : {int16_t(254), int16_t(300), int16_t(0), int16_t(-5)})
    {
        std::vector<uint8_t> buffer(5 * 5 * 4);
        CFireGenerator fire(buffer.data(), 5, 5, 4);
        // With every cell at the same heat, any rising or blurring leaves all cells equal, so each
        // pixel shows one table entry.
        std::fill(fire.current.begin(), fire.current.end(), heat);
        fire.Generate(0);
        // Heat of 254 or more picks entry 0, and heat of 0 or below picks entry 254; out-of-range
        // heats such as 300 and -5 are clamped rather than read past the table.
        const auto& entry = table[heat >= 254 ? 0 : 254];
        for (std::size_t k = 0; k < 25; ++k)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(buffer[k * 4 + c], entry[c]) << heat << " pixel " << k;
    }
    // In a 3-byte buffer the colour stays and alpha goes.
    std::vector<uint8_t> rgb(4 * 4 * 3);
    CFireGenerator fire(rgb.data(), 4, 4, 3);
    std::fill(fire.current.begin(), fire.current.end(), int16_t(400));
    fire.Generate(0);
    // Heat 400 picks entry 0, whose RGB is (250, 255, 240); only those three bytes are written per
    // pixel.
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<uint8_t>{250, 255, 240}));
}

TEST(Generators, FireRisesAndCoolsThreeARow)
{
    SeedRandom(3);
    std::vector<uint8_t> buffer(3 * 80 * 4);
    CFireGenerator fire(buffer.data(), 3, 80, 4);
    // The constructor took one draw for each of the 3 columns, so the next value is the 4th after
    // seeding 3.
    const int32_t drawn = Rand();
    EXPECT_EQ(drawn, NextAfter(3, 3)) << "one draw a column";
    for (uint32_t x = 0; x < 3; ++x)
    {
        // The bottom row starts between 205 and 254.
        EXPECT_GE(fire.current[x], 205);
        EXPECT_LE(fire.current[x], 254);
    }
    // Column 0 is never blurred: the heat climbs one row a call.
    fire.current[0] = 219;
    for (int i = 0; i < 73; ++i)
        fire.Generate(i);
    // 219 cools by 3 a row, and 73 rows up it reaches 219 - 3 * 73 = 0. Row 73, column 0, sits at
    // index 73 * width = 73 * 3.
    EXPECT_EQ(fire.current[73 * 3], 0);
    for (uint32_t x = 0; x < 3; ++x)
    {
        // After the calls the bottom row lies between 170 and 219.
        EXPECT_GE(fire.current[x], 170);
        EXPECT_LE(fire.current[x], 219);
    }
}

TEST(GeneratorTypes, KeywordsIgnoreCase)
{
    EXPECT_EQ(GeneratorType("WhiteNoise"), 0);
    EXPECT_EQ(GeneratorType("fractal_mandelbrot"), 1);
    EXPECT_EQ(GeneratorType("CAUSTICS"), 2);
    EXPECT_EQ(GeneratorType("perlinnoise"), 3);
    EXPECT_EQ(GeneratorType("Clouds"), 4);
    EXPECT_EQ(GeneratorType("FIRE"), 5);
    // Unknown and empty keywords give -1.
    EXPECT_EQ(GeneratorType("Plasma"), -1);
    EXPECT_EQ(GeneratorType(""), -1);
}

} // namespace

namespace
{

// 64-bit FNV-1a, with the standard offset basis and prime, over raw bytes.
uint64_t Fnv1a(const void* data, std::size_t size)
{
    uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
    {
        hash ^= static_cast<const uint8_t*>(data)[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

// The pictures of the Clouds generator, byte for byte, for the seed it sets
// itself: successive intervals, other sizes and channel counts.
TEST(Generators, CloudsBytesArePinned)
{
    struct Case
    {
        uint32_t w, h, channels;
        uint64_t hashes[4];
    };
    // Four hashes per case, one after each successive Generate call on the same generator.
    const Case cases[] = {
        {256, 256, 4,
         {8022549582352676882ull, 8023659688655935377ull,
          14991474627188439315ull, 3449856278389055430ull}},
        {256, 256, 3,
         {17342209761084850572ull, 17206289290444052421ull,
          10355473053474196263ull, 16234383523570631098ull}},
        {300, 130, 3,
         {4415083018334285318ull, 14723306699035139621ull,
          1680265298073707269ull, 11807796418842956950ull}},
        {64, 32, 1,
         {18250710216730374441ull, 8724263426312867000ull,
          6441930283532391968ull, 11097826890196128180ull}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> buffer(std::size_t(c.w) * c.h * c.channels);
        // No SeedRandom here: the constructor seeds the sequence itself, so the hashes are the
        // same whatever ran before.
        CCloudsGenerator clouds(buffer.data(), c.w, c.h, c.channels);
        for (int interval = 0; interval < 4; ++interval)
        {
            clouds.Generate(0);
            EXPECT_EQ(Fnv1a(buffer.data(), buffer.size()), c.hashes[interval])
                << c.w << " x " << c.h << " x " << c.channels << ", interval " << interval;
        }
    }
}

// Much later pictures: the sources move one cell a call and, after 1023
// calls, hold one value each.
TEST(Generators, CloudsLaterBytesArePinned)
{
    struct Case
    {
        uint32_t w, h, channels;
        int interval;
        uint64_t hash;
    };
    const Case cases[] = {
        {256, 256, 3, 37, 13107895838578080027ull},  {256, 256, 3, 200, 5790015186166124526ull},
        {256, 256, 3, 1024, 1564109159446676355ull}, {256, 256, 4, 200, 3171719937770831678ull},
        {3, 3, 2, 37, 13178658443535678625ull},      {3, 3, 2, 200, 13117367267344795041ull},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> buffer(std::size_t(c.w) * c.h * c.channels);
        CCloudsGenerator clouds(buffer.data(), c.w, c.h, c.channels);
        // Each call is one interval, so the picture hashed is the one after c.interval calls.
        for (int interval = 1; interval <= c.interval; ++interval)
            clouds.Generate(0);
        EXPECT_EQ(Fnv1a(buffer.data(), buffer.size()), c.hash)
            << c.w << " x " << c.h << " x " << c.channels << ", interval " << c.interval;
    }
}

// Source cells beyond what the generator draws itself: past the 16-bit
// sums, and sums too wide for one table from S to the picture.
TEST(Generators, CloudsOfLargeSourceCellsArePinned)
{
    struct Case
    {
        uint32_t range;
        uint64_t hashes[3];
    };
    const Case cases[] = {
        {1000, {10054381927718603559ull, 10125210293572610004ull, 12077291144161632006ull}},
        {70000, {10359700158199766272ull, 14045098404418367796ull, 3459488786200893146ull}},
        {3000000, {9485303413033353812ull, 3564106197189219207ull, 12281316577063068570ull}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> buffer(256 * 256 * 3);
        CCloudsGenerator clouds(buffer.data(), 256, 256, 3);
        // Every source cell is replaced with values drawn below range. 70000 exceeds 16 bits, and
        // 3000000 is far beyond the values the generator draws itself.
        uint32_t state = 5;
        for (CBuffer2D& source : clouds.sources)
            for (uint32_t& cell : source.data)
            {
                state = state * 1664525u + 1013904223u;
                cell = (state >> 8) % c.range;
            }
        for (int interval = 0; interval < 3; ++interval)
        {
            clouds.Generate(0);
            EXPECT_EQ(Fnv1a(buffer.data(), buffer.size()), c.hashes[interval])
                << "cells below " << c.range << ", interval " << interval;
        }
    }
}

// The smoothing pass in place, on maps of every shape it meets and some it
// does not: edges, tiny and odd sizes, large cell values.
TEST(Generators, CloudsSmoothingIsPinned)
{
    struct Case
    {
        uint32_t w, h, passes, range;
        uint64_t hash;
    };
    // Each case gives a shape, a pass count, a cell range and the hash of the smoothed cells.
    const Case cases[] = {
        {256, 256, 20, 255, 17727979421278609164ull},
        {32, 32, 1, 255, 13841823480201725272ull},
        {3, 3, 2, 1000, 15203226422701607084ull},
        {5, 4, 3, 255, 2789961204016586099ull},
        {2, 9, 1, 255, 14583600654831381433ull},
        {9, 2, 1, 255, 3070677989496614087ull},
        {17, 11, 5, 4000000000u, 9099413093304976582ull},
        {1, 1, 1, 255, 12951880672309985151ull},
    };
    uint32_t state = 7;
    for (const Case& c : cases)
    {
        CBuffer2D map(c.w, c.h);
        for (uint32_t& cell : map.data)
        {
            state = state * 1664525u + 1013904223u;
            // Ranges above 255 take state % range, giving cells below range. Smaller ranges take
            // (state >> 8) % (range + 1), giving 0..range.
            cell = c.range > 255 ? state % c.range : (state >> 8) % (c.range + 1);
        }
        for (uint32_t pass = 0; pass < c.passes; ++pass)
            CCloudsGenerator::Smooth(map);
        // The hash covers the cells' in-memory bytes, four for each uint32_t cell.
        EXPECT_EQ(Fnv1a(map.data.data(), map.data.size() * sizeof(uint32_t)), c.hash) << c.w << " x " << c.h;
    }
}
