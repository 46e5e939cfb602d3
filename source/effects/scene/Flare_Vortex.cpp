/*
 * Registers the vortex effect. Init draws each ray's angle, speed, kernel offset and sizes from
 * the shared random generator. Render asks the step object whether a new interval has begun and,
 * if so, advances every angle by its velocity. It then draws each ray as a bar through the
 * animated centre, with its kernel as a square beside it. Angles live in particles and are changed
 * in place, so Render carries state from frame to frame.
 */
#include "effects/scene/Flare_Vortex.h"

#include "effects/scene/Sprites.h"
#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Flare_Vortex)

Flare_Vortex::Flare_Vortex(CDemo* demo) : CEffect(demo)
{
}

bool Flare_Vortex::Init()
{
    textureEntry = FindNamed(demo->textures, texture, "Flare_Vortex", "texture");
    // A negative count is clamped to 0 before the check, so it gives an empty vector rather than a
    // huge size_t.
    const int32_t count = numParticles > 0 ? numParticles : 0;
    CheckParticleCount("Flare_Vortex", name, count);
    particles.assign(static_cast<std::size_t>(count), Particle{});
    for (Particle& ray : particles)
    {
        // The five draws happen in this order for each ray in turn; reordering them changes every
        // value drawn after.
        ray.angle = RandomRange(0, 360, 0);
        ray.velocity = RandomRange(0, maxVelocity, 0);
        ray.offset = RandomRange(-kernelOffset, kernelOffset, 0);
        ray.kernelSize = RandomRange(kernelSizeMin, kernelSizeMax, 0);
        ray.raySize = RandomRange(raySizeMin, raySizeMax, 0);
    }
    return true;
}

void Flare_Vortex::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    // Step runs every frame, before the centre is read, so the interval curve is evaluated even
    // when no ray turns.
    const bool newInterval = step.Step(t, interval.Evaluate(t));
    const float cx = centerX.Evaluate(t) * static_cast<float>(processWidth);
    const float cy = centerY.Evaluate(t) * static_cast<float>(processHeight);
    if (newInterval)
        for (Particle& ray : particles)
            ray.angle += ray.velocity;

    BeginOrtho(processWidth, processHeight);
    BeginBlending();
    textureEntry->Bind(t);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    for (const Particle& ray : particles)
    {
        // Each ray starts again from the identity, so one ray's translation and turn never add to
        // the next.
        glLoadIdentity();
        glTranslatef(cx, cy, 0);
        glRotatef(ray.angle, 0, 0, 1);
        const float h = ray.raySize * 0.5f;
        // The bar is raySize long along the turned x axis and runs from -4 to 4 in y, centred on
        // the vortex centre.
        DrawSpriteQuad(-h, -4, h, 4, 0);
        // Applied after the turn, the shift moves the kernel along both turned axes: an offset of
        // 10 places it about 14.1 pixels out along the ray's diagonal.
        glTranslatef(ray.offset, ray.offset, 0);
        const float k = ray.kernelSize * 0.5f;
        DrawSpriteQuad(-k, -k, k, k, 0);
    }
    textureEntry->Unbind();
    EndBlending();
    // EndOrtho's model-view pop undoes the push above; this one undoes BeginOrtho's.
    EndOrtho();
    glPopMatrix();
}

bool Flare_Vortex::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Flare_Vortex",
                     {
                         {"texture", &texture},
                         {"interval", &interval},
                         {"numParticles", &numParticles},
                         {"centerX", &centerX},
                         {"centerY", &centerY},
                         {"maxVelocity", &maxVelocity},
                         {"kernelOffset", &kernelOffset},
                         {"kernelSizeMax", &kernelSizeMax},
                         {"kernelSizeMin", &kernelSizeMin},
                         {"raySizeMax", &raySizeMax},
                         {"raySizeMin", &raySizeMin}
                     });
}
