/*
 * Adds a glow to the bright parts of the current frame. Render copies the frame into textureBuffer
 * and subtracts the threshold in the framebuffer. It copies that result into glowBuffer, clears,
 * and adds it back repeatedly in the light colour, then blurs the result. Finally it redraws the
 * saved frame and adds the glow on top inside the scissor box. Init creates both process-sized
 * buffers and the blend entry point, so it must run before Render.
 */
#include "effects/screen/Postprocess_Glow.h"

#include <algorithm>

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Postprocess_Glow)

Postprocess_Glow::Postprocess_Glow(CDemo* demo) : CEffect(demo)
{
}

Postprocess_Glow::~Postprocess_Glow() = default;

bool Postprocess_Glow::Init()
{
    // The threshold needs a reverse-subtract blend; without it the effect cannot work.
    blendEquation = glBlendEquationEXT ? glBlendEquationEXT : glBlendEquation;
    // Throwing here lets Render call blendEquation with no null check.
    if (!blendEquation)
        throw Label("Postprocess_Glow") + ": the driver offers no blend equation (glBlendEquationEXT)";
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    glowBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    return true;
}

void Postprocess_Glow::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float d = displacement.Evaluate(t);
    const int32_t w = processWidth;
    const int32_t h = processHeight;

    glPushMatrix();
    glLoadIdentity();
    BeginOrtho(w, h);

    // The untouched frame is saved here. The framebuffer is then reused for the threshold and glow
    // passes, and this copy is drawn back at the end.
    textureBuffer->CopyFramebuffer();
    textureBuffer->Unbind();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    // Threshold: every channel less th, clamped at 0.
    const float th = threshold.Evaluate(t);
    // Reverse subtract gives destination minus source, so the quad's colour is taken away from the
    // frame. A channel of 0.7 with th 0.3 becomes 0.4.
    blendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(th, th, th, 1.0f);
    DrawPlainQuad(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    // Set back to add, so the GL_ONE, GL_ONE draws below sum instead of subtracting.
    blendEquation(GL_FUNC_ADD);

    glowBuffer->CopyFramebuffer();
    // Clearing makes the accumulation start from black, so only the glow draws land in the
    // framebuffer.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Accumulation in the light colour; its alpha is not used.
    glColor4f(lightColor.r, lightColor.g, lightColor.b, 1.0f);
    glowBuffer->Bind();
    // Each draw adds the tinted thresholded frame onto the last. An accumulation of 1000 still
    // draws only 255 times.
    const uint32_t draws = std::min(accumulation, kMaxAccumulationDraws);
    for (uint32_t k = 0; k < draws; ++k)
        DrawFullQuad(w, h);
    glowBuffer->Unbind();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // The accumulated glow replaces the thresholded copy in glowBuffer, which the blur then reads.
    glowBuffer->CopyFramebuffer();

    // Blur the glow against itself.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    SetupBlurUnits(*glowBuffer, *glowBuffer);
    // The radius is truncated to whole pixels, so 3.9 blurs as 3.
    RunBlurPasses(w, h, TruncToInt32(radius.Evaluate(t)), d, horizontal, vertical, EBlurWindows::Shift, *glowBuffer);
    DisableBlurUnits(textureTarget);

    // Cleared so the composite is built from black and not on top of the blurred glow left in the
    // framebuffer.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Both the frame and its glow are limited to the box.
    ScissorOn(demo);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    textureBuffer->Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFullQuad(w, h);
    textureBuffer->Unbind();

    // The glow is added to the redrawn frame. In a fixed-point buffer, 0.6 plus 0.5 saturates at
    // 1.
    glBlendFunc(GL_ONE, GL_ONE);
    glowBuffer->Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFullQuad(w, h);
    glowBuffer->Unbind();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    ScissorOff(demo);
    EndOrtho();
    glPopMatrix();
}

bool Postprocess_Glow::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Postprocess_Glow",
                     {
                         {"radius", &radius},
                         {"displacement", &displacement},
                         {"horizontal", &horizontal},
                         {"vertical", &vertical},
                         {"threshold", &threshold},
                         {"accumulation", &accumulation},
                         {"lightColor", &lightColor}
                     });
}
