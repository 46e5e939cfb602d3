/*
 * Draws a row of random letters. Init sizes the row from textLength and fills it with blanks. Each
 * Render refills every letter when the interval step fires, then draws the row from (x, y, z) at a
 * fixed pitch with blending and the evaluated alpha. Parse must run before Init, which reads
 * alphabet and textLength, and Init must run before Render, which dereferences alphabetEntry.
 */
#include "effects/scene/Text_Random.h"

#include <string>

#include "effects/scene/TextGlyphs.h"
#include "effects/screen/FullFrame.h"
#include "resources/Alphabet.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Text_Random)

Text_Random::Text_Random(CDemo* demo) : CEffect(demo)
{
}

bool Text_Random::Init()
{
    alphabetEntry = FindNamed(demo->alphabets, alphabet, "Text_Random", "alphabet");
    // A negative length is treated as zero, so textLength -3 gives an empty row instead of a huge
    // size_t after the cast below.
    const int32_t count = textLength > 0 ? textLength : 0;
    CheckLimit(Label("Text_Random"), "textLength", count, kMaxLetters);
    letters.assign(static_cast<std::size_t>(count), ' ');
    return true;
}

void Text_Random::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    // Step compares the effect time with the evaluated interval to tell whether a new interval
    // began; when it did, each letter is replaced, with uppercase and lowercase passed through to
    // RandomLetter.
    if (step.Step(t, interval.Evaluate(t)))
        for (char& letter : letters)
            letter = RandomLetter(uppercase, lowercase);

    const float sep = charSeparation.Evaluate(t);
    const float px = x.Evaluate(t);
    const float py = y.Evaluate(t);
    const float pz = z.Evaluate(t);
    glPushMatrix();
    // The identity is loaded inside the push, so the row is placed in absolute coordinates and the
    // pop restores the caller's model-view.
    glLoadIdentity();
    glTranslatef(px, py, pz);
    BeginBlending();
    glColor4f(color.r, color.g, color.b, alpha.Evaluate(t));
    // Letter i is centred at x + i * sep, whatever the glyph widths.
    for (const char letter : letters)
    {
        DrawGlyph(demo, *alphabetEntry, letter, t);
        // With sep 0.5 and three letters, the pen starts each glyph at x, x + 0.5 and x + 1.
        glTranslatef(sep, 0, 0);
    }
    EndBlending();
    glPopMatrix();
}

bool Text_Random::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Text_Random",
                     {
                         {"alphabet", &alphabet},
                         {"alpha", &alpha},
                         {"interval", &interval},
                         {"color", &color},
                         {"charSeparation", &charSeparation},
                         {"x", &x},
                         {"y", &y},
                         {"z", &z},
                         {"textLength", &textLength},
                         {"uppercase", &uppercase},
                         {"lowercase", &lowercase}
                     });
}
