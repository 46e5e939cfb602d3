#include "resources/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/Random.h"

CTextureGenerator::CTextureGenerator(uint8_t* buffer_, uint32_t sizeX_, uint32_t sizeY_, uint32_t channels_)
    : buffer(buffer_), sizeX(sizeX_), sizeY(sizeY_), channels(channels_)
{
}

bool CTextureGenerator::Start()
{
    return true;
}

bool CTextureGenerator::Stop()
{
    return true;
}

void CTextureGenerator::WritePixel(std::size_t k, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!buffer)
        return;
    const uint8_t values[4] = {r, g, b, a};
    uint8_t* pixel = buffer + k * channels;
    for (uint32_t c = 0; c < channels; ++c)
        pixel[c] = c < 4 ? values[c] : 0;
}

bool CWhiteNoiseGenerator::Generate(int32_t)
{
    const std::size_t count = PixelCount();
    for (std::size_t k = 0; k < count; ++k)
        WriteGrey(k, static_cast<uint8_t>(Rand() % 255));
    return true;
}

bool CCausticsGenerator::Generate(int32_t)
{
    const std::size_t count = PixelCount();
    for (std::size_t k = 0; k < count; ++k)
        WriteGrey(k, static_cast<uint8_t>(Rand() & 0xFF));
    return true;
}

CMandelbrotGenerator::CMandelbrotGenerator(uint8_t* buffer_, uint32_t sizeX_, uint32_t sizeY_, uint32_t channels_)
    : CTextureGenerator(buffer_, sizeX_, sizeY_, channels_)
{
}

bool CMandelbrotGenerator::Generate(int32_t)
{
    const float k = 0.99900097f;
    x0 += 0.01f;
    y0 += 0.01f;
    x1 = x0 + (x1 - x0) * k;
    y1 = y0 + (y1 - y0) * k;

    // A side of one texel has no step between columns or rows.
    const float stepX = sizeX > 1 ? (x1 - x0) / float(sizeX - 1) : 0.0f;
    const float stepY = sizeY > 1 ? (y1 - y0) / float(sizeY - 1) : 0.0f;
    std::size_t pixel = 0;
    for (uint32_t x = 0; x < sizeX; ++x)
        for (uint32_t y = 0; y < sizeY; ++y)
        {
            const float cr = x0 + stepX * float(x);
            const float ci = y0 + stepY * float(y);
            float zr = 0.0f;
            float zi = 0.0f;
            int n = 0;
            for (;;)
            {
                const float r = zr * zr - zi * zi + cr;
                zi = 2.0f * zr * zi + ci;
                zr = r;
                ++n;
                if (n >= 64 || zr * zr + zi * zi >= 4.0f)
                    break;
            }
            WriteGrey(pixel++, n >= 64 ? 0 : static_cast<uint8_t>(256 - n));
        }
    return true;
}

float CPerlinNoiseGenerator::Hash(int32_t value)
{
    uint32_t n = static_cast<uint32_t>(value);
    n = n ^ (n << 13);
    const uint32_t m = ((n * n * 15731u + 789221u) * n - 771171059u) & 0x7FFFFFFFu;
    return float(m) * (1.0f / 2147483648.0f);
}

float CPerlinNoiseGenerator::Interpolate(float a, float b, float t)
{
    return a + (b - a) * t * t * (3.0f - 2.0f * t);
}

float CPerlinNoiseGenerator::Noise(uint32_t x, uint32_t y) const
{
    const int32_t seed = 3579;
    float sum = 0.0f;
    for (uint32_t o = 0; o < octaves && o < 8; ++o)
    {
        const uint32_t p = 128u >> o;
        const int32_t w = static_cast<int32_t>(sizeX / p);
        const int32_t xi = static_cast<int32_t>(x / p);
        const int32_t yi = static_cast<int32_t>(y / p);
        const float fx = float(x) / float(p) - float(xi);
        const float fy = float(y) / float(p) - float(yi);
        const int32_t i = static_cast<int32_t>(static_cast<uint32_t>(yi) * uint32_t(w) + uint32_t(xi));
        const float low = Interpolate(Hash(i + seed), Hash(i + seed + 1), fx);
        const float high = Interpolate(Hash(i + w + seed), Hash(i + w + seed + 1), fx);
        sum += Interpolate(low, high, fy) * float(p);
    }
    return sum;
}

