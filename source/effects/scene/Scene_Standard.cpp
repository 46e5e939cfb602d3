#include "effects/scene/Scene_Standard.h"

#include <cmath>
#include <iterator>
#include <string>

#include "resources/Model.h"
#include "runtime/Demo.h"
#include "runtime/Log.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Scene_Standard)

Scene_Standard::Scene_Standard(CDemo* demo) : CEffect(demo)
{
}

bool Scene_Standard::Init()
{
    modelEntry = FindNamed(demo->models, modelName, "Scene_Standard", "model", "modelName");
    smooth = EqualsIgnoreCase(Shading, "Flat") ? 0 : 1;
    cameraChecked = false;
    return true;
}

void Scene_Standard::CheckCameraOnce()
{
    // Models are loaded after every Init, so the first frame is the first
    // moment the camera can be looked for. A missing one (or a rejected model
    // file) is told once; the model is then drawn with the identity view.
    if (cameraChecked)
        return;
    cameraChecked = true;
    if (!camera.empty() && modelEntry->cameras.find(camera) == modelEntry->cameras.end() && demo->log)
        demo->log->WriteLine("Scene_Standard \"" + name + "\": model \"" + modelName + "\" has no camera \"" + camera +
                             "\"; drawn with the identity view");
}

int32_t Scene_Standard::FrameIndex(int32_t time) const
{
    // Wrapping 32-bit difference, widened; the single-precision 0.001 as written.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(begin));
    const double frame = static_cast<double>(fps.Evaluate(time)) *
                         (static_cast<double>(elapsed) * static_cast<double>(0.001f));
    // The key tracks clamp any index; only the conversion must stay defined.
    if (std::isnan(frame))
        return 0;
    if (frame >= 2147483647.0)
        return INT32_MAX;
    if (frame <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(frame);
}

void Scene_Standard::Render(int32_t time)
{
    CheckCameraOnce();
    // The model animation runs on the demo time whatever relativeTiming says.
    const int32_t frame = FrameIndex(time);
    glDisable(textureTarget);
    glPushMatrix();
    glLoadIdentity();
    modelEntry->Render(frame, camera, smooth != 0, ShowWire);
    glPopMatrix();
}

bool Scene_Standard::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Scene_Standard",
                     {
                         {"alpha", &alpha},
                         {"modelName", &modelName},
                         {"camera", &camera},
                         {"ShowWire", &ShowWire},
                         {"WireColor", &WireColor},
                         {"Shading", &Shading},
                         {"fps", &fps}
                     });
}
