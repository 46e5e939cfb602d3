#pragma once

#include <cstdint>
#include <vector>

#include "math/Vector3.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// What rain and snow share: particles that fall in steps, once per interval,
// through a box the script moves, turns and sizes, and come back on the
// box's top face when they leave it.
class CFallingBox : public CEffect
{
public:
    // More particles than this would only cost memory and frame time.
    static constexpr uint32_t kMaxParticles = 1000000;

    struct Particle
    {
        CVector3 position; // in box coordinates
        CVector3 velocity; // one step before the multiplier; x and z stay 0
        float rotation = 0.0f;
    };

    explicit CFallingBox(CDemo* demo);

    // On a new interval moves every particle by the multiplied velocity and
    // respawns those outside the box (z, then x drawn) at its top face;
    // true when that step happened.
    bool StepParticles(int32_t t);

    CCurveValue interval;
    uint32_t numParticles = 0;
    CCurveValue translationX, translationY, translationZ;
    CCurveValue rotationX, rotationY, rotationZ;
    CCurveValue boxSizeX, boxSizeY, boxSizeZ;
    CCurveValue dropLength;
    float minVelocity = 0.0f;
    float maxVelocity = 0.0f;
    CCurveValue velocityMultiplier;
    CCurveValue minRotation, maxRotation;
    CCurveValue alpha;
    std::vector<Particle> particles;
    // The first frame takes no step: the particles show where Init put them.
    CIntervalStep step{0};

protected:
    // Throws "<className> "<name>": numParticles N is above the limit M".
    void CheckParticleCount(const char* className) const;
    // Five draws at time 0: z, y, x inside the box, the fall, the turn.
    void PlaceParticle(Particle& particle) const;
    // Loads the identity, then the box's translation and its turns about x, y, z.
    void LoadBoxFrame(int32_t t) const;

    template <class... Extra>
    bool ParseBoxKeys(CTokenizer& tokenizer, const char* className, Extra... extra)
    {
        return ParseKeys(tokenizer, className,
                         {
                             {"interval", &interval},
                             {"numParticles", &numParticles},
                             {"translationX", &translationX},
                             {"translationY", &translationY},
                             {"translationZ", &translationZ},
                             {"rotationX", &rotationX},
                             {"rotationY", &rotationY},
                             {"rotationZ", &rotationZ},
                             {"boxSizeX", &boxSizeX},
                             {"boxSizeY", &boxSizeY},
                             {"boxSizeZ", &boxSizeZ},
                             {"dropLength", &dropLength},
                             {"minVelocity", &minVelocity},
                             {"maxVelocity", &maxVelocity},
                             {"velocityMultiplier", &velocityMultiplier},
                             {"minRotation", &minRotation},
                             {"maxRotation", &maxRotation},
                             {"alpha", &alpha},
                             extra...
                         });
    }
};