bool CPerlinNoiseGenerator::Generate(int32_t)
{
    std::size_t pixel = 0;
    for (uint32_t x = 0; x < sizeX; ++x)
        for (uint32_t y = 0; y < sizeY; ++y)
            WriteGrey(pixel++, static_cast<uint8_t>(std::clamp(Noise(x, y), 0.0f, 255.0f)));
    return true;
}

namespace {

constexpr uint32_t kCloudSource = 32;

} // namespace

CCloudsGenerator::CCloudsGenerator(uint8_t* buffer_, uint32_t sizeX_, uint32_t sizeY_, uint32_t channels_)
    : CTextureGenerator(buffer_, sizeX_, sizeY_, channels_), sum(kSide, kSide)
{
    SeedRandom(19);
    for (uint32_t i = 0; i < 4; ++i)
    {
        sources.emplace_back(kCloudSource, kCloudSource);
        for (uint32_t& cell : sources.back().data)
            cell = static_cast<uint32_t>(Rand() % 255);
        const uint32_t side = kCloudSource * (8u >> i);
        enlarged.emplace_back(side, side);
        tiled.emplace_back(kSide, kSide);
    }
}

namespace {

using V4 = uint32_t __attribute__((vector_size(16)));

V4 Load(const uint32_t* p)
{
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// For the interior cells of one row, the smoothing sum of everything but the
// left neighbour: four cells at a time, as the row above is final and the
// row itself and the one below are not yet touched. Sums wrap as 32-bit.
void SumAllButLeft(const uint32_t* up, const uint32_t* row, const uint32_t* down, uint32_t* rest, uint32_t w)
{
    uint32_t x = 1;
    for (; x + 4 < w; x += 4)
    {
        const V4 sum = 4 * Load(row + x) + 2 * (Load(row + x + 1) + Load(up + x) + Load(down + x)) +
                       Load(up + x - 1) + Load(up + x + 1) + Load(down + x - 1) + Load(down + x + 1);
        std::memcpy(rest + x, &sum, sizeof sum);
    }
    for (; x + 1 < w; ++x)
        rest[x] = 4 * row[x] + 2 * (row[x + 1] + up[x] + down[x]) + up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1];
}

void CopyEdges(CBuffer2D& map)
{
    const uint32_t w = map.width;
    const uint32_t h = map.height;
    uint32_t* c = map.data.data();
    for (uint32_t x = 0; x < w; ++x)
    {
        c[x] = c[w + x];
        c[std::size_t(h - 1) * w + x] = c[std::size_t(h - 2) * w + x];
    }
    for (uint32_t y = 0; y < h; ++y)
    {
        c[std::size_t(y) * w] = c[std::size_t(y) * w + 1];
        c[std::size_t(y) * w + w - 1] = c[std::size_t(y) * w + w - 2];
    }
}

// One pass in place: a cell sees the row above and its left neighbour already
// smoothed, everything else not yet. What does not depend on the left
// neighbour is summed a row at a time, then the left-to-right chain runs.
void SmoothPass(CBuffer2D& map)
{
    const uint32_t w = map.width;
    const uint32_t h = map.height;
    if (w < 3 || h < 3)
        return;
    std::vector<uint32_t> rest(w);
    for (uint32_t y = 1; y + 1 < h; ++y)
    {
        uint32_t* row = map.data.data() + std::size_t(y) * w;
        SumAllButLeft(row - w, row, row + w, rest.data(), w);
        uint32_t left = row[0];
        for (uint32_t x = 1; x + 1 < w; ++x)
            row[x] = left = (rest[x] + 2 * left) / 16;
    }
    CopyEdges(map);
}

// Cells up to this bound keep every sum of a pass (16 times a cell at most)
// within 16 bits, so the pipeline below runs eight cells to a 16-byte vector.
constexpr uint32_t kNarrowCell = 4095;
static_assert((kNarrowCell & (kNarrowCell + 1)) == 0);

using U16x8 = uint16_t __attribute__((vector_size(16)));

U16x8 Load8(const uint16_t* p)
{
    U16x8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store8(uint16_t* p, U16x8 v)
{
    std::memcpy(p, &v, sizeof v);
}

// All passes over all maps at once as a wavefront. Pass k+1 smooths row y
// two steps after pass k has: by then pass k has finished rows y and y+1,
// and no longer reads row y-1. Each pass is a lane; a map's passes are
// consecutive lanes after a lane that carries the map itself, so a lane
// reads the rows of the pass before it one lane lower. Every step then
// runs one left-to-right chain per lane, all lanes side by side.
//
// A step's row holds, for each cell x, one value per lane. Lane j of a map
// at step t holds its pass's row t - 2j with that pass's edges; its row 0
// and row h-1 are the copies the pass leaves, and a lane outside its rows
// holds values nothing valid reads. Four steps are kept: a pass reads its
// own row above (step t-1) and the previous pass's rows y+1, y and the
// edges of y-1 (steps t-1, t-2, t-3), whose edge cells it still sees.
class CPassPipeline
{
public:
    CPassPipeline(CBuffer2D* const* maps_, const uint32_t* passes_, std::size_t count_)
        : maps(maps_), passes(passes_), count(count_), w(maps_[0]->width), h(maps_[0]->height)
    {
        uint32_t lanes = 0;
        for (std::size_t c = 0; c < count; ++c)
        {
            first.push_back(lanes);
            lanes += 1 + passes[c];
            longest = std::max(longest, passes[c]);
        }
        chunks = (lanes - 1 + 7) / 8;
        stride = 1 + 8 * chunks;
        ring.assign(std::size_t(4) * w * stride, 0);
    }

    void Run()
    {
        const int32_t rows = int32_t(h);
        const int32_t lastCompute = rows - 2 + 2 * (int32_t(longest) - 1);
        const int32_t lastStep = rows - 2 + 2 * int32_t(longest);
        for (int32_t t = -2; t <= lastStep; ++t)
        {
            uint16_t* out = Row(t);
            if (t >= 1 && t <= lastCompute)
            {
                Chains(t);
                std::memcpy(out, out + stride, stride * sizeof(uint16_t));
                std::memcpy(out + std::size_t(w - 1) * stride, out + std::size_t(w - 2) * stride,
                            stride * sizeof(uint16_t));
            }
            for (std::size_t c = 0; c < count; ++c)
            {
                const int32_t y = t + 2;
                if (y >= 0 && y < rows)
                    Gather(out + first[c], maps[c]->data.data() + std::size_t(y) * w);
                for (uint32_t j = 0; j < passes[c]; ++j)
                {
                    const uint32_t lane = first[c] + 1 + j;
                    const int32_t start = 2 * int32_t(j);
                    if (t == start)
                        CopyLane(Row(t - 2) + lane - 1, out + lane);
                    else if (t == start + 1)
                        CopyLane(out + lane, Row(t - 1) + lane);
                    else if (t == start + rows - 1)
                        CopyLane(Row(t - 1) + lane, out + lane);
                }
                const int32_t done = t - 2 * int32_t(passes[c]) + 1;
                if (passes[c] > 0 && done >= 0 && done < rows)
                    Scatter(Row(t - 1) + first[c] + passes[c], maps[c]->data.data() + std::size_t(done) * w);
            }
        }
    }

private:
    uint16_t* Row(int32_t t)
    {
        return ring.data() + std::size_t((t + 4) & 3) * w * stride;
    }

    void Gather(uint16_t* lane, const uint32_t* cells) const
    {
        const std::size_t s = stride;
#pragma GCC unroll 8
        for (uint32_t x = 0, n = w; x < n; ++x)
            lane[x * s] = static_cast<uint16_t>(cells[x]);
    }

    void Scatter(const uint16_t* lane, uint32_t* cells) const
    {
        const std::size_t s = stride;
#pragma GCC unroll 8
        for (uint32_t x = 0, n = w; x < n; ++x)
            cells[x] = lane[x * s];
    }

    void CopyLane(const uint16_t* from, uint16_t* to) const
    {
        const std::size_t s = stride;
        for (uint32_t x = 0, n = w; x < n; ++x)
            to[x * s] = from[x * s];
    }

    // Lanes 1 .. lanes-1 of step t, cells 1 .. w-2: sixteen lanes at a time,
    // two chains in flight, and eight for the rest.
    void Chains(int32_t t)
    {
        const std::size_t lanes = stride - 1;
        std::size_t k = 0;
        for (; k + 16 <= lanes; k += 16)
            ChainLanes<2>(Row(t - 1) + k, Row(t - 2) + k, Row(t - 3) + k, Row(t) + k + 1, w, stride);
        for (; k < lanes; k += 8)
            ChainLanes<1>(Row(t - 1) + k, Row(t - 2) + k, Row(t - 3) + k, Row(t) + k + 1, w, stride);
    }

    // `below` lane l holds the pass before lane l+1 at the row under it, `row`
    // at its row and `edges` at the row above, whose edge cells lane l+1 still
    // sees; `below` lane l+1 is lane l+1's own row above.
    template <int N>
    static void ChainLanes(const uint16_t* __restrict below, const uint16_t* __restrict row,
                           const uint16_t* __restrict edges, uint16_t* __restrict out, uint32_t w, std::size_t s)
    {
        const uint16_t* above = below + 1;
        U16x8 c0[N], c1[N], r0[N], v[N];
        for (int n = 0; n < N; ++n)
        {
            c0[n] = Load8(edges + 8 * n) + Load8(below + 8 * n);
            c1[n] = Load8(above + s + 8 * n) + Load8(below + s + 8 * n);
            r0[n] = Load8(row + s + 8 * n);
            v[n] = Load8(row + 8 * n);
        }
        below += 2 * s;
        above += 2 * s;
        row += 2 * s;
        out += s;
        for (uint32_t x = 1; x + 1 < w; ++x)
        {
            // The last cell's right neighbour above is an edge the pass still sees.
            const uint16_t* up = x + 2 < w ? above : edges + (w - 1) * s;
            for (int n = 0; n < N; ++n)
            {
                const U16x8 c2 = Load8(up + 8 * n) + Load8(below + 8 * n);
                const U16x8 r1 = Load8(row + 8 * n);
                const U16x8 rest = ((r0[n] + r0[n] + r1 + c1[n]) << 1) + c0[n] + c2;
                v[n] = (rest + v[n] + v[n]) >> 4;
                Store8(out + 8 * n, v[n]);
                c0[n] = c1[n];
                c1[n] = c2;
                r0[n] = r1;
            }
            below += s;
            above += s;
            row += s;
            out += s;
        }
    }

    CBuffer2D* const* maps;
    const uint32_t* passes;
    std::size_t count;
    uint32_t w;
    uint32_t h;
    std::vector<uint32_t> first;
    uint32_t longest = 0;
    uint32_t chunks = 0;
    std::size_t stride = 0;
    std::vector<uint16_t> ring;
};

} // namespace

void CCloudsGenerator::Smooth(CBuffer2D& map)
{
    SmoothPass(map);
}

void CCloudsGenerator::SmoothMany(CBuffer2D* const* maps, const uint32_t* passes, std::size_t count)
{
    bool narrow = count > 0 && maps[0]->width >= 3 && maps[0]->height >= 3;
    for (std::size_t c = 0; narrow && c < count; ++c)
    {
        // No bit above the bound's in any cell: kNarrowCell is all ones.
        uint32_t bits = 0;
        for (uint32_t cell : maps[c]->data)
            bits |= cell;
        narrow = maps[c]->width == maps[0]->width && maps[c]->height == maps[0]->height && bits <= kNarrowCell;
    }
    if (narrow)
    {
        CPassPipeline(maps, passes, count).Run();
        return;
    }
    for (std::size_t c = 0; c < count; ++c)
        for (uint32_t pass = 0; pass < passes[c]; ++pass)
            Smooth(*maps[c]);
}

void CCloudsGenerator::Normalise(CBuffer2D& map)
{
    uint32_t low = 999999;
    uint32_t high = 0;
    for (uint32_t cell : map.data)
    {
        low = std::min(low, cell);
        high = std::max(high, cell);
    }
    // A flat map has no range to stretch: it becomes all 0.
    if (high <= low)
    {
        std::fill(map.data.begin(), map.data.end(), 0u);
        return;
    }
    const float scale = 255.0f / float(high - low);
    for (uint32_t& cell : map.data)
        cell = static_cast<uint32_t>(float(cell - low) * scale);
}

void CCloudsGenerator::Cover(CBuffer2D& map)
{
    // 255 - 255 * 0.5^d for the depths a normalised map holds, computed once
    // with the same pow; deeper cells, which no picture has, compute theirs.
    static const std::array<uint32_t, 128> table = [] {
        std::array<uint32_t, 128> t{};
        for (uint32_t d = 1; d < t.size(); ++d)
            t[d] = std::min<uint32_t>(static_cast<uint32_t>(255.0 - 255.0 * std::pow(0.5, double(d))), 254u);
        return t;
    }();
    for (uint32_t& cell : map.data)
    {
        const int64_t d = std::max<int64_t>(int64_t(cell) - 128, 0);
        if (d < int64_t(table.size()))
        {
            cell = table[std::size_t(d)];
            continue;
        }
        // The curve approaches 255 without reaching it; at any depth it stops at 254.
        const double value = 255.0 - 255.0 * std::pow(0.5, double(d));
        cell = std::min<uint32_t>(static_cast<uint32_t>(value), 254u);
    }
}

bool CCloudsGenerator::Generate(int32_t)
{
    for (CBuffer2D& source : sources)
        std::copy(source.data.begin() + 1, source.data.end(), source.data.begin());

    static const uint32_t passes[4] = {20, 10, 5, 1};
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Each source cell becomes f x f cells; the enlarged map repeats
        // across the 256 x 256 field.
        const uint32_t f = 8u >> i;
        CBuffer2D& u = enlarged[i];
        for (uint32_t y = 0; y < u.height; ++y)
        {
            const uint32_t* from = sources[i].data.data() + std::size_t(y / f) * kCloudSource;
            uint32_t* to = u.data.data() + std::size_t(y) * u.width;
            for (uint32_t x = 0; x < u.width; x += f)
                std::fill_n(to + x, f, from[x / f]);
        }
        CBuffer2D& t = tiled[i];
        for (uint32_t y = 0; y < kSide; ++y)
        {
            const uint32_t* from = u.data.data() + std::size_t(y % u.height) * u.width;
            uint32_t* to = t.data.data() + std::size_t(y) * kSide;
            for (uint32_t x = 0; x < kSide; x += u.width)
                std::copy_n(from, u.width, to + x);
        }
    }
    CBuffer2D* const maps[4] = {&tiled[0], &tiled[1], &tiled[2], &tiled[3]};
    SmoothMany(maps, passes, 4);
    for (std::size_t k = 0; k < sum.data.size(); ++k)
        sum.data[k] = tiled[0].data[k] + tiled[1].data[k] / 2 + tiled[2].data[k] / 4 + tiled[3].data[k] / 8;
    Normalise(sum);
    Cover(sum);
    Normalise(sum);

