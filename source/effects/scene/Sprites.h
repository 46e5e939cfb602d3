#pragma once

// Shared pieces of the sprite and particle effects: the blended, depth-free
// drawing they all do, their textured quad, the particle-count limit, the
// vector draws of their starts and respawns, and the base of the seeded
// particle systems.

#include <cstdint>
#include <string>

#include "math/Color.h"
#include "math/Vector3.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// Most particles (rays, squares) one effect takes: a count read unsigned
// turns a "-1" into 4294967295, which would allocate without bound.
constexpr uint64_t kMaxParticles = 1000000;

// Throws "<className> "<name>": numParticles N is above the limit M".
void CheckParticleCount(const char* className, const std::string& name, int32_t count);
void CheckParticleCount(const char* className, const std::string& name, uint32_t count);

// One GL_QUADS quad in the plane z: (x0,y0), (x0,y1), (x1,y1), (x1,y0) with
// the texture coordinates (0,0), (0,1), (1,1), (1,0).
void DrawSpriteQuad(float x0, float y0, float x1, float y1, float z);

// The bounds of one RandomRange draw.
struct SRandomRange
{
    float lo, hi, gap;
};

// A vector drawn z first, then y, then x: seeded pictures depend on the order.
CVector3 RandomZyx(const SRandomRange& z, const SRandomRange& y, const SRandomRange& x);

// What the seeded particle systems share: a count and a seed for Init, a
// texture, colour and opacity for all particles, sizes drawn between two
// bounds, and an origin in the eye coordinates of the frame's perspective.
class CParticleSystem : public CEffect
{
public:
    explicit CParticleSystem(CDemo* demo) : CEffect(demo) {}

    uint32_t numParticles = 0;
    CCurveValue evolution;
    std::string texture;
    float particleMinSize = 0.0f;
    float particleMaxSize = 0.0f;
    CCurveValue alpha;
    CCurveValue systemPosX, systemPosY, systemPosZ;
    CColor color; // its alpha is not drawn
    uint32_t seed = 0;
    CTextureEntry* textureEntry = nullptr; // the driver's

protected:
    // Looks the texture up, checks the count (both throw) and seeds the
    // generator that every effect shares; the particles' draws follow.
    void InitSystem(const char* className);
    // Around the particles: blending, the colour at opacity a, the texture
    // bound at t and the scissor flag honoured; EndParticles undoes them.
    void BeginParticles(int32_t t, float a);
    void EndParticles();
};
