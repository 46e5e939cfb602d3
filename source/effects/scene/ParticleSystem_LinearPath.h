#pragma once

#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Vector3.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// A stream of textured squares running along a straight path and starting
// over at its beginning. Phases, speeds, sizes and offsets from the path come
// from the block's seed; evolution moves every particle by its speed.
class ParticleSystem_LinearPath : public CEffect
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
    // kMaxParticles. Seeds the generator that every effect shares.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    uint32_t numParticles = 0;
    CCurveValue evolution;
    std::string texture;
    float minSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float particleMinSize = 0.0f;
    float particleMaxSize = 0.0f;
    CCurveValue alpha;
    CCurveValue systemPosX, systemPosY, systemPosZ;
    CCurveValue XPositionBegin, YPositionBegin, ZPositionBegin;
    CCurveValue XPositionEnd, YPositionEnd, ZPositionEnd;
    float minXDeviation = 0.0f, minYDeviation = 0.0f, minZDeviation = 0.0f;
    float maxXDeviation = 0.0f, maxYDeviation = 0.0f, maxZDeviation = 0.0f;
    CColor color; // its alpha is not drawn
    uint32_t seed = 0;
    std::vector<Particle> particles;
    CTextureEntry* textureEntry = nullptr; // the driver's
};

// The path's extent on one axis: |begin - end| truncated to a whole number.
// Differences beyond the 32-bit range count as 2147483647, NaN as 0.
float LinearPathExtent(float begin, float end);
