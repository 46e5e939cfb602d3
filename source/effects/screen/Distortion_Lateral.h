#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// The frame torn sideways: numRows strips whose edges are shifted right by
// offsets that only grow upwards, drawn anew once per interval.
class Distortion_Lateral : public CEffect
{
public:
    explicit Distortion_Lateral(CDemo* demo);
    ~Distortion_Lateral() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;
    // New edge offsets from maxDistortion at effect time t.
    void Regenerate(uint32_t t);

    // Bounds the table and keeps the summed offsets (at most 32767 per edge)
    // inside 32 bits.
    static constexpr uint32_t kMaxRows = 65536;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    CCurveValue interval;
    CCurveValue maxDistortion;
    uint32_t numRows = 0;
    float rowHeight = 0.0f;
    float texRowHeight = 0.0f;
    std::vector<int32_t> offsets;
    // Starts at 999999 so the first rendered frame draws offsets.
    CIntervalStep step{999999};
};
