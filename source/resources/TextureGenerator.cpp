#include "resources/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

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
constexpr uint32_t kCloudMaps = 4;
constexpr uint32_t kCloudPasses[kCloudMaps] = {20, 10, 5, 1};

// Map i blows each source cell up to f x f cells, f = 8 >> i, and repeats
// across the field: its cell (x, y) is source cell (Spread(i, x), Spread(i, y)).
uint32_t Spread(uint32_t i, uint32_t xy)
{
    const uint32_t shift = 3 - i;
    return (xy & ((kCloudSource << shift) - 1)) >> shift;
}

} // namespace

CCloudsGenerator::CCloudsGenerator(uint8_t* buffer_, uint32_t sizeX_, uint32_t sizeY_, uint32_t channels_)
    : CTextureGenerator(buffer_, sizeX_, sizeY_, channels_), sum(kSide, kSide), field(std::size_t(kSide) * kSide),
      spread(std::size_t(kCloudMaps) * kCloudSource * kSide)
{
    SeedRandom(19);
    for (uint32_t i = 0; i < kCloudMaps; ++i)
    {
        sources.emplace_back(kCloudSource, kCloudSource);
        for (uint32_t& cell : sources.back().data)
            cell = static_cast<uint32_t>(Rand() % 255);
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
// within 16 bits, so the pipeline below runs a 16-bit lane per pass.
constexpr uint32_t kNarrowCell = 4095;
static_assert((kNarrowCell & (kNarrowCell + 1)) == 0);

using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));

