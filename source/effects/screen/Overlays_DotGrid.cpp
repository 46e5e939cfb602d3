#include "effects/screen/Overlays_DotGrid.h"

#include <cmath>

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Overlays_DotGrid)

namespace
{

// The first of trunc(edge), trunc(edge) + 2, ... that is not below 0. Points
// off the area show nothing, and a far-off edge would take billions of steps
// (and overflow a 32-bit counter) before reaching it.
double FirstOnArea(float edge)
{
    const double first = std::trunc(static_cast<double>(edge));
    return first >= 0 ? first : std::fabs(std::fmod(first, 2.0));
}

} // namespace

Overlays_DotGrid::Overlays_DotGrid(CDemo* demo) : CEffect(demo)
{
}

bool Overlays_DotGrid::Init()
{
    return true;
}

void Overlays_DotGrid::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const double w = processWidth;
    const double h = processHeight;
    const float x0 = static_cast<float>(x.Evaluate(t) * w);
    const float y0 = static_cast<float>(y.Evaluate(t) * h);
    const float x1 = static_cast<float>(x0 + sizeX.Evaluate(t) * w);
    const float y1 = static_cast<float>(y0 + sizeY.Evaluate(t) * h);

    BeginOverlay(demo, processWidth, processHeight);
    glColor4f(color.r, color.g, color.b, alpha.Evaluate(t));
    // Columns and rows beyond the far edges show nothing either.
    for (double px = FirstOnArea(x0); px < x1 && px < w; px += 2)
        for (double py = FirstOnArea(y0); py < y1 && py < h; py += 2)
        {
            glBegin(GL_POINTS);
            glVertex2i(static_cast<GLint>(px), static_cast<GLint>(py));
            glEnd();
        }
    EndOverlay(demo);
}

bool Overlays_DotGrid::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Overlays_DotGrid",
                     {
                         {"alpha", &alpha},
                         {"color", &color},
                         {"x", &x},
                         {"y", &y},
                         {"sizeX", &sizeX},
                         {"sizeY", &sizeY}
                     });
}