    // The 256 x 256 field tiles textures of other sizes.
    if (!buffer)
        return true;
    switch (channels)
    {
    case 1:
        WriteField<1>();
        break;
    case 3:
        WriteField<3>();
        break;
    case 4:
        WriteField<4>();
        break;
    default:
        for (uint32_t y = 0; y < sizeY; ++y)
            for (uint32_t x = 0; x < sizeX; ++x)
                WriteGrey(std::size_t(y) * sizeX + x,
                          static_cast<uint8_t>(sum.data[std::size_t(y % kSide) * kSide + x % kSide] & 0xFF));
    }
    return true;
}

// WriteGrey over the tiled field, for a channel count known here.
template <uint32_t kChannels>
void CCloudsGenerator::WriteField()
{
    uint8_t* to = buffer;
    for (uint32_t y = 0; y < sizeY; ++y)
    {
        const uint32_t* from = sum.data.data() + std::size_t(y % kSide) * kSide;
        for (uint32_t x = 0; x < sizeX; ++x)
        {
            const uint8_t v = static_cast<uint8_t>(from[x % kSide] & 0xFF);
            const uint8_t values[4] = {v, v, v, 255};
            for (uint32_t c = 0; c < kChannels; ++c)
                *to++ = values[c];
        }
    }
}

