/*
 * Switches scissoring for the effects that follow. Each Render writes scissor into the driver's
 * flag and turns GL's scissor test on or off to match, so the flag and GL agree afterwards.
 */
#include "effects/screen/System_SetStencil.h"

#include <string>

#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(System_SetStencil)

System_SetStencil::System_SetStencil(CDemo* demo) : CEffect(demo)
{
}

bool System_SetStencil::Init()
{
    return true;
}

void System_SetStencil::Render(int32_t)
{
    demo->scissorActive = scissor;
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

bool System_SetStencil::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "System_SetStencil",
                     {
                         {"scissor", &scissor}
                     });
}
