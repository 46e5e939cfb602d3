/*
 * Draws the statistics overlay with bitmap-font display lists. Init picks a layout row by render
 * width, copies its origin, line step and shadow offset, and builds 96 lists for characters 32 to
 * 127; Release frees them. Draw prints each line twice, first a black copy offset by the shadow
 * and then a white copy at the origin, and Print formats the text and calls one list per glyph.
 * Init needs a current GL context and the driver's render size already set.
 */
#include "runtime/Infotext.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Font.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"

namespace
{
constexpr int charCount = 96;
constexpr int firstChar = 32;

struct Layout
{
    uint32_t width;
    int fontHeight;
    float originX;
    float originY;
    float lineStep;
    float shadowDx;
    float shadowDy;
};

// The last row serves every width that is not listed.
constexpr Layout layouts[] = {
    {640, 12, -0.53f, 0.4f, -0.024f, 0.005f, -0.005f},
    {800, 14, -0.53f, 0.4f, -0.02f, 0.005f, -0.003f},
    {1024, 16, -0.53f, 0.405f, -0.019f, 0.002f, -0.002f},
    {0, 16, -0.5f, 0.4f, -0.015f, 0.0015f, -0.0015f},
};

const Layout& LayoutFor(uint32_t width)
{
    // The loop stops before the last row, so that row's width 0 never matches and it only serves
    // as the fallback. Example: width 1280 gets font 16 and origin -0.5.
    constexpr int last = sizeof(layouts) / sizeof(layouts[0]) - 1;
    for (int i = 0; i < last; ++i)
        if (layouts[i].width == width)
            return layouts[i];
    return layouts[last];
}
}

CInfotext* CInfotext::Init(CDemo* owner)
{
    demo = owner;
    width = demo->renderWidth;
    height = demo->renderHeight;
    const Layout& layout = LayoutFor(width);
    originX = layout.originX;
    originY = layout.originY;
    lineStep = layout.lineStep;
    shadowDx = layout.shadowDx;
    shadowDy = layout.shadowDy;

    // If glGenLists fails it returns 0, and a listBase of 0 makes Print draw nothing.
    listBase = glGenLists(charCount);
    if (listBase != 0)
        BuildFontLists(listBase, layout.fontHeight);
    return this;
}

void CInfotext::Release()
{
    if (listBase != 0)
        glDeleteLists(listBase, charCount);
    listBase = 0;
}

void CInfotext::Draw(int32_t frameRate, int32_t time)
{
    glLoadIdentity();
    glTranslatef(0, 0, -1);

    for (int pass = 0; pass < 2; ++pass)
    {
        // s is 1 on the shadow pass and 0 on the text pass, so the white copy sits exactly at the
        // origin and the black copy is offset beneath it.
        const float s = pass == 0 ? 1.0f : 0.0f;
        if (pass == 0)
            glColor4f(0, 0, 0, 1);
        else
            glColor4f(1, 1, 1, 1);
        const float x = originX + s * shadowDx;
        const float y = originY + s * shadowDy;

        // Rows 1, 2 and 4 are used, leaving row 3 blank; effects start at row 5, one per row, in
        // the order of activeEffects.
        glRasterPos2f(x, y + 1 * lineStep);
        Print("Freq   : %dfps", frameRate);
        glRasterPos2f(x, y + 2 * lineStep);
        Print("Time   : %dms", time);
        glRasterPos2f(x, y + 4 * lineStep);
        Print("Effects: %d active", static_cast<int>(demo->activeEffects.size()));
        int line = 5;
        int index = 0;
        for (const CEffect* effect : demo->activeEffects)
        {
            glRasterPos2f(x, y + static_cast<float>(line) * lineStep);
            Print("   +%d: %s (%d)", index, effect->name.c_str(), effect->layer);
            ++line;
            ++index;
        }
    }
}

void CInfotext::Print(const char* format, ...)
{
    if (format == nullptr || listBase == 0)
        return;

    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // Output is truncated to 255 characters plus the terminator; written is the untruncated
    // length, so only a value of 0 or below stops here.
    const int written = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (written <= 0)
        return;

    // Only 32..127 have glyphs; any other byte would call a display list
    // that belongs to someone else, so it is dropped.
    GLubyte glyphs[sizeof(text)];
    GLsizei count = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= firstChar && byte < firstChar + charCount)
            glyphs[count++] = byte;
    }
    if (count == 0)
        return;

    glPushAttrib(GL_LIST_BIT);
    // With this offset, byte value b calls list listBase + b - 32.
    glListBase(listBase - firstChar);
    glCallLists(count, GL_UNSIGNED_BYTE, glyphs);
    glPopAttrib();
}
