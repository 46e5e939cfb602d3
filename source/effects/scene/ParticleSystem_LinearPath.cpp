/*
 * Registers a particle stream. LinearPathExtent turns each axis's begin and end into a
 * non-negative whole distance. Init goes through InitSystem and draws a phase, speed, size and
 * deviation for each particle. Render places each particle at the fractional part of evolution
 * times speed plus phase along those distances from the beginning point, offset by its deviation.
 * Positions sit inside the system's translation and are scaled by each particle's size.
 */
#include "effects/scene/ParticleSystem_LinearPath.h"

#include <cmath>
#include <cstdlib>

#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(ParticleSystem_LinearPath)

float LinearPathExtent(float begin, float end)
{
    // The sign of this difference is dropped later by abs, so only the distance matters.
    const float difference = begin - end;
    // NaN is handled before the cast, because converting NaN to int32_t is undefined.
    if (std::isnan(difference))
        return 0.0f;
    const double limit = 2147483647.0;
    // Clamping to ±2147483647 keeps the cast in range and infinities finite; -2147483648 is
    // excluded, so abs cannot overflow.
    const double clamped = std::fmax(-limit, std::fmin(limit, static_cast<double>(difference)));
    // The cast truncates: begin 1.5 and end 4.2 give a difference of -2.7, which becomes -2 and
    // then an extent of 2.
    return static_cast<float>(std::abs(static_cast<int32_t>(clamped)));
}

ParticleSystem_LinearPath::ParticleSystem_LinearPath(CDemo* demo) : CParticleSystem(demo)
{
}

bool ParticleSystem_LinearPath::Init()
{
    InitSystem("ParticleSystem_LinearPath");
    // Particles are sized after InitSystem, which runs the count check and applies the seed.
    particles.assign(numParticles, Particle{});
    for (Particle& p : particles)
    {
        // The draw order per particle is phase, speed, size, then deviation x, y, z; changing it
        // changes every later value.
        p.phase = RandomRange(0, 1, 0);
        p.speed = RandomRange(minSpeed, maxSpeed, 0);
        p.size = RandomRange(particleMinSize, particleMaxSize, 0);
        // x first here, unlike the other particle effects.
        p.deviation.x = RandomRange(minXDeviation, maxXDeviation, 0);
        p.deviation.y = RandomRange(minYDeviation, maxYDeviation, 0);
        p.deviation.z = RandomRange(minZDeviation, maxZDeviation, 0);
    }
    return true;
}

void ParticleSystem_LinearPath::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    // Evolution is widened to double, so the product with speed and the fmod run in double
    // precision.
    const double e = evolution.Evaluate(t);
    const float a = alpha.Evaluate(t);
    const float bx = XPositionBegin.Evaluate(t), by = YPositionBegin.Evaluate(t), bz = ZPositionBegin.Evaluate(t);
    // The path always runs toward increasing coordinates, by the distance
    // between beginning and end, whichever of them is larger.
    const double dx = LinearPathExtent(bx, XPositionEnd.Evaluate(t));
    const double dy = LinearPathExtent(by, YPositionEnd.Evaluate(t));
    const double dz = LinearPathExtent(bz, ZPositionEnd.Evaluate(t));

    glLoadIdentity();
    // The system is only translated here, never turned.
    glTranslatef(systemPosX.Evaluate(t), systemPosY.Evaluate(t), systemPosZ.Evaluate(t));
    BeginParticles(t, a);
    for (const Particle& p : particles)
    {
        glPushMatrix();
        glScalef(p.size, p.size, p.size);
        // Before the beginning (p below 0) for a negative sum.
        const double along = std::fmod(e * p.speed + p.phase, 1.0);
        // With along 0.3, dx 10, deviation 0.5 and bx 2, x is 3 + 0.5 + 2 = 5.5, before the size
        // scale.
        const float x = static_cast<float>(along * dx + p.deviation.x + bx);
        const float y = static_cast<float>(along * dy + p.deviation.y + by);
        const float z = static_cast<float>(along * dz + p.deviation.z + bz);
        // The square is 2 units wide around (x, y) at depth z, and the glScalef above then
        // multiplies it and its position by size.
        DrawSpriteQuad(x - 1, y - 1, x + 1, y + 1, z);
        glPopMatrix();
    }
    EndParticles();
    glPopMatrix();
}

bool ParticleSystem_LinearPath::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "ParticleSystem_LinearPath",
                     {
                         {"texture", &texture},
                         {"numParticles", &numParticles},
                         {"seed", &seed},
                         {"alpha", &alpha},
                         {"color", &color},
                         {"evolution", &evolution},
                         {"particleMinSize", &particleMinSize},
                         {"particleMaxSize", &particleMaxSize},
                         {"systemPosX", &systemPosX},
                         {"systemPosY", &systemPosY},
                         {"systemPosZ", &systemPosZ},
                         {"minSpeed", &minSpeed},
                         {"maxSpeed", &maxSpeed},
                         {"XPositionBegin", &XPositionBegin},
                         {"YPositionBegin", &YPositionBegin},
                         {"ZPositionBegin", &ZPositionBegin},
                         {"XPositionEnd", &XPositionEnd},
                         {"YPositionEnd", &YPositionEnd},
                         {"ZPositionEnd", &ZPositionEnd},
                         {"minXDeviation", &minXDeviation},
                         {"minYDeviation", &minYDeviation},
                         {"minZDeviation", &minZDeviation},
                         {"maxXDeviation", &maxXDeviation},
                         {"maxYDeviation", &maxYDeviation},
                         {"maxZDeviation", &maxZDeviation}
                     });
}
