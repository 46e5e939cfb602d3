#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CAlphabet;

// A line of text at a fixed pitch whose letters settle one by one: until its
// appearance time a letter shows a random letter, redrawn once per interval,
// and fades in; from the next interval on it shows its own character.
class Text_Changing : public CEffect
{
public:
    explicit Text_Changing(CDemo* demo);

    // Throws when the alphabet map lacks the font, when order is none of
    // "random", "left-right" and "right-left" (letter case counts) and when
    // appearanceInterval is below 1.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue interval;
    CCurveValue alpha;
    CCurveValue charSeparation;
    std::string text;
    std::string order;
    int32_t appearanceInterval = 0;
    std::string align;
    CCurveValue x, y, z;
    bool maskOrder = false; // read, not used
    std::string alphabet;
    bool useUppercase = false;
    bool useLowercase = false;
    CColor color;
    CAlphabet* alphabetEntry = nullptr; // the driver's
    int32_t alignMode = 1;              // 0 centre, 1 left, 2 right
    std::vector<char> display;          // blanks until the first interval
    std::vector<int32_t> appearanceTimes; // ms after begin; 0 for a blank in the ordered schedules
    int32_t letterCount = 0;
    // The first frame starts a new interval, so letters show from the start.
    CIntervalStep step{UINT32_MAX};
};
