/*
 * Glyph helpers for the text effects. TextGlyph picks a character's glyph, the two DrawGlyph
 * overloads look its texture up by name at render time and draw it, and TextAlignMode turns an
 * align key into a mode.
 */
#include "effects/scene/TextGlyphs.h"

#include "effects/screen/FullFrame.h"
#include "platform/Gl.h"
#include "resources/Alphabet.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "script/Tokenizer.h"

void TextGlyph(const CAlphabet& font, char c, std::string* textureName, float* width)
{
    // The cast makes characters with the high bit set, which are negative as plain char, fail the
    // test as well.
    font.GetGlyph(static_cast<unsigned char>(c) < 128 ? c : ' ', textureName, width);
}

void DrawGlyph(const CDemo* demo, const std::string& textureName, int32_t t)
{
    const auto found = demo->textures.find(textureName);
    if (found == demo->textures.end() || !found->second)
        return;
    found->second->Bind(t);
    DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 0, 1, 1);
    found->second->Unbind();
}

void DrawGlyph(const CDemo* demo, const CAlphabet& font, char c, int32_t t)
{
    std::string textureName;
    TextGlyph(font, c, &textureName, nullptr);
    DrawGlyph(demo, textureName, t);
}

int32_t TextAlignMode(const std::string& align)
{
    if (EqualsIgnoreCase(align, "center"))
        return 0;
    if (EqualsIgnoreCase(align, "right"))
        return 2;
    return 1;
}

