#include "runtime/Effect.h"

#include "runtime/Demo.h"
#include "script/Tokenizer.h"

CEffect::CEffect(CDemo* owner)
    : demo(owner),
      processWidth(static_cast<int32_t>(owner->processWidth)),
      processHeight(static_cast<int32_t>(owner->processHeight)),
      textureTarget(owner->textureTarget)
{
}

CEffect::~CEffect() = default;

bool CEffect::Update(int32_t)
{
    return true;
}

bool CEffect::ParseBaseKey(CTokenizer& tokenizer)
{
    if (tokenizer.TryWord("name"))
        tokenizer.ReadStringParam(&name);
    else if (tokenizer.TryWord("begin"))
        tokenizer.ReadIntParam(&begin);
    else if (tokenizer.TryWord("end"))
        tokenizer.ReadIntParam(&end);
    else if (tokenizer.TryWord("layer"))
        tokenizer.ReadIntParam(&layer);
    else if (tokenizer.TryWord("relativeTiming"))
        tokenizer.ReadBoolParam(&relativeTiming);
    else
        return false;
    return true;
}

bool CIntervalStep::Step(int32_t effectTime, float interval)
{
    // Truncate to 32 bits as the timeline does; out-of-range floats and values
    // below 1 become 1 so the modulo is always defined.
    int64_t whole = 1;
    if (interval >= 1.0f && interval < 4294967296.0f)
        whole = static_cast<int64_t>(interval);
    const uint32_t period = static_cast<uint32_t>(whole);
    const uint32_t phase = static_cast<uint32_t>(effectTime) % period;
    const bool begins = phase < previousPhase;
    previousPhase = phase;
    return begins;
}

void BeginOrtho(int32_t width, int32_t height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void EndOrtho()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
