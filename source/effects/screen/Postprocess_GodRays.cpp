/*
 * Draws soft light rays over the frame. Init turns the fractional bounds into pixels in place and
 * builds a fixed set of rays from a seeded generator. Render draws each ray as a quad strip from
 * the top edge to the bottom edge. Each ray is brightest along its centre line and fades to
 * transparent at both sides, and its bottom end is shifted by evolution times the ray's velocity.
 */
#include "effects/screen/Postprocess_GodRays.h"

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Postprocess_GodRays)

Postprocess_GodRays::Postprocess_GodRays(CDemo* demo) : CEffect(demo)
{
}

Postprocess_GodRays::~Postprocess_GodRays() = default;

bool Postprocess_GodRays::Init()
{
    // A numRays of 0 or below skips the check and yields no rays.
    if (numRays > 0)
        CheckLimit(Label("Postprocess_GodRays"), "numRays", numRays, kMaxRays);

    // The bounds become pixels (widths halved) once, here.
    const float w = static_cast<float>(processWidth);
    positionTopMax = w * positionTopMax;
    positionTopMin = w * positionTopMin;
    // With processWidth 640, a widthTopMax of 0.1 becomes a half width of 32 pixels.
    widthTopMax = w * widthTopMax * 0.5f;
    widthTopMin = w * widthTopMin * 0.5f;
    widthBottomMax = w * widthBottomMax * 0.5f;
    widthBottomMin = w * widthBottomMin * 0.5f;

    // A negative count becomes an empty vector and is never converted into a huge size.
    rays.assign(numRays > 0 ? static_cast<std::size_t>(numRays) : 0, Ray{});
    // Each ray draws its values in a fixed order, so one seed always gives the same rays.
    SeedRandom(static_cast<uint32_t>(seed));
    for (Ray& ray : rays)
    {
        ray.positionTop = RandomRange(positionTopMin, positionTopMax, 0.0f);
        // Unused, but it advances the generator and every later value depends on that.
        RandomRange(-20.0f, 20.0f, 0.0f);
        // Velocity is not scaled by the width. Render multiplies it by evolution as a pixel
        // offset.
        ray.velocity = RandomRange(velocityMin, velocityMax, 0.0f);
        ray.halfWidthTop = RandomRange(widthTopMin, widthTopMax, 0.0f);
        ray.halfWidthBottom = RandomRange(widthBottomMin, widthBottomMax, 0.0f);
    }
    return true;
}

void Postprocess_GodRays::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float aT = alphaTop.Evaluate(t);
    const float aB = alphaBottom.Evaluate(t);
    const float e = evolution.Evaluate(t);
    const float h = static_cast<float>(processHeight);

    glPushMatrix();
    glLoadIdentity();
    BeginOrtho(processWidth, processHeight);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ScissorOn(demo);

    for (const Ray& ray : rays)
    {
        const float top = ray.positionTop;
        // positionTop 300, velocity 20 and evolution 2.5 place the bottom at 350.
        const float bottom = top + e * ray.velocity;
        // The vertex pairs run left edge, centre, right edge, making two quads. Alpha is 0 at the
        // edges and aT or aB at the centre, so interpolation fades each side outward.
        glBegin(GL_QUAD_STRIP);
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glVertex2f(top - ray.halfWidthTop, h);
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glVertex2f(bottom - ray.halfWidthBottom, 0.0f);
        glColor4f(1.0f, 1.0f, 1.0f, aT);
        glVertex2f(top, h);
        glColor4f(1.0f, 1.0f, 1.0f, aB);
        glVertex2f(bottom, 0.0f);
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glVertex2f(top + ray.halfWidthTop, h);
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glVertex2f(bottom + ray.halfWidthBottom, 0.0f);
        glEnd();
    }

    // Blending off and depth test on are restored before the matrices are popped.
    ScissorOff(demo);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    EndOrtho();
    glPopMatrix();
}

bool Postprocess_GodRays::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Postprocess_GodRays",
                     {
                         {"numRays", &numRays},
                         {"positionTopMax", &positionTopMax},
                         {"positionTopMin", &positionTopMin},
                         {"widthTopMax", &widthTopMax},
                         {"widthTopMin", &widthTopMin},
                         {"widthBottomMax", &widthBottomMax},
                         {"widthBottomMin", &widthBottomMin},
                         {"velocityMax", &velocityMax},
                         {"velocityMin", &velocityMin},
                         {"alphaTop", &alphaTop},
                         {"alphaBottom", &alphaBottom},
                         {"evolution", &evolution},
                         {"seed", &seed}
                     });
}
