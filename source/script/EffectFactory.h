#pragma once

#include <string>

class CDemo;
class CEffect;

using EffectCreator = CEffect* (*)(CDemo* demo);

struct SEffectClass
{
    const char* keyword;
    EffectCreator create; // null while the class is not part of the build
};

// The effect whose keyword equals className ignoring case, made with the
// driver as its only argument; null when no built class answers to it.
CEffect* CreateEffect(const std::string& className, CDemo* demo);

// Each effect class's .cpp defines its creator with this line, e.g.
// VEXLOR_EFFECT_CREATOR(Blur_Box); the factory row then names Create_Blur_Box.
#define VEXLOR_EFFECT_CREATOR(Class)                      \
    CEffect* Create_##Class(CDemo* demo)                  \
    {                                                     \
        return new Class(demo);                           \
    }
