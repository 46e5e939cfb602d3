/*
 * A small flame of textured quads that rise and change colour once per interval. Init fills the
 * vector with kParticles particles and starts each one through Respawn. Render advances the
 * interval step and, when it fires, moves every particle with UpdateParticles. It then draws each
 * particle as a 0.2 by 0.4 quad at its position, tinted by its own colour. A particle higher than
 * 3 is not moved on that step but restarted at the base.
 */
#include "effects/scene/Particle_Fire.h"

#include "effects/scene/Sprites.h"
#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Particle_Fire)

Particle_Fire::Particle_Fire(CDemo* demo) : CEffect(demo)
{
}

bool Particle_Fire::Init()
{
    textureEntry = FindNamed(demo->textures, texture, "Particle_Fire", "texture");
    numParticles = kParticles;
    particles.assign(kParticles, Particle{});
    for (int32_t i = 0; i < numParticles; ++i)
        Respawn(i);
    return true;
}

void Particle_Fire::Respawn(int32_t index)
{
    Particle& p = particles[static_cast<std::size_t>(index)];
    // The x draw comes before the velocity draw, so swapping them changes every seeded flame. The
    // base line spans x from -0.2 to 0.2 at height 0.
    const float x = RandomRange(-0.2f, 0.2f, 0);
    p.position = CVector4(x, 0, 0, 1);
    const float vy = RandomRange(0.1f, 0.2f, 0);
    p.velocity = CVector4(0, vy, 0, 1);
    p.color = CColor(0.9843f, 1, 0.9412f, 1);
}

void Particle_Fire::UpdateParticles()
{
    for (std::size_t i = 0; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        if (p.position.y > 3.0f)
        {
            Respawn(static_cast<int32_t>(i));
            continue;
        }
        // The colour follows the height before the move.
        const float f = p.position.y * 0.33333334f;
        p.position.x += p.velocity.x;
        p.position.y += p.velocity.y;
        p.position.z += p.velocity.z;
        // Red depends only on the current height, while green, blue and alpha are multiplied in
        // and so compound over the steps. At y = 1.5, f is 0.5, so red becomes 0.66 and green
        // halves on that step.
        p.color.r = 1 - 0.68f * f;
        p.color.g *= 1 - f;
        p.color.b *= 1 - 0.94f * f;
        p.color.a *= 2 - f;
    }
}

void Particle_Fire::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    if (step.Step(t, interval.Evaluate(t)))
        UpdateParticles();

    BeginBlending();
    textureEntry->Bind(t);
    ScissorOn(demo);
    // The model view is replaced, not pushed.
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    for (const Particle& p : particles)
    {
        glColor4f(p.color.r, p.color.g, p.color.b, p.color.a);
        const CVector4& c = p.position;
        DrawSpriteQuad(c.x - 0.1f, c.y - 0.2f, c.x + 0.1f, c.y + 0.2f, c.z);
    }
    ScissorOff(demo);
    textureEntry->Unbind();
    EndBlending();
}

bool Particle_Fire::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Particle_Fire",
                     {
                         {"texture", &texture},
                         {"interval", &interval}
                     });
}
