/*
 * Shared helpers for the full-frame screen effects. These are float to int conversion that never
 * overflows, scissor toggles gated by the demo flag, and paired Begin/End functions that set and
 * then reset global GL state. The rest are quad drawing in process pixels, a two-texture-unit blur
 * set-up with its doubling pass loop, and the framing used by piece transitions. Validation
 * helpers throw std::string messages for script values that are out of range, and grid and mesh
 * sizing turns script counts into drawing and texture steps. Each End assumes its Begin ran first,
 * and it sets fixed states rather than restoring saved ones.
 */
#include "effects/screen/FullFrame.h"

#include <cmath>
#include <limits>

#include "resources/TextureBuffer.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "script/Tokenizer.h"

int32_t TruncToInt32(float value)
{
    // The comparison is false for NaN as well.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    // The check rules out NaN and anything outside the int32 range first, so this cast is defined.
    // 3.9f gives 3 and -3.9f gives -3. 2^31 itself is rejected because the upper bound is strict.
    return static_cast<int32_t>(value);
}

int32_t TruncToInt32(double value)
{
    // In double precision, values just under 2^31 pass: 2147483647.5 gives 2147483647.
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void ScissorOn(const CDemo* demo)
{
    if (demo->scissorActive)
        glEnable(GL_SCISSOR_TEST);
}

void ScissorOff(const CDemo* demo)
{
    if (demo->scissorActive)
        glDisable(GL_SCISSOR_TEST);
}

void BeginOverlay(const CDemo* demo, int32_t width, int32_t height)
{
    // The model-view push comes before BeginOrtho, and EndOverlay pops it only after EndOrtho, so
    // the two nest.
    glPushMatrix();
    BeginOrtho(width, height);
    ScissorOn(demo);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void EndOverlay(const CDemo* demo)
{
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    ScissorOff(demo);
    EndOrtho();
    glPopMatrix();
}

void DrawFullQuad(int32_t width, int32_t height, float s0, float t0, float s1, float t1)
{
    // t0 goes with y = 0 and t1 with y = height. Passing s1 < s0 or t1 < t0 mirrors the picture.
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2i(0, 0);
    glTexCoord2f(s0, t1);
    glVertex2i(0, height);
    glTexCoord2f(s1, t1);
    glVertex2i(width, height);
    glTexCoord2f(s1, t0);
    glVertex2i(width, 0);
    glEnd();
}

void DrawQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1)
{
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y0);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y1);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y0);
    glEnd();
}

void DrawPlainQuad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

void DrawFullQuad2Units(int32_t width, int32_t height, const SCornerCoords& unit0, const SCornerCoords& unit1)
{
    // These follow DrawFullQuad's corner order, so SCornerCoords index k lands on corner k.
    const int32_t xs[4] = {0, 0, width, width};
    const int32_t ys[4] = {0, height, height, 0};
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; ++corner)
    {
        // The coordinates of both units must be set before glVertex2i, which emits the vertex with
        // the current attributes.
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, unit0.s[corner], unit0.t[corner]);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, unit1.s[corner], unit1.t[corner]);
        glVertex2i(xs[corner], ys[corner]);
    }
    glEnd();
}

void SetupBlurUnits(const CTextureBuffer& unit0Buffer, const CTextureBuffer& unit1Buffer)
{
    // The colour's RGB is white, so MODULATE passes unit 0's texture colour through unchanged. The
    // 0.66 is the primary colour's alpha.
    glColor4f(1.0f, 1.0f, 1.0f, 0.66f);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    unit0Buffer.Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    unit1Buffer.Bind();
    // INTERPOLATE takes the constant as its weight, so a previous value of 0.2 and a texel of 0.8
    // give 0.5.
    const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, half);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
}

