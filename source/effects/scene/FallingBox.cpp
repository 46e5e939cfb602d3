/*
 * Provides shared particle logic for effects whose particles fall inside a box. PlaceParticle
 * seeds a particle at a random point within the box sized at time 0, with a downward speed and a
 * random rotation. StepParticles advances every particle only when its step timer reports that a
 * step is due, and it returns false otherwise. Any particle that leaves the box is moved back to
 * the box's top face. LoadBoxFrame then sets up the modelview matrix that the particles are drawn
 * in.
 */
#include "effects/scene/FallingBox.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "runtime/Random.h"

CFallingBox::CFallingBox(CDemo* demo) : CEffect(demo)
{
}

void CFallingBox::CheckParticleCount(const char* className) const
{
    // The label in the limit check names both the class and this effect's script name, so a report
    // points at the exact effect.
    CheckLimit(std::string(className) + " \"" + name + "\"", "numParticles", numParticles, kMaxParticles);
}

void CFallingBox::PlaceParticle(Particle& particle) const
{
    // Init places with the sizes at time 0, whatever relativeTiming says.
    const float z = RandomRange(-0.5f * boxSizeZ.Evaluate(0), 0.5f * boxSizeZ.Evaluate(0), 0);
    const float y = RandomRange(-0.5f * boxSizeY.Evaluate(0), 0.5f * boxSizeY.Evaluate(0), 0);
    const float x = RandomRange(-0.5f * boxSizeX.Evaluate(0), 0.5f * boxSizeX.Evaluate(0), 0);
    particle.position.Set(x, y, z);
    // The vertical speed lies between -minVelocity and -maxVelocity, which is downward when both
    // are positive. The x and z components start at zero.
    particle.velocity.Set(0, RandomRange(-minVelocity, -maxVelocity, 0), 0);
    particle.rotation = RandomRange(minRotation.Evaluate(0), maxRotation.Evaluate(0), 0);
}

bool CFallingBox::StepParticles(int32_t t)
{
    // When no step is due, the positions stay untouched and the caller is told so by the false
    // result.
    if (!step.Step(t, interval.Evaluate(t)))
        return false;
    const float hx = 0.5f * boxSizeX.Evaluate(t);
    const float hy = 0.5f * boxSizeY.Evaluate(t);
    const float hz = 0.5f * boxSizeZ.Evaluate(t);
    const float m = velocityMultiplier.Evaluate(t);
    for (Particle& particle : particles)
    {
        CVector3& p = particle.position;
        p += particle.velocity * m;
        // The bounds are inclusive, so a particle lying exactly on a face stays where it is.
        const bool inside = -hx <= p.x && p.x <= hx && -hy <= p.y && p.y <= hy && -hz <= p.z && p.z <= hz;
        if (inside)
            continue;
        const float z = RandomRange(-hz, hz, 0);
        const float x = RandomRange(-hx, hx, 0);
        // A particle that escapes reappears on the top face at a random x and z and keeps its
        // velocity. For example, with boxSizeY = 4 it reappears at y = 2.
        p.Set(x, hy, z);
    }
    return true;
}

void CFallingBox::LoadBoxFrame(int32_t t) const
{
    // Because the translation comes before the turns, the box rotates about its own translated
    // centre rather than about the world origin.
    glLoadIdentity();
    glTranslatef(translationX.Evaluate(t), translationY.Evaluate(t), translationZ.Evaluate(t));
    TurnXyz(rotationX.Evaluate(t), rotationY.Evaluate(t), rotationZ.Evaluate(t));
}
