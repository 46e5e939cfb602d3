#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// A flip-book: the named textures in turn on one quad in the frame's
// perspective, the next one each interval, the first again after the last.
class Overlays_Bitmapsequence : public CEffect
{
public:
    explicit Overlays_Bitmapsequence(CDemo* demo);

    // Throws when no frame is given.
    bool Init() override;
    // Leaves the quad's transform in the model-view matrix. A picture whose
    // name the texture map lacks draws nothing and goes to the playback log.
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue x, y, z;
    CCurveValue width, height; // scale of the 2 x 2 quad
    CCurveValue angleX, angleY, angleZ;
    CCurveValue alpha;
    CCurveValue interval; // ms per picture
    std::vector<std::string> frames; // in the order of play
    uint32_t numFrames = 0;
    uint32_t currentFrame = 0;
    CIntervalStep step; // starts at phase 0: the first frame shows the first picture
};
