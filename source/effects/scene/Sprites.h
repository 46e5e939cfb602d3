#pragma once

// Shared pieces of the sprite and particle effects: the blended, depth-free
// drawing they all do, their textured quad, the particle-count limit and the
// vector draws of their respawns.

#include <cstdint>
#include <string>

#include "math/Vector3.h"

// Most particles (rays, squares) one effect takes: a count read unsigned
// turns a "-1" into 4294967295, which would allocate without bound.
constexpr uint64_t kMaxParticles = 1000000;

// Throws "<className> "<name>": numParticles N is above the limit M".
void CheckParticleCount(const char* className, const std::string& name, uint64_t count);

// Blending (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) on and the depth test off;
// EndSprites switches blending off and the depth test on, whatever they were.
void BeginSprites();
void EndSprites();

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
