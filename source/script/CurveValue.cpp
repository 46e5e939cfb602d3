/*
 * Reads an animatable parameter as either a bare number or a curve("Type") block and evaluates it
 * at a time, giving the constant, the curve's value, or 0 when no curve is set.
 */
#include "script/CurveValue.h"

#include <string>

#include "script/Curve.h"
#include "script/ScriptParser.h"
#include "script/Tokenizer.h"

bool CCurveValue::Read(CTokenizer& tokenizer)
{
    if (tokenizer.TryToken("curve"))
    {
        tokenizer.Expect("(");
        const std::string type = tokenizer.ReadString();
        // No kind to read the block with: fail the script at the type name
        // rather than leave the parameter without a curve.
        std::unique_ptr<CCurve> created(CreateCurve(type));
        // The unique_ptr frees the created curve on any exit before SetCurve takes it.
        if (!created)
            CTokenizer::Throw("Line " + std::to_string(CurrentLineOf(tokenizer.stream)) +
                              ": Not valid curve type: " + type);
        tokenizer.Expect(")");
        tokenizer.Expect("{");
        constant = false;
        // release passes ownership to the shared_ptr, so the curve has exactly one owner.
        SetCurve(created.release());
        curve->Parse(tokenizer);
        tokenizer.Expect("}");
    }
    else
    {
        constant = true;
        value = tokenizer.ReadFloat();
    }
    return true;
}

float CCurveValue::Evaluate(int32_t ms) const
{
    if (constant)
        return value;
    return curve ? curve->Evaluate(ms) : 0.0f;
}

void CCurveValue::SetCurve(CCurve* newCurve)
{
    curve.reset(newCurve);
}

bool CCurveValue::Write(CTokenizer&) const
{
    return true;
}
