#include "effects/screen/Overlays_Dots.h"

#include <cmath>

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Overlays_Dots)

namespace
{

// The next centre, trunc(centre + distance); a step past the edge ends at
// the edge, so a huge distance never reaches the integer conversion.
int32_t NextCentre(int32_t centre, float distance, int32_t edge)
{
    const double next = std::trunc(centre + static_cast<double>(distance));
    return next < edge ? static_cast<int32_t>(next) : edge;
}

// The outer rectangle, then the one inset by a pixel. The inner left, bottom
// and top start from the outer values held as floats, the inner right from
// the exact sum.
void DrawDot(int32_t cx, int32_t cy, float hx, float hy)
{
    const double left = cx - static_cast<double>(hx);
    const double right = cx + static_cast<double>(hx);
    const double bottom = cy - static_cast<double>(hy);
    const double top = cy + static_cast<double>(hy);
    DrawPlainQuad(TruncToInt32(left), TruncToInt32(bottom), TruncToInt32(right), TruncToInt32(top));
    const double leftF = static_cast<float>(left);
    const double bottomF = static_cast<float>(bottom);
    const double topF = static_cast<float>(top);
    DrawPlainQuad(TruncToInt32(leftF + 1), TruncToInt32(bottomF + 1), TruncToInt32(right - 1),
                  TruncToInt32(topF - 1));
}

} // namespace

Overlays_Dots::Overlays_Dots(CDemo* demo) : CEffect(demo)
{
}

bool Overlays_Dots::Init()
{
    return true;
}

void Overlays_Dots::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float hx = horizontalSize.Evaluate(t) * 0.5f;
    const float hy = verticalSize.Evaluate(t) * 0.5f;
    const float dx = horizontalDistance.Evaluate(t);
    const float dy = verticalDistance.Evaluate(t);

    BeginOverlay(demo, processWidth, processHeight);
    glColor4f(1, 1, 1, alpha.Evaluate(t) * 0.5f);
    // A distance below 1 pixel (or NaN) would never move the lattice on.
    if (dx >= 1 && dy >= 1)
        for (int32_t cx = 0; cx < processWidth; cx = NextCentre(cx, dx, processWidth))
            for (int32_t cy = 0; cy < processHeight; cy = NextCentre(cy, dy, processHeight))
                DrawDot(cx, cy, hx, hy);
    EndOverlay(demo);
}

bool Overlays_Dots::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Overlays_Dots",
                     {
                         {"alpha", &alpha},
                         {"horizontalSize", &horizontalSize},
                         {"verticalSize", &verticalSize},
                         {"horizontalDistance", &horizontalDistance},
                         {"verticalDistance", &verticalDistance}
                     });
}
