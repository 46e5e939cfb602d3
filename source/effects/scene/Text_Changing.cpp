/*
 * A text effect whose letters each get an appearance time at Init, either by a seeded random draw
 * or in reading order, and settle in at that time. On each interval step, Render gives every still
 * hidden letter a fresh random letter and every other position its own character. It then fades
 * each glyph in by the ratio of elapsed time to its appearance time, advancing by charSeparation
 * after each one.
 */
#include "effects/scene/Text_Changing.h"

#include <algorithm>
#include <string>

#include "effects/scene/TextGlyphs.h"
#include "effects/screen/FullFrame.h"
#include "resources/Alphabet.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Text_Changing)

namespace
{

// Appearance times beyond the 32-bit range are never reached: they stop at its end.
int32_t ClampTime(double ms)
{
    return ms >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(ms);
}

} // namespace

Text_Changing::Text_Changing(CDemo* demo) : CEffect(demo)
{
}

bool Text_Changing::Init()
{
    alphabetEntry = FindNamed(demo->alphabets, alphabet, "Text_Changing", "alphabet");
    const std::string effect = "Text_Changing \"" + name + "\"";
    if (order != "random" && order != "left-right" && order != "right-left")
        throw effect + ": order \"" + order + "\" is not \"random\", \"left-right\" or \"right-left\"";
    // The fade-in divides by the appearance times.
    if (appearanceInterval < 1)
        throw effect + ": appearanceInterval " + std::to_string(appearanceInterval) + " must be at least 1";

    letterCount = static_cast<int32_t>(text.size());
    display.assign(text.size(), ' ');
    appearanceTimes.assign(text.size(), 0);
    // Blanks are left out of the count, so the random times spread over letters + 1 intervals:
    // with 3 letters and an interval of 100, each time falls between 100 and 400.
    const auto letters = std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; });
    const float interval1 = static_cast<float>(appearanceInterval);

    if (order == "random")
    {
        // One draw per position, blanks included.
        for (int32_t& appearance : appearanceTimes)
            appearance = ClampTime(RandomRange(0, static_cast<float>(letters), 0) * interval1 + interval1);
    }
    else
    {
        const bool leftToRight = order == "left-right";
        // k counts letters only, so with an interval of 100, "AB C" left-right gives 100, 200, 0,
        // 300, and right-left gives C 100, B 200, A 300. The 64-bit product cannot overflow before
        // ClampTime.
        int64_t k = 1;
        for (std::size_t n = 0; n < text.size(); ++n)
        {
            const std::size_t i = leftToRight ? n : text.size() - 1 - n;
            if (text[i] != ' ')
                appearanceTimes[i] = ClampTime(static_cast<double>(int64_t(appearanceInterval) * k++));
        }
    }
    alignMode = TextAlignMode(align);
    return true;
}

void Text_Changing::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    // Appearance times count from begin whatever relativeTiming says.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(begin));
    glPushMatrix();

    const float a = alpha.Evaluate(t);
    const float sep = charSeparation.Evaluate(t);
    float px = x.Evaluate(t);
    const float py = y.Evaluate(t);
    const float pz = z.Evaluate(t);
    // The display changes only on a step, so a letter whose time has passed keeps its last random
    // letter until the next one.
    if (step.Step(t, interval.Evaluate(t)))
        for (std::size_t i = 0; i < display.size(); ++i)
        {
            // Only hidden letters draw random numbers.
            if (text[i] != ' ' && appearanceTimes[i] > elapsed)
                display[i] = RandomLetter(useUppercase, useLowercase);
            else
                display[i] = text[i];
        }

    // Right alignment counts the separations only: the last centre lies at x - sep.
    if (alignMode == 0)
        px -= static_cast<float>(letterCount - 1) * sep * 0.5f;
    else if (alignMode == 2)
        px -= static_cast<float>(letterCount) * sep;

    // Centring above shifts by half the span of the centres: four letters at separation 1 sit from
    // x - 1.5 to x + 1.5. The identity replaces the pushed matrix, which glPopMatrix restores.
    glLoadIdentity();
    glTranslatef(px, py, pz);
    BeginBlending();
    for (std::size_t i = 0; i < display.size(); ++i)
    {
        // A time of 0 (a blank of the ordered schedules) shows at once.
        const int32_t appearance = appearanceTimes[i];
        // The fade is elapsed over appearance, capped at 1: an appearance of 200 at elapsed 50
        // draws at a quarter of alpha.
        const float fade = appearance > 0 ? std::min(1.0f, float(elapsed) / float(appearance)) : 1.0f;
        glColor4f(color.r, color.g, color.b, fade * a);
        DrawGlyph(demo, *alphabetEntry, display[i], t);
        // The advance follows every position, blanks included, so spaces keep the pitch.
        glTranslatef(sep, 0, 0);
    }
    EndBlending();
    glPopMatrix();
}

bool Text_Changing::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Text_Changing",
                     {
                         {"alpha", &alpha},
                         {"text", &text},
                         {"interval", &interval},
                         {"order", &order},
                         {"align", &align},
                         {"appearanceInterval", &appearanceInterval},
                         {"charSeparation", &charSeparation},
                         {"x", &x},
                         {"y", &y},
                         {"z", &z},
                         {"maskOrder", &maskOrder},
                         {"alphabet", &alphabet},
                         {"useUppercase", &useUppercase},
                         {"useLowercase", &useLowercase},
                         {"color", &color}
                     });
}
