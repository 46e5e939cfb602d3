/*
 * Registers Bitmap_Blur with the effect factory, looks up its texture by name in Init and, in
 * Render, draws the same textured quad many times, each copy stretched further outward than the
 * last and drawn at a tenth of the alpha curve, so that the blended copies pile up into a blur.
 * Parse binds the script keys to the curve fields. Init must run before Render, because Render
 * uses textureEntry without a check. Every GL state change Render makes is undone in reverse order
 * before it returns.
 */
#include "effects/scene/Bitmap_Blur.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Bitmap_Blur)

namespace {

// More copies than this only pile up on one another; it keeps a wild
// script value from stalling the frame.
constexpr int32_t kMaxCopies = 4096;

} // namespace

Bitmap_Blur::Bitmap_Blur(CDemo* demo) : CEffect(demo)
{
}

bool Bitmap_Blur::Init()
{
    textureEntry = FindNamed(demo->textures, texture, "Bitmap_Blur", "texture");
    return true;
}

void Bitmap_Blur::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    // The copy count is truncated to an integer and capped at kMaxCopies. A zero or negative count
    // draws nothing.
    int32_t n = TruncToInt32(times.Evaluate(t));
    if (n > kMaxCopies)
        n = kMaxCopies;
    const float dx = displacementX.Evaluate(t);
    const float dy = displacementY.Evaluate(t);
    const float a = alpha.Evaluate(t);

    glLoadIdentity();
    PlaceQuad(x.Evaluate(t), y.Evaluate(t), z.Evaluate(t), width.Evaluate(t), height.Evaluate(t), angleX.Evaluate(t),
              angleY.Evaluate(t), angleZ.Evaluate(t));

    BeginBlending();
    textureEntry->Bind(t);
    // Copy 0 has a stretch of 0 and is the plain quad. When both directions are on, each i draws
    // two quads: one stretched sideways and one stretched up and down.
    for (int32_t i = 0; i < n; ++i)
    {
        // Only a value of exactly -1 turns this direction off. With dx = 0.05 and i = 3, s = 0.15,
        // so the quad spans -1.15 to 1.15 horizontally while its texture coordinates stay 0 to 1.
        if (dx != -1.0f)
        {
            const float s = static_cast<float>(i) * dx;
            // Each copy gets a tenth of the alpha, so the glow builds up only where many copies
            // overlap.
            glColor4f(1, 1, 1, a * 0.1f);
            DrawQuad(-1 - s, -1, 1 + s, 1, 0, 0, 1, 1);
        }
        if (dy != -1.0f)
        {
            const float s = static_cast<float>(i) * dy;
            glColor4f(1, 1, 1, a * 0.1f);
            DrawQuad(-1, -1 - s, 1, 1 + s, 0, 0, 1, 1);
        }
    }

    textureEntry->Unbind();
    EndBlending();
    glPopMatrix();
}

bool Bitmap_Blur::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Bitmap_Blur",
                     {
                         {"texture", &texture},
                         {"x", &x},
                         {"y", &y},
                         {"z", &z},
                         {"width", &width},
                         {"height", &height},
                         {"angleX", &angleX},
                         {"angleY", &angleY},
                         {"angleZ", &angleZ},
                         {"alpha", &alpha},
                         {"times", &times},
                         {"displacementX", &displacementX},
                         {"displacementY", &displacementY}
                     });
}
