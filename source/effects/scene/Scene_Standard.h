#pragma once

#include <cstdint>
#include <string>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CModel;

// One of the script's models, animated at fps key frames a second from the
// effect's begin, seen through one of its own cameras.
class Scene_Standard : public CEffect
{
public:
    explicit Scene_Standard(CDemo* demo);

    // Throws when the model map lacks the model.
    bool Init() override;
    // A camera the model lacks is logged once and drawn through the identity view.
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // The key frame at demo time t.
    int32_t FrameIndex(int32_t time) const;

    std::string modelName;
    CCurveValue alpha; // read, never used
    CCurveValue fps;
    std::string camera;
    bool ShowWire = false;
    CColor WireColor; // read, never used
    std::string Shading;
    CModel* modelEntry = nullptr; // the driver's
    uint32_t smooth = 1;

private:
    void CheckCameraOnce();
    bool cameraChecked = false;
};
