#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CAlphabet;

// A row of textLength random letters at a fixed pitch in a bitmap font, a
// new set drawn once per interval.
class Text_Random : public CEffect
{
public:
    // More letters than this would only cost memory and draws.
    static constexpr int32_t kMaxLetters = 65536;

    explicit Text_Random(CDemo* demo);

    // Throws when the alphabet map lacks the font or textLength is above kMaxLetters.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue interval;
    CCurveValue alpha;
    CCurveValue charSeparation;
    CCurveValue x, y, z;
    CColor color;
    std::string alphabet;
    bool uppercase = false;
    bool lowercase = false;
    CAlphabet* alphabetEntry = nullptr; // the driver's
    std::vector<char> letters;          // blanks until the first set
    int32_t textLength = 0;             // 0 or below: an empty row
    // The first frame draws a set, so the row never starts empty.
    CIntervalStep step{UINT32_MAX};
};
