#pragma once

#include "effects/scene/FallingBox.h"

// Rain: each drop a short white line, its head at alpha and its tail clear,
// falling in a box, slanted by a turn of its own about the box's z axis.
// Switches on white distance fog, which stays on for the rest of the run.
class Nature_Rain : public CFallingBox
{
public:
    explicit Nature_Rain(CDemo* demo);

    // Throws when numParticles is above kMaxParticles.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;
};
