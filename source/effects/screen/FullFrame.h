#pragma once

// Shared pieces of the full-frame screen effects: they copy the frame into a
// texture buffer and draw it back in process-area pixels (between BeginOrtho
// and EndOrtho) with texture coordinates 0..1 on either texture target.
// None of these functions saves or restores GL state beyond what it says:
// later effects draw under whatever an effect leaves behind.

#include <cstdint>
#include <string>

#include "math/VertexGrid.h"
#include "platform/Gl.h"

class CDemo;
class CTextureBuffer;

// Float to signed 32-bit, truncated toward zero. NaN and values outside the
// int32 range give INT32_MIN (0x80000000), as the x86 conversion does, so a
// wild script value never reaches undefined behaviour.
int32_t TruncToInt32(float value);
// The same for positions formed in double precision.
int32_t TruncToInt32(double value);

// Enables / disables GL_SCISSOR_TEST, only while CDemo::scissorActive is set.
// Effects call them around their final draw.
void ScissorOn(const CDemo* demo);
void ScissorOff(const CDemo* demo);

// The flat overlays' drawing frame: the model-view matrix pushed, then
// BeginOrtho in process pixels, the scissor test per the flag, blending
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) on and the depth test off.
// EndOverlay turns blending off, the depth test on and the scissor test off
// per the flag, and leaves both matrix stacks as BeginOverlay found them.
void BeginOverlay(const CDemo* demo, int32_t width, int32_t height);
void EndOverlay(const CDemo* demo);

// One GL_QUADS quad over the process area, corners (0,0), (0,H), (W,H),
// (W,0) with the texture coordinates (s0,t0), (s0,t1), (s1,t1), (s1,t0),
// given with glTexCoord2f before each integer vertex.
void DrawFullQuad(int32_t width, int32_t height, float s0 = 0.0f, float t0 = 0.0f, float s1 = 1.0f,
                  float t1 = 1.0f);

// The same corner order for any rectangle: (x0,y0), (x0,y1), (x1,y1), (x1,y0)
// with (s0,t0), (s0,t1), (s1,t1), (s1,t0).
void DrawQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1);

// An untextured quad (no texture coordinates sent), corners as DrawQuad.
void DrawPlainQuad(float x0, float y0, float x1, float y1);

// Texture coordinates of one unit at the four corners, in the corner order
// (0,0), (0,H), (W,H), (W,0).
struct SCornerCoords
{
    float s[4];
    float t[4];
};

// One full-area quad with coordinates for units 0 and 1 through
// glMultiTexCoord2fARB (unit 0 first) before each integer vertex.
void DrawFullQuad2Units(int32_t width, int32_t height, const SCornerCoords& unit0, const SCornerCoords& unit1);

// Two-unit blur set-up: colour (1,1,1,0.66); unit 0 binds unit0Buffer with
// COMBINE/MODULATE(PRIMARY_COLOR, TEXTURE); unit 1 binds unit1Buffer with
// COMBINE/INTERPOLATE(PREVIOUS, TEXTURE) at the constant (0.5,0.5,0.5,0).
// Alpha settings and SOURCE2_RGB stay at their defaults. Unit 1 is left
// active. A pass fragment is 0.5 * unit 0 + 0.5 * unit 1.
void SetupBlurUnits(const CTextureBuffer& unit0Buffer, const CTextureBuffer& unit1Buffer);

// How a pass's two texture windows move against each other.
enum class EBlurWindows
{
    Stretch, // frame copy 0..1-o against running result o..1, both stretched over the area
    Shift    // the full window shifted by -o on unit 0 and +o on unit 1 (outside 0..1: wrap mode)
};

// The doubling pass loop: i = 1, 2, 4, ... while i <= radius (none when
// radius < 1); per step the horizontal quad when horizontal is set, then the
// vertical one when vertical is set, each followed by result.CopyFramebuffer().
// Offsets are i * displacement / width (or height). The step is kept in 64
// bits so a huge radius ends instead of wrapping. Draws under the blend state
// in force; expects SetupBlurUnits first.
void RunBlurPasses(int32_t width, int32_t height, int32_t radius, float displacement, bool horizontal, bool vertical,
                   EBlurWindows windows, const CTextureBuffer& result);

// After the passes: disables target on unit 1, then on unit 0, leaving unit 0
// active. Nothing is unbound, so on the rectangle target unit 1's texture
// matrix keeps its scale.
void DisableBlurUnits(GLenum target);

// glRotatef about x, then y, then z, by the angles in degrees.
void TurnXyz(float angleX, float angleY, float angleZ);
// A bitmap quad over -1..1 placed in the view: translated to (x, y, z),
// scaled by (width, height, 1), then TurnXyz.
void PlaceQuad(float x, float y, float z, float width, float height, float angleX, float angleY, float angleZ);

// What is laid over the frame (sprites, text, bitmaps, pieces): GL_BLEND on
// with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and the depth test off.
// EndBlending turns GL_BLEND off and the depth test on, whatever they were.
void BeginBlending();
void EndBlending();

// The pieces of the two-buffer transitions are laid over the lower picture:
// BeginBlending, then colour white. EndBlending closes it.
void BeginBlendedPieces();

// The opening of the transitions that lay pieces over a picture in the
// process-area frame: clears colour and depth, BeginOrtho with identity
// model view, BeginBlendedPieces, then lower bound and drawn over the whole
// area. lower stays bound; EndOrtho is the caller's.
void DrawLowerPicture(int32_t width, int32_t height, const CTextureBuffer& lower);
// Their close once the pieces are drawn: upper unbound, the scissor test off
// per the flag, EndBlending, then EndOrtho.
void EndPieces(const CTextureBuffer& upper, const CDemo* demo);