const std::array<std::array<uint8_t, 4>, 255>& CFireGenerator::ColourTable()
{
    static const std::array<std::array<uint8_t, 4>, 255> table = [] {
        struct Anchor
        {
            int index;
            int r, g, b;
        };
        static const Anchor anchors[] = {{0, 250, 255, 240},  {32, 247, 254, 193}, {64, 240, 245, 65},
                                         {96, 230, 209, 17},  {128, 208, 148, 18}, {160, 196, 111, 18},
                                         {192, 188, 70, 15},  {224, 128, 19, 7},   {240, 93, 4, 3},
                                         {254, 78, 0, 0}};
        std::array<std::array<uint8_t, 4>, 255> t{};
        for (std::size_t a = 0; a + 1 < std::size(anchors); ++a)
        {
            const Anchor& lo = anchors[a];
            const Anchor& hi = anchors[a + 1];
            for (int i = lo.index; i <= hi.index; ++i)
            {
                const int span = hi.index - lo.index;
                const int at = i - lo.index;
                t[i][0] = static_cast<uint8_t>(lo.r + (hi.r - lo.r) * at / span);
                t[i][1] = static_cast<uint8_t>(lo.g + (hi.g - lo.g) * at / span);
                t[i][2] = static_cast<uint8_t>(lo.b + (hi.b - lo.b) * at / span);
            }
        }
        for (int i = 0; i < 255; ++i)
            t[i][3] = static_cast<uint8_t>(i <= 234 ? 255 : 255 * (254 - i) / 20);
        return t;
    }();
    return table;
}