// By reference, never by value: a 32-byte vector crosses no function
// boundary compiled without AVX.
template <class V>
[[gnu::always_inline]] inline void LoadTo(V& v, const uint16_t* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void StoreFrom(uint16_t* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

// N vectors of lanes through one step's left-to-right chains, cells x0 ..
// x1-1 of 1 .. w-2; the pointers are to cell 0. `below` lane l holds the
// pass before lane l+1 at the row under it, `row` at its row and `edges` at
// the row above, whose edge cells lane l+1 still sees; `below` lane l+1 is
// lane l+1's own row above. A later block of cells starts from what the one
// before left in `out`. What does not depend on the left neighbour is
// summed first, so each chain's own latency is four operations a cell.
template <class V, int N>
[[gnu::always_inline]] inline void ChainLanes(const uint16_t* __restrict below, const uint16_t* __restrict row,
                                              const uint16_t* __restrict edges, uint16_t* __restrict out, uint32_t w,
                                              std::size_t s, uint32_t x0, uint32_t x1)
{
    constexpr std::size_t kLanes = sizeof(V) / sizeof(uint16_t);
    const uint16_t* above = below + 1;
    const uint16_t* leftAbove = x0 == 1 ? edges : above + (x0 - 1) * s;
    const uint16_t* left = x0 == 1 ? row : out + (x0 - 1) * s;
    V c0[N], c1[N], r0[N], v[N];
#pragma GCC unroll 4
    for (int n = 0; n < N; ++n)
    {
        V a, b;
        LoadTo(a, leftAbove + kLanes * n);
        LoadTo(b, below + (x0 - 1) * s + kLanes * n);
        c0[n] = a + b;
        LoadTo(a, above + x0 * s + kLanes * n);
        LoadTo(b, below + x0 * s + kLanes * n);
        c1[n] = a + b;
        LoadTo(r0[n], row + x0 * s + kLanes * n);
        LoadTo(v[n], left + kLanes * n);
    }
    below += (x0 + 1) * s;
    above += (x0 + 1) * s;
    row += (x0 + 1) * s;
    out += x0 * s;
    for (uint32_t x = x0; x < x1; ++x)
    {
        // The last cell's right neighbour above is an edge the pass still sees.
        const uint16_t* up = x + 2 < w ? above : edges + (w - 1) * s;
#pragma GCC unroll 4
        for (int n = 0; n < N; ++n)
        {
            V a, b, r1;
            LoadTo(a, up + kLanes * n);
            LoadTo(b, below + kLanes * n);
            LoadTo(r1, row + kLanes * n);
            const V c2 = a + b;
            const V sides = c0[n] + c2;
            const V middle = r0[n] + r0[n] + r1 + c1[n];
            v[n] = (((middle + v[n]) << 1) + sides) >> 4;
            StoreFrom(out + kLanes * n, v[n]);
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

// All `chunks` vectors of a step over cells x0 .. x1-1, three chains in flight.
template <class V>
[[gnu::always_inline]] inline void ChainsOf(const uint16_t* below, const uint16_t* row, const uint16_t* edges,
                                            uint16_t* out, std::size_t chunks, uint32_t w, std::size_t s,
                                            uint32_t x0, uint32_t x1)
{
    constexpr std::size_t kLanes = sizeof(V) / sizeof(uint16_t);
    std::size_t k = 0;
    for (; k + 3 <= chunks; k += 3)
        ChainLanes<V, 3>(below + k * kLanes, row + k * kLanes, edges + k * kLanes, out + k * kLanes, w, s, x0, x1);
    if (chunks - k == 2)
        ChainLanes<V, 2>(below + k * kLanes, row + k * kLanes, edges + k * kLanes, out + k * kLanes, w, s, x0, x1);
    else if (chunks - k == 1)
        ChainLanes<V, 1>(below + k * kLanes, row + k * kLanes, edges + k * kLanes, out + k * kLanes, w, s, x0, x1);
}

using ChainsFunction = void (*)(const uint16_t*, const uint16_t*, const uint16_t*, uint16_t*, std::size_t, uint32_t,
                                std::size_t, uint32_t, uint32_t);

void Chains8(const uint16_t* below, const uint16_t* row, const uint16_t* edges, uint16_t* out, std::size_t chunks,
             uint32_t w, std::size_t s, uint32_t x0, uint32_t x1)
{
    ChainsOf<U16x8>(below, row, edges, out, chunks, w, s, x0, x1);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void Chains16(const uint16_t* below, const uint16_t* row, const uint16_t* edges,
                                      uint16_t* out, std::size_t chunks, uint32_t w, std::size_t s, uint32_t x0,
                                      uint32_t x1)
{
    ChainsOf<U16x16>(below, row, edges, out, chunks, w, s, x0, x1);
}
#endif

struct SChains
{
    uint32_t lanes;
    ChainsFunction run;
};

// The widest vectors this processor runs, or those of `lanes` when it runs them.
SChains ChainsFor(uint32_t lanes)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && lanes != 8)
        return {16, Chains16};
#else
    (void)lanes;
#endif
    return {8, Chains8};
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
    CPassPipeline(const uint32_t* passes_, std::size_t count_, uint32_t w_, uint32_t h_, uint32_t vectorLanes)
        : passes(passes_), count(count_), w(w_), h(h_), chains(ChainsFor(vectorLanes))
    {
        uint32_t lanes = 0;
        for (std::size_t c = 0; c < count; ++c)
        {
            first.push_back(lanes);
            lanes += 1 + passes[c];
            longest = std::max(longest, passes[c]);
        }
        chunks = (lanes - 1 + chains.lanes - 1) / chains.lanes;
        stride = 1 + std::size_t(chains.lanes) * chunks;
        ring.assign(std::size_t(4) * w * stride, 0);
    }

    // input(c, y, lane, stride, x0, x1) puts cells x0 .. x1-1 of map c's
    // row y into a lane whose cells lie `stride` apart; output(c, y, lane,
    // stride, x0, x1) takes them back after the map's last pass. A map
    // without passes is never taken back. Both run a block of cells at a
    // time, right after the chains, while the block is still in cache.
    template <class Input, class Output>
    void Run(Input&& input, Output&& output)
    {
        const int32_t rows = int32_t(h);
        const int32_t lastCompute = rows - 2 + 2 * (int32_t(longest) - 1);
        const int32_t lastStep = rows - 2 + 2 * int32_t(longest);
        for (int32_t t = -2; t <= lastStep; ++t)
        {
            uint16_t* out = Row(t);
            const int32_t y = t + 2;
            const bool fed = y >= 0 && y < rows;
            // A map's row 0 is taken back only once its pass has copied it.
            auto taken = [&](std::size_t c, int32_t done, uint32_t x0, uint32_t x1) {
                if (passes[c] > 0 && done >= 0 && done < rows)
                    output(c, uint32_t(done), static_cast<const uint16_t*>(Row(t - 1) + first[c] + passes[c]),
                           stride, x0, x1);
            };
            auto doneRow = [&](std::size_t c) { return t - 2 * int32_t(passes[c]) + 1; };
            uint32_t edgeCells = 0;
            if (t >= 1 && t <= lastCompute)
            {
                for (uint32_t x0 = 1; x0 + 1 < w; x0 += kBlock)
                {
                    const uint32_t x1 = std::min(x0 + kBlock, w - 1);
                    chains.run(Row(t - 1), Row(t - 2), Row(t - 3), out + 1, chunks, w, stride, x0, x1);
                    for (std::size_t c = 0; c < count; ++c)
                    {
                        if (fed)
                            input(c, uint32_t(y), out + first[c], stride, x0, x1);
                        if (doneRow(c) >= 1)
                            taken(c, doneRow(c), x0, x1);
                    }
                }
                std::memcpy(out, out + stride, stride * sizeof(uint16_t));
                std::memcpy(out + std::size_t(w - 1) * stride, out + std::size_t(w - 2) * stride,
                            stride * sizeof(uint16_t));
                edgeCells = 1;
            }
            for (std::size_t c = 0; c < count; ++c)
            {
                if (fed)
                {
                    input(c, uint32_t(y), out + first[c], stride, 0, edgeCells ? 1 : w);
                    if (edgeCells)
                        input(c, uint32_t(y), out + first[c], stride, w - 1, w);
                }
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
                if (edgeCells && doneRow(c) >= 1)
                {
                    taken(c, doneRow(c), 0, 1);
                    taken(c, doneRow(c), w - 1, w);
                }
                else
                    taken(c, doneRow(c), 0, w);
            }
        }
    }

private:
    uint16_t* Row(int32_t t)
    {
        return ring.data() + std::size_t((t + 4) & 3) * w * stride;
    }

    void CopyLane(const uint16_t* from, uint16_t* to) const
    {
        const std::size_t s = stride;
        for (uint32_t x = 0, n = w; x < n; ++x)
            to[x * s] = from[x * s];
    }

    const uint32_t* passes;
    std::size_t count;
    uint32_t w;
    uint32_t h;
    SChains chains;
    std::vector<uint32_t> first;
    uint32_t longest = 0;
    std::size_t chunks = 0;
    std::size_t stride = 0;
    std::vector<uint16_t> ring;
    static constexpr uint32_t kBlock = 64;
};

bool AllNarrow(const std::vector<uint32_t>& cells)
{
    // No bit above the bound's in any cell: kNarrowCell is all ones.
    uint32_t bits = 0;
    for (uint32_t cell : cells)
        bits |= cell;
    return bits <= kNarrowCell;
}

struct SRange
{
    uint32_t low;
    uint32_t high;
};

// The bounds Normalise stretches between; its low starts at 999999.
SRange NormaliseRange(const std::vector<uint32_t>& cells)
{
    uint32_t low = 999999;
    uint32_t high = 0;
    for (uint32_t cell : cells)
    {
        low = std::min(low, cell);
        high = std::max(high, cell);
    }
    return {low, high};
}

float NormaliseScale(SRange range)
{
    return 255.0f / float(range.high - range.low);
}

uint32_t NormaliseCell(uint32_t cell, SRange range, float scale)
{
    return static_cast<uint32_t>(float(cell - range.low) * scale);
}

uint32_t CoverCell(uint32_t cell)
{
    // 255 - 255 * 0.5^d for the depths a normalised map holds, computed once
    // with the same pow; deeper cells, which no picture has, compute theirs.
    static const std::array<uint32_t, 128> table = [] {
        std::array<uint32_t, 128> t{};
        for (uint32_t d = 1; d < t.size(); ++d)
            t[d] = std::min<uint32_t>(static_cast<uint32_t>(255.0 - 255.0 * std::pow(0.5, double(d))), 254u);
        return t;
    }();
    const int64_t d = std::max<int64_t>(int64_t(cell) - 128, 0);
    if (d < int64_t(table.size()))
        return table[std::size_t(d)];
    // The curve approaches 255 without reaching it; at any depth it stops at 254.
    const double value = 255.0 - 255.0 * std::pow(0.5, double(d));
    return std::min<uint32_t>(static_cast<uint32_t>(value), 254u);
}

} // namespace

void CCloudsGenerator::Smooth(CBuffer2D& map)
{
    SmoothPass(map);
}

void CCloudsGenerator::SmoothMany(CBuffer2D* const* maps, const uint32_t* passes, std::size_t count,
                                  uint32_t vectorLanes)
{
    bool narrow = count > 0 && maps[0]->width >= 3 && maps[0]->height >= 3;
    for (std::size_t c = 0; narrow && c < count; ++c)
        narrow = maps[c]->width == maps[0]->width && maps[c]->height == maps[0]->height && AllNarrow(maps[c]->data);
    if (!narrow)
    {
        for (std::size_t c = 0; c < count; ++c)
            for (uint32_t pass = 0; pass < passes[c]; ++pass)
                Smooth(*maps[c]);
        return;
    }
    const uint32_t w = maps[0]->width;
    CPassPipeline(passes, count, w, maps[0]->height, vectorLanes)
        .Run(
            [&](std::size_t c, uint32_t y, uint16_t* lane, std::size_t s, uint32_t x0, uint32_t x1) {
                const uint32_t* cells = maps[c]->data.data() + std::size_t(y) * w;
                for (uint32_t x = x0; x < x1; ++x)
                    lane[x * s] = static_cast<uint16_t>(cells[x]);
            },
            [&](std::size_t c, uint32_t y, const uint16_t* lane, std::size_t s, uint32_t x0, uint32_t x1) {
                uint32_t* cells = maps[c]->data.data() + std::size_t(y) * w;
                for (uint32_t x = x0; x < x1; ++x)
                    cells[x] = lane[x * s];
            });
}

void CCloudsGenerator::Normalise(CBuffer2D& map)
{
    const SRange range = NormaliseRange(map.data);
    // A flat map has no range to stretch: it becomes all 0.
    if (range.high <= range.low)
    {
        std::fill(map.data.begin(), map.data.end(), 0u);
        return;
    }
    const float scale = NormaliseScale(range);
    for (uint32_t& cell : map.data)
        cell = NormaliseCell(cell, range, scale);
}

void CCloudsGenerator::Cover(CBuffer2D& map)
{
    for (uint32_t& cell : map.data)
        cell = CoverCell(cell);
}

CCloudsGenerator::~CCloudsGenerator()
{
    if (!worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    changed.notify_all();
    worker.join();
}

// The first picture is computed here; from then on the worker computes the
// next one while the frames draw, and a call hands it over and asks for the
// one after. The pictures and their order are those of computing each in
// its call.
bool CCloudsGenerator::Generate(int32_t)
{
    if (!worker.joinable())
    {
        Compute();
        WritePicture();
        try
        {
            worker = std::thread([this] { Work(); });
        }
        catch (const std::system_error&)
        {
            // No thread to spare: every picture is computed in its call.
            return true;
        }
    }
    else
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return ready; });
        ready = false;
        lock.unlock();
        WritePicture();
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        wanted = true;
    }
    changed.notify_all();
    return true;
}

void CCloudsGenerator::Work()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return wanted || quit; });
            if (quit)
                return;
            wanted = false;
        }
        Compute();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ready = true;
        }
        changed.notify_all();
    }
}

