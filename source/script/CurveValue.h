#pragma once

#include <cstdint>
#include <memory>

class CCurve;
class CTokenizer;

// An animatable parameter: a plain number, or a curve over time in ms.
// A value that its block never sets is the constant 0. Copies share the
// curve, which is never changed after it has been read.
class CCurveValue
{
public:
    // Reads what follows the "=": a number, or curve("Type") { keys }.
    bool Read(CTokenizer& tokenizer);
    float Evaluate(int32_t ms) const;
    // Takes ownership of the curve.
    void SetCurve(CCurve* newCurve);
    bool Write(CTokenizer& tokenizer) const;

    bool constant = true;
    float value = 0.0f;
    std::shared_ptr<CCurve> curve;
};
