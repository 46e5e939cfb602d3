#include "effects/screen/Overlays_Bitmapsequence.h"

#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Overlays_Bitmapsequence)

Overlays_Bitmapsequence::Overlays_Bitmapsequence(CDemo* demo) : CEffect(demo)
{
}

bool Overlays_Bitmapsequence::Init()
{
    numFrames = static_cast<uint32_t>(frames.size());
    if (numFrames == 0)
        throw Label("Overlays_Bitmapsequence") + ": no frame given";
    // The names are looked up while rendering: glyph textures of the
    // alphabets only arrive after every effect's Init.
    return true;
}

void Overlays_Bitmapsequence::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    if (step.Step(t, interval.Evaluate(t)) && ++currentFrame >= numFrames)
        currentFrame = 0;

    glLoadIdentity();
    glTranslatef(0, 0, -4);
    PlaceQuad(x.Evaluate(t), y.Evaluate(t), z.Evaluate(t), width.Evaluate(t), height.Evaluate(t), angleX.Evaluate(t),
              angleY.Evaluate(t), angleZ.Evaluate(t));

    BeginBlending();
    const std::string& frame = frames[currentFrame];
    const auto found = demo->textures.find(frame);
    if (found != demo->textures.end() && found->second)
    {
        CTextureEntry* entry = found->second;
        entry->Bind(t);
        ScissorOn(demo);
        glColor4f(1, 1, 1, alpha.Evaluate(t));
        DrawQuad(-1, -1, 1, 1, 0, 0, 1, 1);
        ScissorOff(demo);
        entry->Unbind();
    }
    else if (demo->log)
    {
        // The picture is left out and the rest of the frame goes on; the
        // playback log writes a failure that comes back frame after frame once.
        const std::string message = Label("Overlays_Bitmapsequence") + ": frame \"" + frame + "\" names no texture";
        demo->LogPlaybackError(EffectFailureText(name, &message));
    }
    EndBlending();
}

bool Overlays_Bitmapsequence::Parse(CTokenizer& tokenizer)
{
    // Every "frame" appends a picture, so it is read here rather than from
    // the table, where a repeated key keeps only its last value.
    for (;;)
    {
        if (ParseKeys(tokenizer, "Overlays_Bitmapsequence",
                      {
                          {"interval", &interval},
                          {"x", &x},
                          {"y", &y},
                          {"z", &z},
                          {"width", &width},
                          {"height", &height},
                          {"angleX", &angleX},
                          {"angleY", &angleY},
                          {"angleZ", &angleZ},
                          {"alpha", &alpha}
                      }))
            return true;
        if (!tokenizer.TryWord("frame"))
            return false;
        std::string frame;
        tokenizer.ReadStringParam(&frame);
        frames.push_back(frame);
    }
}
