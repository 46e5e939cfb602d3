#pragma once

#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Vector4.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// A small flame 10 units in front of the viewer: 50 textured quads rise from
// a short base line, turning from near white toward red as they climb, and
// start again at the base above 3 units. They move once per interval.
class Particle_Fire : public CEffect
{
public:
    static constexpr int32_t kParticles = 50;

    struct Particle
    {
        CVector4 position; // w is 1 after every restart and never read
        CVector4 velocity;
        CColor color;
    };

    explicit Particle_Fire(CDemo* demo);

    // Throws when the texture map lacks the name.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // Starts particle index at the base: two draws.
    void Respawn(int32_t index);
    // One step of every particle.
    void UpdateParticles();

    int32_t numParticles = 0;
    std::vector<Particle> particles;
    CTextureEntry* textureEntry = nullptr; // the driver's
    CCurveValue interval;                  // ms per step
    // Starts at 0: the first rendered frame takes no step. The particles and
    // the phase carry across frames and seeks.
    CIntervalStep step;
    std::string texture;
};
