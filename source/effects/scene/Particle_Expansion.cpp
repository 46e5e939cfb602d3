#include "effects/scene/Particle_Expansion.h"

#include "effects/scene/Sprites.h"
#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Particle_Expansion)

Particle_Expansion::Particle_Expansion(CDemo* demo) : CEffect(demo)
{
}

bool Particle_Expansion::Init()
{
    textureEntry = FindNamed(demo->textures, texture, "Particle_Expansion", "texture");
    numParticles = kParticles;
    for (Particle& p : particles)
    {
        p.position = RandomZyx({-512, -255, 0}, {-5, 5, 2}, {-5, 5, 2});
        // x and y are never read, but drawn: later values depend on them.
        p.velocity = RandomZyx({0, 10, 0}, {-0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0});
        p.angle = RandomRange(0, 360, 0);
    }
    return true;
}

void Particle_Expansion::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    if (step.Step(t, interval.Evaluate(t)))
        for (Particle& p : particles)
        {
            p.position.z += p.velocity.z;
            p.angle += 1.0f;
            // Up to +255: such a particle stays behind the viewer until its next step.
            if (p.position.z > 0)
                p.position = RandomZyx({-512, 255, 0}, {-10, 10, 19}, {-10, 10, 19});
        }

    BeginBlending();
    textureEntry->Bind(t);
    glColor4f(1, 1, 1, 1);
    // The model view is replaced, not pushed: the last particle's turn stays.
    for (const Particle& p : particles)
    {
        glLoadIdentity();
        glRotatef(p.angle, 0, 0, 1);
        const CVector3& c = p.position;
        DrawSpriteQuad(c.x - 1, c.y - 1, c.x + 1, c.y + 1, c.z);
    }
    textureEntry->Unbind();
    EndBlending();
}

bool Particle_Expansion::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Particle_Expansion",
                     {
                         {"texture", &texture},
                         {"interval", &interval}
                     });
}