// A cell of a grid transition, in drawing units and texture coordinates.
struct SCellSize
{
    float width, height;
    float texWidth, texHeight;
};

// Cell (i, j) (column i from the left, row j from the bottom) as its own
// GL_QUADS quad at depth z, corners in DrawQuad's order with the texture
// coordinates of the cell's own place; the bottom-left corner is moved by
// (dx, dy) and the top-right one by (-dx, -dy).
void DrawCell(const SCellSize& size, uint32_t i, uint32_t j, float dx, float dy, float z);

// Pieces across or up a transition may have at most; beyond it every piece
// is narrower than a pixel on any process area, and the count only costs
// memory and time.
constexpr uint32_t kMaxPiecesPerAxis = 4096;

// The driver's texture buffer at the index the script gave under key; throws
// "<effect>: <key> N is outside 0..M-1" (M = the number of buffers) for any
// other index. effect is the class and the name in quotes.
CTextureBuffer* TextureBufferAt(const CDemo* demo, const std::string& effect, const char* key, int32_t index);
CTextureBuffer* TextureBufferAt(const CDemo* demo, const std::string& effect, const char* key, uint32_t index);

// Throws "<effect>: <key> N is above the limit M" when value > limit, for
// script counts whose work or memory would otherwise be unbounded.
void CheckLimit(const std::string& effect, const char* key, int32_t value, uint64_t limit);
void CheckLimit(const std::string& effect, const char* key, uint32_t value, uint64_t limit);
// Throws "<effect>: <key> N is outside lo..hi" unless lo <= value <= hi.
void CheckRange(const std::string& effect, const char* key, uint32_t value, uint32_t lo, uint32_t hi);

// The cells of a meshSizeX x meshSizeY mesh over a width x height process
// area, in pixels and in texture coordinates. Throws (CheckLimit) when a
// side is above maxMesh; a side of 0 gives cells of no size, never drawn.
SCellSize MeshCells(const std::string& effectName, uint32_t meshSizeX, uint32_t meshSizeY, uint32_t maxMesh,
                    int32_t width, int32_t height);

// Frame copy, then colour and depth cleared, for the effects that redraw
// only their own copy.
void CopyAndClear(const CTextureBuffer& buffer);

// The pixel-space draw: BeginOrtho over the process area, the buffer bound,
// opaque white, the scissor test per flag; End undoes scissor, binding and
// ortho in that order. Blending and the depth test are left as found.
void BeginPixelDraw(const CTextureBuffer& buffer, const CDemo* demo, int32_t width, int32_t height);
void EndPixelDraw(const CTextureBuffer& buffer, const CDemo* demo);

// The perspective-grid draw: blending SA on, depth test off, the buffer
// bound, opaque white, the scissor test per flag; End switches the scissor
// test off per flag, unbinds, turns blending off and the depth test on.
void BeginBlendedDraw(const CTextureBuffer& buffer, const CDemo* demo);
void EndBlendedDraw(const CTextureBuffer& buffer, const CDemo* demo);

// Which index the outer drawing loop runs over; overlapping quads make it visible.
enum class EGridOrder
{
    ColumnsOuter, // i = 0 .. numQuadsX - 1 outer, j inner
    RowsOuter     // j outer, i inner
};

// A flat grid of numQuadsX x numQuadsY quads, aspectRatio wide and 1 high in
// view units, with texture coordinates running 0..1 over it.
struct SQuadGrid
{
    uint32_t numQuadsX = 0;
    uint32_t numQuadsY = 0;
    float aspectRatio = 0.0f;
    float gridWidth = 0.0f;
    float gridHeight = 0.0f;
    float quadWidth = 0.0f;
    float quadHeight = 0.0f;
    float texStepX = 0.0f;
    float texStepY = 0.0f;

    // Throws (CheckLimit) when a side is above maxQuads, which also catches
    // the huge counts a negative script value becomes; then works out the
    // sizes. A side of 0 is an empty grid.
    void Layout(const std::string& effectName, uint32_t maxQuads);
    bool Empty() const { return numQuadsX == 0 || numQuadsY == 0; }
    // Vertex (i, j) of a (numQuadsX + 1)-wide row-major vertex table.
    std::size_t Vertex(uint32_t i, uint32_t j) const { return std::size_t(j) * (std::size_t(numQuadsX) + 1) + i; }
    // loadIdentity, then the grid centred at z = -1.2, where 1 unit fills the
    // height of the frame's 45-degree perspective.
    void PlaceInView() const;

    // One GL_QUADS quad per cell with the corners (i,j), (i,j+1), (i+1,j+1),
    // (i+1,j); corner (a, b) gets the texture coordinate (a * texStepX,
    // b * texStepY) and the position corner(a, b) returns (a
    // CVertexGrid::Triple). corner may send state of its own (a normal) first.
    template <class Corner>
    void Draw(EGridOrder order, Corner&& corner) const
    {
        const bool columnsOuter = order == EGridOrder::ColumnsOuter;
        const uint32_t outer = columnsOuter ? numQuadsX : numQuadsY;
        const uint32_t inner = columnsOuter ? numQuadsY : numQuadsX;
        const auto send = [&](uint32_t a, uint32_t b) {
            const CVertexGrid::Triple p = corner(a, b);
            glTexCoord2f(static_cast<float>(a) * texStepX, static_cast<float>(b) * texStepY);
            glVertex3f(p.x, p.y, p.z);
        };
        for (uint32_t o = 0; o < outer; ++o)
            for (uint32_t n = 0; n < inner; ++n)
            {
                const uint32_t i = columnsOuter ? o : n;
                const uint32_t j = columnsOuter ? n : o;
                glBegin(GL_QUADS);
                send(i, j);
                send(i, j + 1);
                send(i + 1, j + 1);
                send(i + 1, j);
                glEnd();
            }
    }
};
