#include "effects/screen/Overlays_Grid.h"

#include <algorithm>
#include <limits>

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Overlays_Grid)

namespace
{

// Whole pixels, at least one.
int32_t BarThickness(float relSize, int32_t size)
{
    return std::max(1, TruncToInt32(relSize * static_cast<double>(size)));
}

// The distance between bars, or a negative value for no bars: a count of 0
// or below (or NaN) would never end the bar loop.
float BarPitch(float count, int32_t size)
{
    if (!(count > 0) || size <= 0)
        return -1;
    return static_cast<float>(size) / count;
}

// Bars of one colour blend each pixel they cover by one and the same step,
// a rounding that never reverses the way a channel moves: a channel of b
// bits changes at most 2^b - 1 times and never again once a pass leaves it.
// Copies of one bar beyond that many show nothing more, however many bars
// more than pixels the count asks for. The bound is the framebuffer's own
// deepest channel; an unknown depth bounds nothing.
int32_t MaxSamePasses()
{
    GLint deepest = 0;
    for (const GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS})
    {
        GLint bits = 0;
        glGetIntegerv(channel, &bits);
        deepest = std::max(deepest, bits);
    }
    if (deepest <= 0 || deepest > 30)
        return std::numeric_limits<int32_t>::max();
    return int32_t(1) << deepest;
}

// Bar positions are the running single-precision sum of the pitch; each sum
// is compared with the end in double precision before it is stored. More
// bars than pixels overlap and blend again. The loop ends early only where
// the stored position stops growing, since it would never reach the end.
template <class DrawBar>
void DrawBars(float pitch, int32_t size, int32_t thickness, int32_t maxSamePasses, DrawBar drawBar)
{
    if (!(pitch >= 0))
        return;
    float p = 0;
    double next = 0;
    // The pixel the bars start at and the position where that changes: p
    // never falls below 0, so bars that start at one pixel end at one too.
    int32_t start = 0;
    double nextPixel = 0;
    int32_t passes = 0;
    while (next < size)
    {
        if (p >= nextPixel)
        {
            start = TruncToInt32(p);
            nextPixel = start + 1.0;
            passes = 0;
        }
        if (passes < maxSamePasses)
        {
            ++passes;
            drawBar(start, TruncToInt32(start + static_cast<double>(thickness)));
        }
        next = p + static_cast<double>(pitch);
        const float moved = static_cast<float>(next);
        if (!(moved > p))
            break;
        p = moved;
    }
}

} // namespace

Overlays_Grid::Overlays_Grid(CDemo* demo) : CEffect(demo)
{
}

bool Overlays_Grid::Init()
{
    return true;
}

void Overlays_Grid::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const int32_t w = processWidth;
    const int32_t h = processHeight;
    const int32_t lineW = BarThickness(lineRelSizeX.Evaluate(t), w);
    const int32_t lineH = BarThickness(lineRelSizeY.Evaluate(t), h);
    const float pitchX = BarPitch(numLinesX.Evaluate(t), w);
    const float pitchY = BarPitch(numLinesY.Evaluate(t), h);

    const int32_t maxSamePasses = MaxSamePasses();
    BeginOverlay(demo, w, h);
    glColor4f(1, 1, 1, alpha.Evaluate(t));
    DrawBars(pitchX, w, lineW, maxSamePasses, [&](int32_t x0, int32_t x1) { DrawPlainQuad(x0, 0, x1, h); });
    DrawBars(pitchY, h, lineH, maxSamePasses, [&](int32_t y0, int32_t y1) { DrawPlainQuad(0, y0, w, y1); });
    EndOverlay(demo);
}

bool Overlays_Grid::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Overlays_Grid",
                     {
                         {"alpha", &alpha},
                         {"numLinesX", &numLinesX},
                         {"numLinesY", &numLinesY},
                         {"lineRelSizeX", &lineRelSizeX},
                         {"lineRelSizeY", &lineRelSizeY}
                     });
}
