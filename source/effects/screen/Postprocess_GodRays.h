#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Shafts of white light from the top edge to the bottom edge; the ray table
// is drawn once at Init from the program's generator under the script's seed.
class Postprocess_GodRays : public CEffect
{
public:
    struct Ray
    {
        float positionTop = 0.0f;
        float velocity = 0.0f;
        float halfWidthTop = 0.0f;
        float halfWidthBottom = 0.0f;
    };

    explicit Postprocess_GodRays(CDemo* demo);
    ~Postprocess_GodRays() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // A table beyond this would only exhaust memory and the frame time.
    static constexpr uint32_t kMaxRays = 65536;

    int32_t numRays = 0;
    float positionTopMax = 0.0f;
    float positionTopMin = 0.0f;
    float widthTopMax = 0.0f;
    float widthTopMin = 0.0f;
    float widthBottomMax = 0.0f;
    float widthBottomMin = 0.0f;
    float velocityMax = 0.0f;
    float velocityMin = 0.0f;
    CCurveValue alphaTop;
    CCurveValue alphaBottom;
    CCurveValue evolution;
    int32_t seed = 0;
    std::vector<Ray> rays;
};
