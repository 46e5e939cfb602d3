/*
 * Renders characters 32 to 127 from the FreeType face at VEXLOR_FONT_PATH into OpenGL display
 * lists, one per character at base + (code - 32). BuildFontLists loads each glyph in monochrome
 * and turns its rows into the order glBitmap reads with BottomUpRows. It then compiles one
 * glBitmap per glyph, with the glyph's bearing offsets and advance. Glyphs that cannot be rendered
 * become a one-pixel clear bitmap that advances like a space. If setup fails, all 96 lists are
 * still compiled as clear, zero-advance glyphs. All of this needs a current GL context.
 */
#include "platform/Font.h"

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
constexpr int firstChar = 32;
constexpr int charCount = 96;

// A glyph without ink is one clear pixel: a bitmap of size 0 fails to
// compile into a list on some drivers.
void BlankGlyph(GLfloat advance)
{
    // The one clear pixel draws nothing, so only the advance moves the raster position.
    static const GLubyte clear = 0;
    glBitmap(1, 1, 0, 0, advance, 0, &clear);
}

void CompileEmptyLists(GLuint base, GLfloat advance)
{
    // The lists are still created on failure, so later glCallLists on base still finds valid
    // lists.
    for (int i = 0; i < charCount; ++i)
    {
        glNewList(base + i, GL_COMPILE);
        BlankGlyph(advance);
        glEndList();
    }
}

// FreeType gives mono rows top-down with a pitch; glBitmap wants them
// bottom-up and tightly packed.
std::vector<GLubyte> BottomUpRows(const FT_Bitmap& bitmap)
{
    // Bytes per packed row, rounded up: a width of 10 pixels needs 2 bytes.
    const unsigned rowBytes = (bitmap.width + 7) / 8;
    // A negative pitch still has its magnitude as the byte stride between stored rows.
    const unsigned pitch = static_cast<unsigned>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    std::vector<GLubyte> rows(static_cast<std::size_t>(rowBytes) * bitmap.rows);
    for (unsigned y = 0; y < bitmap.rows; ++y)
    {
        const unsigned sourceRow = bitmap.pitch < 0 ? bitmap.rows - 1 - y : y;
        const unsigned char* source = bitmap.buffer + static_cast<std::size_t>(sourceRow) * pitch;
        // For y = 0 and 12 rows with a positive pitch, the top source row goes to target row 11,
        // the last row glBitmap draws.
        GLubyte* target = rows.data() + static_cast<std::size_t>(bitmap.rows - 1 - y) * rowBytes;
        for (unsigned i = 0; i < rowBytes; ++i)
            target[i] = source[i];
    }
    return rows;
}
}

bool BuildFontLists(GLuint base, int pixelHeight)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        CompileEmptyLists(base, 0);
        return false;
    }
    FT_Face face = nullptr;
    // The pixel height is clamped to at least 1; a width of 0 lets FreeType derive the width from
    // the height.
    if (FT_New_Face(library, VEXLOR_FONT_PATH, 0, &face) != 0
        || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight > 0 ? pixelHeight : 1)) != 0)
    {
        // FT_New_Face may fail before setting face, so it is freed only when set.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        CompileEmptyLists(base, 0);
        return false;
    }

    const FT_Int32 loadFlags = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;
    GLfloat spaceAdvance = 0;
    // The space's advance is in 26.6 fixed point, so the shift by 6 gives whole pixels. It is the
    // step for glyphs that fail to render, and stays 0 if the space itself fails.
    if (FT_Load_Char(face, ' ', loadFlags) == 0)
        spaceAdvance = static_cast<GLfloat>(face->glyph->advance.x >> 6);

    // The rows are tightly packed, most significant bit first, so unpacking is forced to alignment
    // 1 with no skips or swaps. glPopClientAttrib restores the caller's pixel-store state.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);

    for (int i = 0; i < charCount; ++i)
    {
        const FT_ULong code = static_cast<FT_ULong>(firstChar + i);
        glNewList(base + i, GL_COMPILE);
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // An index of 0 means the face has no glyph for this code. A glyph rendered in anything
        // but 1-bit mode is treated the same way.
        if (index == 0 || FT_Load_Glyph(face, index, loadFlags) != 0
            || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        {
            BlankGlyph(spaceAdvance);
        }
        else if (face->glyph->bitmap.width == 0 || face->glyph->bitmap.rows == 0)
        {
            // Inkless glyphs, such as the space, keep their own advance rather than spaceAdvance.
            BlankGlyph(static_cast<GLfloat>(face->glyph->advance.x >> 6));
        }
        else
        {
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            const std::vector<GLubyte> rows = BottomUpRows(bitmap);
            const GLfloat advance = static_cast<GLfloat>(glyph->advance.x >> 6);
            // The x origin is minus the left bearing, and the y origin is the number of rows below
            // the baseline. For example, bitmap_top 9 with 12 rows puts 3 rows under the current
            // raster position.
            glBitmap(static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows),
                     static_cast<GLfloat>(-glyph->bitmap_left),
                     static_cast<GLfloat>(static_cast<int>(bitmap.rows) - glyph->bitmap_top),
                     advance, 0, rows.data());
        }
        glEndList();
    }

    glPopClientAttrib();
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
