/*
 * Registers snow on the falling-box base. Init places the flakes, draws a size for each and sets
 * four unit corners. Render rebuilds a turn matrix from the box's rotation curves and turns the
 * corners by it, once for all flakes. It then steps the particles and draws each flake as a
 * textured quad of the turned corners around its position, scaled by its size. Depth testing is
 * off while the flakes are drawn.
 */
#include "effects/scene/Nature_Snow.h"

#include <cmath>

#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Nature_Snow)

Nature_Snow::Nature_Snow(CDemo* demo) : CFallingBox(demo)
{
}

bool Nature_Snow::Init()
{
    textureEntry = FindNamed(demo->textures, textureName, "Nature_Snow", "texture", "textureName");
    CheckParticleCount("Nature_Snow");
    particles.assign(numParticles, Particle());
    // sizes runs parallel to particles, and both are indexed by the same i.
    sizes.assign(numParticles, 0.0f);
    for (std::size_t i = 0; i < particles.size(); ++i)
    {
        PlaceParticle(particles[i]);
        // Each flake's PlaceParticle draws are followed by its size draw, so the two sequences
        // interleave and the order fixes every value.
        sizes[i] = RandomRange(minFlakeSize, maxFlakeSize, 0);
    }
    // The corners span -1 to 1, so a flake of size s is 2s wide in box units.
    corners[0] = CVector4(-1, -1, 0, 1);
    corners[1] = CVector4(-1, 1, 0, 1);
    corners[2] = CVector4(1, 1, 0, 1);
    corners[3] = CVector4(1, -1, 0, 1);
    return true;
}

void Nature_Snow::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();

    // The corner turn undoes the box's turns about x and y; its turn about z
    // is applied once more instead of undone.
    const float degrees = 0.017453292f;
    const float a = rotationX.Evaluate(t) * degrees;
    const float b = rotationY.Evaluate(t) * degrees;
    const float c = rotationZ.Evaluate(t) * degrees;
    const float cx = std::cos(a), sx = std::sin(a);
    const float cy = std::cos(b), sy = std::sin(b);
    const float cz = std::cos(c), sz = std::sin(c);
    cornerMatrix = CMatrix4(cz * cy + sz * sy * sx, sz * cx, cz * sy - sz * cy * sx, 0,
                            cz * sy * sx - sz * cy, cz * cx, -sz * sy - cz * cy * sx, 0,
                            -sy * cx, sx, cy * cx, 0,
                            0, 0, 0, 1);
    for (int k = 0; k < 4; ++k)
        turnedCorners[k] = corners[k].Transform(cornerMatrix);

    StepParticles(t);

    LoadBoxFrame(t);
    // Depth testing is switched off for the flakes and back on after them, so flakes are not
    // hidden by depth.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    textureEntry->Bind(t);
    ScissorOn(demo);
    static const float kCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (std::size_t i = 0; i < particles.size(); ++i)
    {
        const CVector3& p = particles[i].position;
        glPushMatrix();
        // The scale also applies to the position: a flake of size 2 at (1, 0, 0) is centred at (2,
        // 0, 0) in box units and is 4 units wide.
        glScalef(sizes[i], sizes[i], sizes[i]);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k)
        {
            // The texture coordinates follow the corners' order, so each corner takes one corner
            // of the texture.
            glTexCoord2f(kCoords[k][0], kCoords[k][1]);
            glVertex3f(turnedCorners[k].x + p.x, turnedCorners[k].y + p.y, turnedCorners[k].z + p.z);
        }
        glEnd();
        glPopMatrix();
    }
    ScissorOff(demo);
    textureEntry->Unbind();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

bool Nature_Snow::Parse(CTokenizer& tokenizer)
{
    return ParseBoxKeys(tokenizer, "Nature_Snow", SEffectKey{"textureName", &textureName},
                        SEffectKey{"maxFlakeSize", &maxFlakeSize}, SEffectKey{"minFlakeSize", &minFlakeSize});
}
