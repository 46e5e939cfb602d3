/*
 * Pins CCurveValue, a script parameter that holds either a constant or a curve. Read takes a bare
 * number or a curve("Type") { keys } block from a tokenizer, and Evaluate gives the value at a
 * time. The tests cover reading, a later Read replacing an earlier one, copying and text that is
 * not a value. They also check the exact messages thrown for malformed blocks, with both
 * line-ending styles.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/Curve.h"
#include "script/CurveValue.h"
#include "ScriptText.h"

namespace {

TEST(CurveValue, UnsetIsTheConstantZero)
{
    // A default-constructed value evaluates to 0 at every time tried.
    const CCurveValue value;
    EXPECT_EQ(value.Evaluate(-100), 0.0f);
    EXPECT_EQ(value.Evaluate(0), 0.0f);
    EXPECT_EQ(value.Evaluate(123456), 0.0f);
}

struct ReadCase
{
    const char* text;
    int32_t time;
    float expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.text)) << " at " << c.time;
}

class CurveValueReads : public testing::TestWithParam<ReadCase>
{
};

TEST_P(CurveValueReads, GiveTheWrittenValue)
{
    ScriptText script(GetParam().text);
    CCurveValue value;
    EXPECT_TRUE(value.Read(script.tokenizer));
    EXPECT_FLOAT_EQ(value.Evaluate(GetParam().time), GetParam().expected) << GetParam().text;
}

// The keyword and the type name both ignore case. In the step case, time 10 lands exactly on the
// second key and gives 8. The CatmullRom case repeats the curve test's 2.03125, so reading through
// a value does not change the result.
INSTANTIATE_TEST_SUITE_P(
    Texts, CurveValueReads,
    testing::Values(ReadCase{"0.5", 0, 0.5f}, ReadCase{"-2", 99999, -2.0f},
                    ReadCase{"curve(\"Linear\") { value = (0, 0) value = (1000, 1) }", 500, 0.5f},
                    ReadCase{"CURVE ( \"linear\" ) { value = (0, 0) value = (1000, 1) }", 2000, 1.0f},
                    ReadCase{"curve(\"step\")\n{\n  value = (0, 4) # comment\n  value = (10, 8)\n}", 10, 8.0f},
                    ReadCase{"curve(\"CatmullRom\") { value = (0, 0) value = (1000, 10) }", 250, 2.03125f},
                    // Keyless blocks read without error and evaluate to 0.
                    ReadCase{"curve(\"Linear\") { }", 10, 0.0f}, ReadCase{"curve(\"TCB\") {}", 10, 0.0f},
                    ReadCase{"curve(\"Hermite\") { }", 0, 0.0f}));

TEST(CurveValue, ASecondReadReplacesTheFirst)
{
    // Three values in one text, and each Read consumes one. The constant 3 replaces the linear
    // curve, then the step curve replaces the constant.
    ScriptText script("curve(\"Linear\") { value = (0, 0) value = (1000, 10) } 3 curve(\"Step\") { value = (0, 7) }");
    CCurveValue value;
    value.Read(script.tokenizer);
    EXPECT_FLOAT_EQ(value.Evaluate(500), 5.0f);
    value.Read(script.tokenizer);
    EXPECT_EQ(value.Evaluate(500), 3.0f);
    // A constant ignores time, negative times included.
    EXPECT_EQ(value.Evaluate(-500), 3.0f);
    value.Read(script.tokenizer);
    EXPECT_EQ(value.Evaluate(500), 7.0f);
}

TEST(CurveValue, CopiesShareTheCurve)
{
    ScriptText script("curve(\"Linear\") { value = (0, 0) value = (1000, 10) }");
    CCurveValue copy;
    {
        CCurveValue value;
        value.Read(script.tokenizer);
        // The copy must still evaluate correctly after the source has been destroyed at the end of
        // this block.
        copy = value;
    }
    EXPECT_FLOAT_EQ(copy.Evaluate(100), 1.0f);
}

TEST(CurveValue, TextThatIsNoValueReadsAsZeroAndStaysUnread)
{
    ScriptText script("speed");
    CCurveValue value;
    // Read does not throw on a word and must leave it unconsumed, so the caller can still read it.
    value.Read(script.tokenizer);
    EXPECT_EQ(value.Evaluate(0), 0.0f);
    EXPECT_TRUE(script.tokenizer.TryWord("speed"));
}

struct FailureCase
{
    const char* text;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.text));
}

class CurveValueFailures : public testing::TestWithParam<FailureCase>
{
};

TEST_P(CurveValueFailures, ThrowAClearMessage)
{
    // Each text also runs through WithCrLf, and the message must be the same for both line
    // endings.
    for (const std::string& text : {std::string(GetParam().text), WithCrLf(GetParam().text)})
    {
        ScriptText script(text);
        CCurveValue value;
        EXPECT_EQ(ThrownMessage([&] { value.Read(script.tokenizer); }), GetParam().message);
    }
}

// The line number is the line of the type string: 3 after two newlines. Text that looks like a
// format string is echoed back literally. Only the curve-type message carries a line; the
// tokenizer's "error parsing token" messages do not. A Hermite block given a two-number key fails
// at its closing brace.
INSTANTIATE_TEST_SUITE_P(
    Texts, CurveValueFailures,
    testing::Values(
        FailureCase{"\n\ncurve(\"Spline\") { value = (0, 1) }", "Line 3: Not valid curve type: Spline"},
        FailureCase{"curve(\"\")\n{ }", "Line 1: Not valid curve type: "},
        FailureCase{"curve(\"%s%n\") {}", "Line 1: Not valid curve type: %s%n"},
        FailureCase{"curve(\"Hermite\") { value = (0, 1) }", "error parsing token '}'"},
        FailureCase{"curve \"Linear\" { }", "error parsing token '('"},
        FailureCase{"curve(Linear) { }", "error parsing token '\"'"},
        FailureCase{"curve(\"Linear\" { }", "error parsing token ')'"},
        FailureCase{"curve(\"Linear\") value = (0, 1) }", "error parsing token '{'"},
        FailureCase{"curve(\"Linear\") { value = (0, 1)", "error parsing token '}'"},
        FailureCase{"curve(\"Linear", "Unexpected end of file"}));

TEST(CurveValue, UnknownTypeLeavesTheValueAsItWas)
{
    ScriptText script("curve(\"Spline\") { }");
    CCurveValue value;
    // Sets the constant directly, so the test can see that a failed Read leaves it unchanged.
    value.constant = true;
    value.value = 4.0f;
    ThrownMessage([&] { value.Read(script.tokenizer); });
    EXPECT_EQ(value.Evaluate(0), 4.0f);
}

} // namespace
