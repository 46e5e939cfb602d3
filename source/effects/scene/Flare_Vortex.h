#pragma once

#include <string>
#include <vector>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// A vortex of light: textured rays through one animated centre, each with a
// small kernel square beside it. Every ray turns by its own velocity once per
// interval; lengths, velocities and kernels are drawn once at Init.
class Flare_Vortex : public CEffect
{
public:
    struct Particle
    {
        float velocity = 0.0f;   // degrees per interval
        float angle = 0.0f;      // degrees, never wrapped
        float raySize = 0.0f;    // length of the 8-pixel bar
        float offset = 0.0f;     // kernel shift along both turned axes
        float kernelSize = 0.0f; // side of the kernel square
    };

    explicit Flare_Vortex(CDemo* demo);

    // Throws when the texture map lacks the name or numParticles is above
    // kMaxParticles; a negative count gives no rays.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::vector<Particle> particles;
    CTextureEntry* textureEntry = nullptr; // the driver's
    CCurveValue interval;                  // ms
    // Starts at 0: the first rendered frame does not turn the rays. The
    // angles and the phase carry across frames and seeks.
    CIntervalStep step;
    int32_t numParticles = 0;
    CCurveValue centerX, centerY; // fractions of the process width and height
    float maxVelocity = 0.0f;
    float kernelOffset = 0.0f;
    float kernelSizeMax = 0.0f;
    float kernelSizeMin = 0.0f;
    float raySizeMax = 0.0f;
    float raySizeMin = 0.0f;
    std::string texture;
};
