/*
 * Registers rain on the falling-box base. Init sizes and places the drops. Each Render steps them,
 * turns on fog and alpha blending, loads the box frame, and draws every drop as a two-vertex line
 * that fades from alpha to zero.
 */
#include "effects/scene/Nature_Rain.h"

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Nature_Rain)

Nature_Rain::Nature_Rain(CDemo* demo) : CFallingBox(demo)
{
}

bool Nature_Rain::Init()
{
    // The check comes before assign, so an oversized count throws before anything is allocated.
    CheckParticleCount("Nature_Rain");
    particles.assign(numParticles, Particle());
    for (Particle& drop : particles)
        PlaceParticle(drop);
    return true;
}

void Nature_Rain::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float d = dropLength.Evaluate(t);
    const float a = alpha.Evaluate(t);
    glPushMatrix();
    // Stepping comes before drawing, so a drop respawned this frame is already drawn at its new
    // place.
    StepParticles(t);

    // Nothing switches the fog off again: whatever is drawn later is fogged.
    const GLfloat fogColour[4] = {1, 1, 1, 1};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_DENSITY, 0.2f);
    glHint(GL_FOG_HINT, GL_NICEST);

    LoadBoxFrame(t);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ScissorOn(demo);
    for (const Particle& drop : particles)
    {
        const CVector3& p = drop.position;
        glPushMatrix();
        // Each drop's turn about the box's z axis is pushed and popped on its own, so turns never
        // add up across drops.
        glRotatef(drop.rotation, 0, 0, 1);
        glBegin(GL_LINES);
        glColor4f(1, 1, 1, a);
        glVertex3f(p.x, p.y, p.z);
        glColor4f(1, 1, 1, 0);
        // The tail lies dropLength above the head along box y: with d 0.5 and a head at y 2, the
        // tail is at 2.5.
        glVertex3f(p.x, p.y + d, p.z);
        glEnd();
        glPopMatrix();
    }
    ScissorOff(demo);
    glDisable(GL_BLEND);
    glPopMatrix();
}

bool Nature_Rain::Parse(CTokenizer& tokenizer)
{
    return ParseBoxKeys(tokenizer, "Nature_Rain");
}
