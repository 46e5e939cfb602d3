/*
 * Registers the explosion. Init goes through InitSystem, then draws a direction, an unread value
 * and a size for each particle, with every particle starting at the origin. Render builds a
 * corner-turning matrix from the system's rotation, places the system by a translation and
 * TurnXyz, and draws each square at its position plus evolution times its direction, scaled by its
 * size. BeginParticles and EndParticles bracket the drawing, and the push and pop around the whole
 * of Render restore the caller's model view.
 */
#include "effects/scene/ParticleSystem_Explosion.h"

#include <cmath>

#include "effects/screen/FullFrame.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(ParticleSystem_Explosion)

ParticleSystem_Explosion::ParticleSystem_Explosion(CDemo* demo) : CParticleSystem(demo)
{
}

bool ParticleSystem_Explosion::Init()
{
    // InitSystem runs before any draw, so the seed it applies fixes every value drawn below.
    InitSystem("ParticleSystem_Explosion");
    particles.assign(numParticles, Particle{});
    for (Particle& p : particles)
    {
        p.position = CVector3(0, 0, 0);
        // The direction is used as drawn, without normalising, so particles along diagonals travel
        // farther per unit of evolution.
        p.direction = RandomZyx({-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0});
        // This value is still drawn between direction and size; removing the draw would change
        // every size and every later particle.
        p.unused = RandomRange(0, 1, 0);
        p.size = RandomRange(particleMinSize, particleMaxSize, 0);
    }
    corners = {CVector4(-1, -1, 0, 1), CVector4(-1, 1, 0, 1), CVector4(1, 1, 0, 1), CVector4(1, -1, 0, 1)};
    return true;
}

void ParticleSystem_Explosion::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float e = evolution.Evaluate(t);
    const float a = alpha.Evaluate(t);
    const float px = systemPosX.Evaluate(t), py = systemPosY.Evaluate(t), pz = systemPosZ.Evaluate(t);
    const float rx = systemRotX.Evaluate(t), ry = systemRotY.Evaluate(t), rz = systemRotZ.Evaluate(t);

    // Multiplying by this factor converts the degree curves to radians for cos and sin.
    const float toRadians = 0.0174532924f;
    const float cx = std::cos(rx * toRadians), sx = std::sin(rx * toRadians);
    const float cy = std::cos(ry * toRadians), sy = std::sin(ry * toRadians);
    const float cz = std::cos(rz * toRadians), sz = std::sin(rz * toRadians);
    // Turns each square back against the system's rotation, so that under a
    // turn about x or y alone the squares keep facing the viewer.
    rotation = CMatrix4(cz * cy + sz * sy * sx, sz * cx, cz * sy - sz * cy * sx, 0,
                        cz * sy * sx - sz * cy, cz * cx, -sz * sy - cz * cy * sx, 0,
                        -sy * cx, sx, cy * cx, 0,
                        0, 0, 0, 1);
    // The corners are turned once per frame and shared by all particles.
    for (std::size_t k = 0; k < corners.size(); ++k)
        turnedCorners[k] = corners[k].Transform(rotation);

    // The identity discards the caller's matrix inside the push above; the system then takes its
    // translation, followed by its turns about x, y and z.
    glLoadIdentity();
    glTranslatef(px, py, pz);
    TurnXyz(rx, ry, rz);
    BeginParticles(t, a);
    // Together, texS and texT give (0,0), (0,1), (1,1) and (1,0), in the order of the corners.
    const float texS[4] = {0, 0, 1, 1};
    const float texT[4] = {0, 1, 1, 0};
    for (const Particle& p : particles)
    {
        glPushMatrix();
        // The scale covers the centre too: with size 0.5, direction (1,0,0) and evolution 4, the
        // centre at 4 lands at 2, and the square spans 1 unit.
        glScalef(p.size, p.size, p.size);
        const CVector3 c(p.position.x + e * p.direction.x, p.position.y + e * p.direction.y,
                         p.position.z + e * p.direction.z);
        glBegin(GL_QUADS);
        for (std::size_t k = 0; k < turnedCorners.size(); ++k)
        {
            glTexCoord2f(texS[k], texT[k]);
            glVertex3f(c.x + turnedCorners[k].x, c.y + turnedCorners[k].y, c.z + turnedCorners[k].z);
        }
        glEnd();
        glPopMatrix();
    }
    EndParticles();
    glPopMatrix();
}

bool ParticleSystem_Explosion::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "ParticleSystem_Explosion",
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
                         {"systemRotX", &systemRotX},
                         {"systemRotY", &systemRotY},
                         {"systemRotZ", &systemRotZ}
                     });
}