void CCloudsGenerator::Compute()
{
    for (CBuffer2D& source : sources)
        std::copy(source.data.begin() + 1, source.data.end(), source.data.begin());

    // The smoothed maps, halved once more each, summed straight into S.
    std::fill(sum.data.begin(), sum.data.end(), 0u);
    bool narrow = true;
    for (const CBuffer2D& source : sources)
        narrow = narrow && AllNarrow(source.data);
    if (narrow)
    {
        // Each map's row for each source row, as the lanes take them.
        for (uint32_t i = 0; i < kCloudMaps; ++i)
            for (uint32_t r = 0; r < kCloudSource; ++r)
            {
                const uint32_t* from = sources[i].data.data() + std::size_t(r) * kCloudSource;
                uint16_t* to = spread.data() + (std::size_t(i) * kCloudSource + r) * kSide;
                for (uint32_t x = 0; x < kSide; ++x)
                    to[x] = static_cast<uint16_t>(from[Spread(i, x)]);
            }
        CPassPipeline(kCloudPasses, kCloudMaps, kSide, kSide, 0)
            .Run(
                [&](std::size_t i, uint32_t y, uint16_t* lane, std::size_t s, uint32_t x0, uint32_t x1) {
                    const uint16_t* from = spread.data() + (i * kCloudSource + Spread(uint32_t(i), y)) * kSide;
#pragma GCC unroll 8
                    for (uint32_t x = x0; x < x1; ++x)
                        lane[x * s] = from[x];
                },
                [&](std::size_t i, uint32_t y, const uint16_t* lane, std::size_t s, uint32_t x0, uint32_t x1) {
                    uint32_t* to = sum.data.data() + std::size_t(y) * kSide;
#pragma GCC unroll 8
                    for (uint32_t x = x0; x < x1; ++x)
                        to[x] += uint32_t(lane[x * s]) >> i;
                });
    }
    else
    {
        // Cells too large for 16-bit lanes: one map at a time.
        CBuffer2D map(kSide, kSide);
        for (uint32_t i = 0; i < kCloudMaps; ++i)
        {
            for (uint32_t y = 0; y < kSide; ++y)
                for (uint32_t x = 0; x < kSide; ++x)
                    map.data[std::size_t(y) * kSide + x] =
                        sources[i].data[std::size_t(Spread(i, y)) * kCloudSource + Spread(i, x)];
            for (uint32_t pass = 0; pass < kCloudPasses[i]; ++pass)
                Smooth(map);
            for (std::size_t k = 0; k < sum.data.size(); ++k)
                sum.data[k] += map.data[k] >> i;
        }
    }
    Picture();
}

