#pragma once

#include <string>
#include <vector>

#include "effects/scene/FallingBox.h"
#include "math/Matrix4.h"
#include "math/Vector4.h"

class CTextureEntry;

// Snow: textured squares of their own sizes falling in a box, turned back
// against the box's rotation so that they face the viewer. A flake's scale
// applies to its position as well: the box appears size times as large.
class Nature_Snow : public CFallingBox
{
public:
    explicit Nature_Snow(CDemo* demo);

    // Throws when the texture map lacks textureName or numParticles is above
    // kMaxParticles.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    float maxFlakeSize = 0.0f;
    float minFlakeSize = 0.0f;
    std::string textureName;
    std::vector<float> sizes; // one per particle
    CTextureEntry* textureEntry = nullptr; // the driver's
    CMatrix4 cornerMatrix = CMatrix4::Zero();
    CVector4 corners[4];
    CVector4 turnedCorners[4];
};