void RunBlurPasses(int32_t width, int32_t height, int32_t radius, float displacement, bool horizontal, bool vertical,
                   EBlurWindows windows, const CTextureBuffer& result)
{
    const bool stretch = windows == EBlurWindows::Stretch;
    // 64 bits: doubling past 2^30 must end the loop, not wrap back below radius.
    for (int64_t i = 1; i <= radius; i *= 2)
    {
        // With displacement 1 and width 640, i = 4 gives 4/640 = 0.00625. A radius of 5 runs i =
        // 1, 2 and 4, which is three steps.
        const float ox = static_cast<float>(i) * displacement / static_cast<float>(width);
        const float oy = static_cast<float>(i) * displacement / static_cast<float>(height);
        if (horizontal)
        {
            // With Stretch, unit 1 samples ox to the right of unit 0 at every corner. With Shift,
            // the two samples are 2 * ox apart.
            const SCornerCoords unit0 = stretch ? SCornerCoords{{0, 0, 1 - ox, 1 - ox}, {0, 1, 1, 0}}
                                                : SCornerCoords{{-ox, -ox, 1 - ox, 1 - ox}, {0, 1, 1, 0}};
            const SCornerCoords unit1 = stretch ? SCornerCoords{{ox, ox, 1, 1}, {0, 1, 1, 0}}
                                                : SCornerCoords{{ox, ox, 1 + ox, 1 + ox}, {0, 1, 1, 0}};
            DrawFullQuad2Units(width, height, unit0, unit1);
            // Each pass's output is copied into result before the next quad is drawn.
            result.CopyFramebuffer();
        }
        if (vertical)
        {
            // Vertically, unit 0 is the window that sits oy higher, the reverse of the horizontal
            // pass.
            const SCornerCoords unit0 = stretch ? SCornerCoords{{0, 0, 1, 1}, {oy, 1, 1, oy}}
                                                : SCornerCoords{{0, 0, 1, 1}, {oy, 1 + oy, 1 + oy, oy}};
            const SCornerCoords unit1 = stretch ? SCornerCoords{{0, 0, 1, 1}, {0, 1 - oy, 1 - oy, 0}}
                                                : SCornerCoords{{0, 0, 1, 1}, {-oy, 1 - oy, 1 - oy, -oy}};
            DrawFullQuad2Units(width, height, unit0, unit1);
            result.CopyFramebuffer();
        }
    }
}

void DisableBlurUnits(GLenum target)
{
    // Unit 1 is handled first so that unit 0 ends up active.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(target);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(target);
}

void TurnXyz(float angleX, float angleY, float angleZ)
{
    // glRotatef multiplies on the right, so vertices are turned about z first, then y, then x.
    glRotatef(angleX, 1, 0, 0);
    glRotatef(angleY, 0, 1, 0);
    glRotatef(angleZ, 0, 0, 1);
}

void PlaceQuad(float x, float y, float z, float width, float height, float angleX, float angleY, float angleZ)
{
    // Vertices are rotated first, then scaled, then translated. A quad turned about z is therefore
    // stretched after turning.
    glTranslatef(x, y, z);
    glScalef(width, height, 1);
    TurnXyz(angleX, angleY, angleZ);
}