CFireGenerator::CFireGenerator(uint8_t* buffer_, uint32_t sizeX_, uint32_t sizeY_, uint32_t channels_)
    : CTextureGenerator(buffer_, sizeX_, sizeY_, channels_), current(PixelCount(), 0), next(PixelCount(), 0)
{
    ColourTable();
    if (sizeY > 0)
        for (uint32_t x = 0; x < sizeX; ++x)
            current[x] = static_cast<int16_t>(Rand() % 50 + 205);
}

bool CFireGenerator::Generate(int32_t)
{
    const std::size_t w = sizeX;
    const std::size_t h = sizeY;
    if (w == 0 || h == 0)
        return true;

    for (std::size_t k = 0; k < (h - 1) * w; ++k)
        next[k + w] = static_cast<int16_t>(current[k] - 3);
    for (std::size_t x = 0; x < w; ++x)
        next[x] = static_cast<int16_t>(Rand() % 50 + 170);

    for (std::size_t x = 1; x + 1 < w; ++x)
        for (std::size_t y = 1; y + 1 < h; ++y)
        {
            const int32_t around = int32_t(current[(y - 1) * w + x]) + current[(y + 1) * w + x] +
                                   current[y * w + x + 1] + current[y * w + x - 1];
            current[y * w + x] = static_cast<int16_t>(std::trunc(float(around) * 0.25f));
        }

    const auto& table = ColourTable();
    for (std::size_t k = 0; k < w * h; ++k)
    {
        const int i = std::clamp(254 - int(current[k]), 0, 254);
        WritePixel(k, table[i][0], table[i][1], table[i][2], table[i][3]);
    }
    current.swap(next);
    return true;
}

CTextureGenerator* CreateTextureGenerator(int32_t type, uint8_t* buffer, uint32_t sizeX, uint32_t sizeY,
                                          uint32_t channels)
{
    switch (type)
    {
    case 0:
        return new CWhiteNoiseGenerator(buffer, sizeX, sizeY, channels);
    case 1:
        return new CMandelbrotGenerator(buffer, sizeX, sizeY, channels);
    case 2:
        return new CCausticsGenerator(buffer, sizeX, sizeY, channels);
    case 3:
        return new CPerlinNoiseGenerator(buffer, sizeX, sizeY, channels);
    case 4:
        return new CCloudsGenerator(buffer, sizeX, sizeY, channels);
    case 5:
        return new CFireGenerator(buffer, sizeX, sizeY, channels);
    default:
        return nullptr;
    }
}
