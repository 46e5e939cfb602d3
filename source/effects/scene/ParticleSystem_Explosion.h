#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Matrix4.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// A burst of textured squares flying outward from the system's origin along
// fixed directions as evolution grows. Directions and sizes come from the
// block's seed, so the burst is the same on every run.
class ParticleSystem_Explosion : public CEffect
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
    // kMaxParticles. Seeds the generator that every effect shares.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    uint32_t numParticles = 0;
    CCurveValue evolution;
    std::string texture;
    float particleMinSize = 0.0f;
    float particleMaxSize = 0.0f;
    CCurveValue alpha;
    CCurveValue systemPosX, systemPosY, systemPosZ;
    CCurveValue systemRotX, systemRotY, systemRotZ; // degrees
    CColor color; // its alpha is not drawn
    uint32_t seed = 0;
    std::vector<Particle> particles;
    CTextureEntry* textureEntry = nullptr; // the driver's
    CMatrix4 rotation = CMatrix4::Zero();  // turns the corners, rebuilt by every Render
    std::array<CVector4, 4> corners{};
    std::array<CVector4, 4> turnedCorners{};
};
