#pragma once

#include <array>
#include <string>

#include "math/Vector3.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// 256 textured squares flying from far away toward the viewer along the
// view axis, each circling it; one that passes the viewer starts again.
// They move once per interval.
class Particle_Expansion : public CEffect
{
public:
    static constexpr int32_t kParticles = 256;

    struct Particle
    {
        CVector3 position;
        CVector3 velocity; // only z moves the particle
        float angle = 0.0f; // turn about the view axis, degrees
    };

    explicit Particle_Expansion(CDemo* demo);

    // Throws when the texture map lacks the name.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::array<Particle, kParticles> particles;
    CTextureEntry* textureEntry = nullptr; // the driver's
    CCurveValue interval;                  // ms per step
    // Starts at 0: the first rendered frame takes no step. The particles and
    // the phase carry across frames and seeks.
    CIntervalStep step;
    std::string texture;
    int32_t numParticles = 0;
};
