#pragma once

#include <array>
#include <vector>

#include "effects/scene/Sprites.h"
#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

// A burst of textured squares flying outward from the system's origin along
// fixed directions as evolution grows. Directions and sizes come from the
// block's seed, so the burst is the same on every run.
class ParticleSystem_Explosion : public CParticleSystem
{
public:
    struct Particle
    {
        CVector3 position{0, 0, 0};  // starting point
        CVector3 direction{0, 0, 0}; // centre displacement per unit of evolution
        float unused = 0.0f;         // drawn, never read
        float size = 0.0f;           // scales the square and its centre
    };

    explicit ParticleSystem_Explosion(CDemo* demo);

    // Throws when the texture map lacks the name or numParticles is above
    // kMaxParticles; seeds the generator that every effect shares.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue systemRotX, systemRotY, systemRotZ; // degrees
    std::vector<Particle> particles;
    CMatrix4 rotation = CMatrix4::Zero(); // turns the corners, rebuilt by every Render
    std::array<CVector4, 4> corners{};
    std::array<CVector4, 4> turnedCorners{};
};
