/*
 * Imitates bad reception over the frame drawn so far. Init makes a texture buffer of the frame's
 * size and the effect's own generated noise texture, checks the two noise sizes against the
 * generator's side limit, and puts the effect's label in front of any string the generator throws.
 * Render then draws three blended passes: first the copied frame shifted vertically by
 * screenDisplacement, then noise over the whole process area at screenAlpha, and last a horizontal
 * band of noise placed and sized as fractions of the process height.
 */
#include "effects/screen/Postprocess_TelevisionNoise.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/GeneratedTexture.h"
#include "resources/TextureBuffer.h"
#include "resources/TextureEntry.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Postprocess_TelevisionNoise)

Postprocess_TelevisionNoise::Postprocess_TelevisionNoise(CDemo* demo) : CEffect(demo)
{
}

Postprocess_TelevisionNoise::~Postprocess_TelevisionNoise() = default;

bool Postprocess_TelevisionNoise::Init()
{
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    noiseTexture = std::make_unique<CTextureEntry>(CTextureEntry::kGenerated, textureTarget);
    CGeneratedTexture& noise = *noiseTexture->generated;
    noise.type = 0; // WhiteNoise
    // The sizes are handed to the generator before they are checked. Even so, a bad size throws in
    // CheckRange before noise.Init is ever reached.
    noise.SetParameters(noiseSizeX, noiseSizeY, 3, interval);
    // The noise texture has no script name: its sizes are this block's keys.
    const std::string effect = Label("Postprocess_TelevisionNoise");
    CheckRange(effect, "noiseSizeX", noiseSizeX, 1, noise.SideLimit());
    CheckRange(effect, "noiseSizeY", noiseSizeY, 1, noise.SideLimit());
    try
    {
        noise.Init();
    }
    catch (const std::string& message)
    {
        // Only string errors are caught and rethrown. The effect's label is added so the message
        // names the script block; errors of any other type pass through unchanged.
        throw effect + ": " + message;
    }
    return true;
}

void Postprocess_TelevisionNoise::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    textureBuffer->CopyFramebuffer();
    BeginOrtho(processWidth, processHeight);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ScissorOn(demo);

    // The roll keeps the current colour; beyond 0..1 the buffer's wrap mode decides.
    textureBuffer->Bind();
    const float d = screenDisplacement.Evaluate(t);
    // Texture coordinates run from d to d + 1 vertically, so a d of 0.25 shifts the frame by a
    // quarter of its height.
    DrawFullQuad(processWidth, processHeight, 0.0f, d, 1.0f, d + 1.0f);
    textureBuffer->Unbind();

    noiseTexture->Bind(t);
    glColor4f(1.0f, 1.0f, 1.0f, screenAlpha.Evaluate(t));
    DrawFullQuad(processWidth, processHeight);

    // Worked example: with processHeight 480, a displacement of 0.5 and a height of 0.1, the band
    // runs from row 240 to row 288.
    const float lineY = noiseLineDisplacement.Evaluate(t) * static_cast<float>(processHeight);
    const float lineH = noiseLineHeight.Evaluate(t) * static_cast<float>(processHeight);
    glColor4f(1.0f, 1.0f, 1.0f, noiseLineAlpha.Evaluate(t));
    // The edges are truncated to whole rows because the vertices are integers. A negative height
    // puts y1 below y0, and the quad still covers the rows between them.
    const int32_t y0 = TruncToInt32(lineY);
    const int32_t y1 = TruncToInt32(lineY + lineH);
    // The band maps the whole noise texture once, stretched over it, with no displacement.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, y0);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, y1);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(processWidth, y1);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(processWidth, y0);
    glEnd();
    noiseTexture->Unbind();

    ScissorOff(demo);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    EndOrtho();
    glPopMatrix();
}

bool Postprocess_TelevisionNoise::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Postprocess_TelevisionNoise",
                     {
                         {"noiseSizeX", &noiseSizeX},
                         {"noiseSizeY", &noiseSizeY},
                         {"interval", &interval},
                         {"screenAlpha", &screenAlpha},
                         {"screenDisplacement", &screenDisplacement},
                         {"noiseLineAlpha", &noiseLineAlpha},
                         {"noiseLineDisplacement", &noiseLineDisplacement},
                         {"noiseLineHeight", &noiseLineHeight}
                     });
}