// The 256 x 256 field tiles textures of other sizes.
void CCloudsGenerator::WritePicture()
{
    if (!buffer)
        return;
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
                WriteGrey(std::size_t(y) * sizeX + x, field[std::size_t(y % kSide) * kSide + x % kSide]);
    }
}

// S normalised, covered and normalised again, as bytes. All three steps
// are monotonic, so over a narrow range they are one table from S.
void CCloudsGenerator::Picture()
{
    const SRange range = NormaliseRange(sum.data);
    const bool tabled = range.high < 999999 && range.high - range.low < 65536;
    if (!tabled)
    {
        Normalise(sum);
        Cover(sum);
        Normalise(sum);
        for (std::size_t k = 0; k < sum.data.size(); ++k)
            field[k] = static_cast<uint8_t>(sum.data[k] & 0xFF);
        return;
    }
    if (range.high <= range.low)
    {
        // Flat: Normalise makes it 0, Cover keeps 0, and flat again it stays 0.
        std::fill(field.begin(), field.end(), uint8_t(0));
        return;
    }
    const float scale = NormaliseScale(range);
    const uint32_t span = range.high - range.low;
    std::vector<uint32_t> covered(std::size_t(span) + 1);
    for (uint32_t d = 0; d <= span; ++d)
        covered[d] = CoverCell(NormaliseCell(range.low + d, range, scale));
    // The lowest and highest covered values are those of S's own bounds
    // (all below 255, so Normalise's start at 999999 plays no part).
    const SRange again{covered.front(), covered.back()};
    std::vector<uint8_t> table(covered.size(), 0);
    if (again.high > again.low)
    {
        const float scale2 = NormaliseScale(again);
        for (std::size_t d = 0; d < covered.size(); ++d)
            table[d] = static_cast<uint8_t>(NormaliseCell(covered[d], again, scale2) & 0xFF);
    }
    for (std::size_t k = 0; k < sum.data.size(); ++k)
        field[k] = table[sum.data[k] - range.low];
}

// WriteGrey over the tiled field, for a channel count known here.
template <uint32_t kChannels>
void CCloudsGenerator::WriteField()
{
    uint8_t* to = buffer;
    const std::size_t rowBytes = std::size_t(sizeX) * kChannels;
    for (uint32_t y = 0; y < sizeY; ++y)
    {
        // Rows kSide apart are the same bytes.
        if (y >= kSide)
        {
            std::memcpy(to, to - kSide * rowBytes, rowBytes);
            to += rowBytes;
            continue;
        }
        const uint8_t* from = field.data() + std::size_t(y) * kSide;
        for (uint32_t x = 0; x < sizeX; ++x)
        {
            const uint8_t v = from[x % kSide];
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
