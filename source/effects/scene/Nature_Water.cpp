/*
 * Registers an effect that parses only its interval curve. Init succeeds and Render draws nothing.
 */
#include "effects/scene/Nature_Water.h"

#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Nature_Water)

Nature_Water::Nature_Water(CDemo* demo) : CEffect(demo)
{
}

bool Nature_Water::Init()
{
    return true;
}

void Nature_Water::Render(int32_t)
{
}

bool Nature_Water::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Nature_Water", {{"interval", &interval}});
}
