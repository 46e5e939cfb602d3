/*
 * Helpers that the sprite and particle effects call around their own drawing: count checks, one
 * textured quad, ordered random vectors, and the setup, begin and end steps of CParticleSystem.
 * BeginParticles and EndParticles must be paired, the second undoing scissor, texture and blending
 * in reverse order.
 */
#include "effects/scene/Sprites.h"

#include "effects/screen/FullFrame.h"
#include "platform/Gl.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"

void CheckParticleCount(const char* className, const std::string& name, int32_t count)
{
    CheckLimit(std::string(className) + " \"" + name + "\"", "numParticles", count, kMaxParticles);
}

void CheckParticleCount(const char* className, const std::string& name, uint32_t count)
{
    CheckLimit(std::string(className) + " \"" + name + "\"", "numParticles", count, kMaxParticles);
}

void DrawSpriteQuad(float x0, float y0, float x1, float y1, float z)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0, z);
    glTexCoord2f(0, 1);
    glVertex3f(x0, y1, z);
    glTexCoord2f(1, 1);
    glVertex3f(x1, y1, z);
    glTexCoord2f(1, 0);
    glVertex3f(x1, y0, z);
    glEnd();
}

CVector3 RandomZyx(const SRandomRange& z, const SRandomRange& y, const SRandomRange& x)
{
    // Drawn z, y, x to keep the generator's sequence, then stored as (x, y, z).
    const float vz = RandomRange(z.lo, z.hi, z.gap);
    const float vy = RandomRange(y.lo, y.hi, y.gap);
    const float vx = RandomRange(x.lo, x.hi, x.gap);
    return CVector3(vx, vy, vz);
}

void CParticleSystem::InitSystem(const char* className)
{
    textureEntry = FindNamed(demo->textures, texture, className, "texture");
    CheckParticleCount(className, name, numParticles);
    // Seeding comes after the lookups, so the derived effect's particle draws that follow start
    // from seed.
    SeedRandom(seed);
}

void CParticleSystem::BeginParticles(int32_t t, float a)
{
    BeginBlending();
    glColor4f(color.r, color.g, color.b, a);
    textureEntry->Bind(t);
    ScissorOn(demo);
}

void CParticleSystem::EndParticles()
{
    ScissorOff(demo);
    textureEntry->Unbind();
    EndBlending();
}
