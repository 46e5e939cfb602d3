#pragma once

#include <vector>

#include "effects/scene/Sprites.h"
#include "math/Vector3.h"

// A stream of textured squares running along a straight path and starting
// over at its beginning. Phases, speeds, sizes and offsets from the path come
// from the block's seed; evolution moves every particle by its speed.
class ParticleSystem_LinearPath : public CParticleSystem
{
public:
    struct Particle
    {
        float phase = 0.0f; // fraction of the path at evolution 0
        float speed = 0.0f; // path lengths per unit of evolution
        float size = 0.0f;  // scales the square and its position
        CVector3 deviation{0, 0, 0};
    };

    explicit ParticleSystem_LinearPath(CDemo* demo);

    // Throws when the texture map lacks the name or numParticles is above
    // kMaxParticles; seeds the generator that every effect shares.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    float minSpeed = 0.0f;
    float maxSpeed = 0.0f;
    CCurveValue XPositionBegin, YPositionBegin, ZPositionBegin;
    CCurveValue XPositionEnd, YPositionEnd, ZPositionEnd;
    float minXDeviation = 0.0f, minYDeviation = 0.0f, minZDeviation = 0.0f;
    float maxXDeviation = 0.0f, maxYDeviation = 0.0f, maxZDeviation = 0.0f;
    std::vector<Particle> particles;
};

// The path's extent on one axis: |begin - end| truncated to a whole number.
// Differences beyond the 32-bit range count as 2147483647, NaN as 0.
float LinearPathExtent(float begin, float end);
