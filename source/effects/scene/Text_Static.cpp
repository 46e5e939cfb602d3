/*
 * Draws one fixed line of text. Init resolves the font, counts the characters and turns the align
 * string into a mode. Render first sums the glyph widths, then shifts the start for that mode,
 * then draws each glyph. Each glyph moves the pen half its width plus sep, is drawn, and then the
 * pen moves the other half. TextGlyph is called twice per character: the first time for the width
 * only, the second for both texture and width.
 */
#include "effects/scene/Text_Static.h"

#include <string>

#include "effects/scene/TextGlyphs.h"
#include "effects/screen/FullFrame.h"
#include "resources/Alphabet.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Text_Static)

Text_Static::Text_Static(CDemo* demo) : CEffect(demo)
{
}

bool Text_Static::Init()
{
    alphabetEntry = FindNamed(demo->alphabets, alphabet, "Text_Static", "alphabet");
    // The count is taken once here, and Render indexes text with it on every frame.
    letterCount = static_cast<int32_t>(text.size());
    alignMode = TextAlignMode(align);
    return true;
}

void Text_Static::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();

    std::string glyphTexture;
    float glyphWidth = 1.0f;
    // Reset to zero each frame so the sum does not carry over from the previous frame.
    widthSum = 0.0f;
    for (int32_t i = 0; i < letterCount; ++i)
    {
        TextGlyph(*alphabetEntry, text[static_cast<std::size_t>(i)], nullptr, &glyphWidth);
        widthSum += glyphWidth;
    }

    const float sep = charSeparation.Evaluate(t);
    // For right alignment with 3 letters, sep 0.1 and widths summing to 1.5, px moves left by 3 *
    // 0.1 + 1.5 = 1.8; mode 1 leaves px as evaluated.
    float px = x.Evaluate(t);
    const float py = y.Evaluate(t);
    const float pz = z.Evaluate(t);
    // The centre shift counts the separations only, not the glyph widths.
    if (alignMode == 0)
        px -= static_cast<float>(letterCount - 1) * sep * 0.5f;
    else if (alignMode == 2)
        px -= static_cast<float>(letterCount) * sep + widthSum;

    glLoadIdentity();
    glTranslatef(px, py, pz);
    BeginBlending();
    glColor4f(color.r, color.g, color.b, alpha.Evaluate(t));

    for (int32_t i = 0; i < letterCount; ++i)
    {
        TextGlyph(*alphabetEntry, text[static_cast<std::size_t>(i)], &glyphTexture, &glyphWidth);
        // The advance is split around the draw, so each glyph is drawn half its width past the
        // previous glyph's right edge plus sep, and the second half brings the pen to its own
        // right edge.
        glTranslatef(glyphWidth * 0.5f + sep, 0, 0);
        DrawGlyph(demo, glyphTexture, t);
        glTranslatef(glyphWidth * 0.5f, 0, 0);
    }

    EndBlending();
    glPopMatrix();
}

bool Text_Static::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Text_Static",
                     {
                         {"alphabet", &alphabet},
                         {"text", &text},
                         {"align", &align},
                         {"x", &x},
                         {"y", &y},
                         {"z", &z},
                         {"alpha", &alpha},
                         {"color", &color},
                         {"charSeparation", &charSeparation}
                     });
}