void BeginBlending()
{
    // EndBlending sets blending off and depth on as fixed values, whatever was in force before
    // this call.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void EndBlending()
{
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void BeginBlendedPieces()
{
    BeginBlending();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void DrawLowerPicture(int32_t width, int32_t height, const CTextureBuffer& lower)
{
    // The clear runs before the lower picture is drawn, so nothing of the earlier frame remains
    // under it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginOrtho(width, height);
    glLoadIdentity();
    BeginBlendedPieces();
    // lower stays bound after the call, so pieces drawn next sample it unless the caller binds
    // another buffer.
    lower.Bind();
    DrawFullQuad(width, height);
}

void EndPieces(const CTextureBuffer& upper, const CDemo* demo)
{
    upper.Unbind();
    ScissorOff(demo);
    EndBlending();
    EndOrtho();
}

void DrawCell(const SCellSize& size, uint32_t i, uint32_t j, float dx, float dy, float z)
{
    // With cells of 160 x 120, i = 1, j = 2 and dx = dy = 5, the corners are (165, 245), (160,
    // 360), (315, 355) and (320, 240).
    const float x0 = static_cast<float>(i) * size.width;
    const float y0 = static_cast<float>(j) * size.height;
    const float s0 = static_cast<float>(i) * size.texWidth;
    const float t0 = static_cast<float>(j) * size.texHeight;
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(x0 + dx, y0 + dy, z);
    glTexCoord2f(s0, t0 + size.texHeight);
    glVertex3f(x0, y0 + size.height, z);
    glTexCoord2f(s0 + size.texWidth, t0 + size.texHeight);
    glVertex3f(x0 + size.width - dx, y0 + size.height - dy, z);
    glTexCoord2f(s0 + size.texWidth, t0);
    glVertex3f(x0 + size.width, y0, z);
    glEnd();
}

namespace
{

// The index arrives as int64, so a negative int32 and a large uint32 both compare correctly
// against count. With 3 buffers, an index of 5 throws "… 5 is outside 0..2".
CTextureBuffer* BufferAt(const CDemo* demo, const std::string& effect, const char* key, int64_t index,
                         const std::string& shown)
{
    const std::size_t count = demo->textureBuffers.size();
    if (index >= 0 && static_cast<uint64_t>(index) < count)
        return demo->textureBuffers[static_cast<std::size_t>(index)];
    // Zero buffers get their own message, because count - 1 would wrap around.
    if (count == 0)
        throw effect + ": " + key + " " + shown + " names a texture buffer, but there are none (numTextureBuffers 0)";
    throw effect + ": " + key + " " + shown + " is outside 0.." + std::to_string(count - 1);
}

void Limit(const std::string& effect, const char* key, bool above, const std::string& shown, uint64_t limit)
{
    if (above)
        throw effect + ": " + key + " " + shown + " is above the limit " + std::to_string(limit);
}

} // namespace

CTextureBuffer* TextureBufferAt(const CDemo* demo, const std::string& effect, const char* key, int32_t index)
{
    return BufferAt(demo, effect, key, index, ScriptValue(index));
}

CTextureBuffer* TextureBufferAt(const CDemo* demo, const std::string& effect, const char* key, uint32_t index)
{
    return BufferAt(demo, effect, key, index, ScriptValue(index));
}

void CheckLimit(const std::string& effect, const char* key, int32_t value, uint64_t limit)
{
    // A negative value is never above the limit here, so -1 passes.
    Limit(effect, key, value > 0 && static_cast<uint64_t>(value) > limit, ScriptValue(value), limit);
}

void CheckLimit(const std::string& effect, const char* key, uint32_t value, uint64_t limit)
{
    Limit(effect, key, value > limit, ScriptValue(value), limit);
}

void CheckRange(const std::string& effect, const char* key, uint32_t value, uint32_t lo, uint32_t hi)
{
    // With lo 1 and hi 4, values 0 and 5 throw, and values 1 through 4 pass.
    if (value < lo || value > hi)
        throw effect + ": " + key + " " + ScriptValue(value) + " is outside " + std::to_string(lo) + ".." +
            std::to_string(hi);
}

SCellSize MeshCells(const std::string& effectName, uint32_t meshSizeX, uint32_t meshSizeY, uint32_t maxMesh,
                    int32_t width, int32_t height)
{
    CheckLimit(effectName, "meshSizeX", meshSizeX, maxMesh);
    CheckLimit(effectName, "meshSizeY", meshSizeY, maxMesh);
    // Starting from zeros, a side of 0 returns cells of no size.
    SCellSize cells{0.0f, 0.0f, 0.0f, 0.0f};
    if (meshSizeX > 0 && meshSizeY > 0)
    {
        // With width 640 and meshSizeX 4, this gives 160 pixels and texWidth 0.25.
        cells.width = static_cast<float>(width) / static_cast<float>(meshSizeX);
        cells.height = static_cast<float>(height) / static_cast<float>(meshSizeY);
        cells.texWidth = cells.width / static_cast<float>(width);
        cells.texHeight = cells.height / static_cast<float>(height);
    }
    return cells;
}

void CopyAndClear(const CTextureBuffer& buffer)
{
    // The frame must be copied before the clear, or the buffer would hold a blank frame.
    buffer.CopyFramebuffer();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BeginPixelDraw(const CTextureBuffer& buffer, const CDemo* demo, int32_t width, int32_t height)
{
    // EndPixelDraw undoes these in reverse order: scissor, then binding, then ortho.
    BeginOrtho(width, height);
    buffer.Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ScissorOn(demo);
}

void EndPixelDraw(const CTextureBuffer& buffer, const CDemo* demo)
{
    ScissorOff(demo);
    buffer.Unbind();
    EndOrtho();
}

void BeginBlendedDraw(const CTextureBuffer& buffer, const CDemo* demo)
{
    // EndBlendedDraw reverses the scissor and the binding, then sets blending off and depth on.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    buffer.Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ScissorOn(demo);
}

void EndBlendedDraw(const CTextureBuffer& buffer, const CDemo* demo)
{
    ScissorOff(demo);
    buffer.Unbind();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void SQuadGrid::Layout(const std::string& effectName, uint32_t maxQuads)
{
    // Both checks throw before any field is written, so a failed Layout leaves the earlier sizes
    // in place.
    CheckLimit(effectName, "numQuadsX", numQuadsX, maxQuads);
    CheckLimit(effectName, "numQuadsY", numQuadsY, maxQuads);
    // The grid's width and height are set even for an empty grid, so PlaceInView still centres it.
    // The steps keep their old values, which Draw never reads because its loops run zero times.
    gridWidth = aspectRatio;
    gridHeight = 1.0f;
    if (Empty())
        return;
    // With aspectRatio 1.333 and numQuadsX 4, quadWidth is 0.333 and texStepX is 0.25.
    quadWidth = gridWidth / static_cast<float>(numQuadsX);
    quadHeight = gridHeight / static_cast<float>(numQuadsY);
    // A grid of no width would give 0/0 coordinates; 1/numQuadsX is what the
    // ratio means.
    texStepX = gridWidth != 0.0f && std::isfinite(gridWidth) ? quadWidth / gridWidth
                                                             : 1.0f / static_cast<float>(numQuadsX);
    // gridHeight is 1, so texStepY equals quadHeight.
    texStepY = quadHeight / gridHeight;
}

void SQuadGrid::PlaceInView() const
{
    glLoadIdentity();
    // This moves the grid to x -w/2..w/2 and y -0.5..0.5, 1.2 units in front of the eye.
    glTranslatef(-0.5f * gridWidth, -0.5f * gridHeight, -1.2f);
}
