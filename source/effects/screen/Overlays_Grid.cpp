#include "effects/screen/Overlays_Grid.h"

#include <algorithm>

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

// The distance between bars, or 0 for no bars. A count of 0 or below never
// ends the bar loop, nor does one so large that the pitch stops moving the
// position; more bars than pixels are one a pixel.
float BarPitch(float count, int32_t size)
{
    if (!(count > 0) || size <= 0)
        return 0;
    return static_cast<float>(size) / std::min(count, static_cast<float>(size));
}

// Bar positions are the running single-precision sum of the pitch; each sum
// is compared with the end in double precision before it is stored.
template <class DrawBar>
void DrawBars(float pitch, int32_t size, DrawBar drawBar)
{
    if (!(pitch > 0))
        return;
    float p = 0;
    double next = 0;
    while (next < size)
    {
        drawBar(p);
        next = p + static_cast<double>(pitch);
        p = static_cast<float>(next);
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

    BeginOverlay(demo, w, h);
    glColor4f(1, 1, 1, alpha.Evaluate(t));
    DrawBars(pitchX, w, [&](float p) {
        DrawPlainQuad(TruncToInt32(p), 0, TruncToInt32(p + static_cast<double>(lineW)), h);
    });
    DrawBars(pitchY, h, [&](float p) {
        DrawPlainQuad(0, TruncToInt32(p), w, TruncToInt32(p + static_cast<double>(lineH)));
    });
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
