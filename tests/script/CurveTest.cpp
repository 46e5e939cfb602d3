/*
 * Pins how script curves evaluate and how they parse. ScriptCurve builds a curve by type name
 * through CreateCurve and feeds it keys, so the parameterized cases check the keyed kinds before,
 * on, between and after their keys. The remaining tests build the Hermite, Bézier and TCB kinds
 * directly and check that type lookup ignores case. They also cover keyless curves and how Parse
 * reads "value = (time, value)" keys from a tokenizer, leaving the closing brace to its caller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/Curve.h"
#include "script/CurveValue.h"
#include "ScriptText.h"

namespace {

// One key as the tests write it: a time and the curve's value at that time.
struct Key
{
    int32_t time;
    float value;
};

// Returns null when the type name is unknown or the curve is not a CScriptKeyedCurve, so callers
// must assert before evaluating.
std::unique_ptr<CCurve> ScriptCurve(const std::string& type, const std::vector<Key>& keys)
{
    std::unique_ptr<CCurve> curve(CreateCurve(type));
    auto* keyed = dynamic_cast<CScriptKeyedCurve*>(curve.get());
    if (keyed == nullptr)
        return nullptr;
    // Keys are added in the given order and are never sorted here, which the kBackwards cases
    // depend on.
    for (const Key& k : keys)
        keyed->AddKey({k.time, k.value});
    return curve;
}

struct CurveCase
{
    const char* type;
    std::vector<Key> keys;
    int32_t time;
    float expected;
};

// Lets gtest show a failing case as its type, keys and time.
void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.type << " {";
    for (std::size_t i = 0; i < c.keys.size(); ++i)
        *os << (i ? ", (" : "(") << c.keys[i].time << ", " << c.keys[i].value << ")";
    *os << "} at " << c.time;
}

class ScriptKeyedCurves : public testing::TestWithParam<CurveCase>
{
};

TEST_P(ScriptKeyedCurves, EvaluatesAtBeforeBetweenAndAfterKeys)
{
    const CurveCase& c = GetParam();
    auto curve = ScriptCurve(c.type, c.keys);
    ASSERT_NE(curve, nullptr);
    EXPECT_FLOAT_EQ(curve->Evaluate(c.time), c.expected) << c.type << " at " << c.time;
}

// kBackwards lists its keys in falling time order, so the cases can show that file order is kept.
const std::vector<Key> kRamp = {{0, 0}, {1000, 10}};
const std::vector<Key> kHill = {{0, 0}, {1000, 10}, {2000, 0}};
const std::vector<Key> kSteps = {{0, 1}, {500, 2}};
const std::vector<Key> kBackwards = {{1000, 1}, {0, 5}};

// The CatmullRom values match the uniform Catmull-Rom formula with each end key repeated as its
// outer neighbour. For kRamp at 250, P0=P1=0, P2=P3=10 and u=0.25 give
// 0.5*(2.5+1.875-0.3125)=2.03125. For kHill at 500, P0=P1=0, P2=10, P3=0 and u=0.5 give
// 0.5*(5+10-3.75)=5.625. Linear kHill at 1500 lies halfway from 10 down to 0, which gives 5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScriptKeyedCurves,
    testing::Values(
        CurveCase{"Linear", kRamp, -5, 0.0f}, CurveCase{"Linear", kRamp, 0, 0.0f},
        CurveCase{"Linear", kRamp, 250, 2.5f}, CurveCase{"Linear", kRamp, 1000, 10.0f},
        CurveCase{"Linear", kRamp, 2000, 10.0f}, CurveCase{"Linear", kHill, 1500, 5.0f},
        CurveCase{"Step", kSteps, -1, 1.0f}, CurveCase{"Step", kSteps, 0, 1.0f},
        CurveCase{"Step", kSteps, 499, 1.0f}, CurveCase{"Step", kSteps, 500, 2.0f},
        CurveCase{"Step", kSteps, 9000, 2.0f},
        CurveCase{"CatmullRom", kRamp, -100, 0.0f}, CurveCase{"CatmullRom", kRamp, 0, 0.0f},
        CurveCase{"CatmullRom", kRamp, 250, 2.03125f}, CurveCase{"CatmullRom", kRamp, 500, 5.0f},
        CurveCase{"CatmullRom", kRamp, 750, 7.96875f}, CurveCase{"CatmullRom", kRamp, 1000, 10.0f},
        CurveCase{"CatmullRom", kRamp, 1001, 10.0f}, CurveCase{"CatmullRom", kHill, 500, 5.625f},
        CurveCase{"CatmullRom", kHill, 1000, 10.0f}, CurveCase{"CatmullRom", kHill, 1500, 5.625f},
        CurveCase{"Linear", {{300, 7}}, -1000, 7.0f}, CurveCase{"Linear", {{300, 7}}, 300, 7.0f},
        CurveCase{"CatmullRom", {{300, 7}}, 5000, 7.0f},
        // Keys stay in file order: everything below the first key's time gives
        // its value, everything from there on the last key's.
        CurveCase{"Linear", kBackwards, 0, 1.0f}, CurveCase{"Linear", kBackwards, 999, 1.0f},
        CurveCase{"Linear", kBackwards, 1000, 5.0f}, CurveCase{"Step", kBackwards, 4000, 5.0f}));

TEST(CatmullRomCurve, UsesDoublePrecisionInside)
{
    // Values far apart expose single-precision rounding of the polynomial:
    // computed in floats this point gives -4.40090036.
    auto curve = ScriptCurve("CatmullRom", {{0, 0.1f}, {1000, 0.1f}, {2000, 0.1f}, {3000, 1000.3f}});
    // Time 1100 falls in the segment from 1000 to 2000, so u is 0.1 and the four keys are the
    // points. The floats are widened first, so expected is worked out in double precision.
    const double p0 = 0.1f, p1 = 0.1f, p2 = 0.1f, p3 = 1000.3f, u = 0.1;
    const double expected = 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                                   (-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u);
    // An exact comparison: the result must equal the double result rounded to float once.
    EXPECT_EQ(curve->Evaluate(1100), static_cast<float>(expected));
    EXPECT_NE(curve->Evaluate(1100), -4.40090036f);
}

TEST(Curves, WithoutKeysEvaluateToZero)
{
    // Every name listed must yield a curve, including the kinds that are not script-keyed.
    for (const char* type : {"Step", "Linear", "CatmullRom", "Hermite", "QuadraticBezier", "CubicBezier", "TCB"})
    {
        std::unique_ptr<CCurve> curve(CreateCurve(type));
        ASSERT_NE(curve, nullptr) << type;
        for (int32_t t : {-1000, 0, 1000})
            EXPECT_EQ(curve->Evaluate(t), 0.0f) << type << " at " << t;
    }
}

TEST(Curves, TypeNamesIgnoreCaseAndUnknownNamesGiveNoCurve)
{
    std::unique_ptr<CCurve> linear(CreateCurve("lInEaR"));
    EXPECT_NE(dynamic_cast<CLinearCurve*>(linear.get()), nullptr);
    std::unique_ptr<CCurve> tcb(CreateCurve("tcb"));
    EXPECT_NE(dynamic_cast<CTCBCurve*>(tcb.get()), nullptr);
    // Only whole names match: a partial name, an empty name or a trailing space yields null.
    EXPECT_EQ(CreateCurve("Bezier"), nullptr);
    EXPECT_EQ(CreateCurve(""), nullptr);
    EXPECT_EQ(CreateCurve("Linear "), nullptr);
}

TEST(HermiteAndQuadraticBezierCurves, GiveOneInsideTheirSpanAndTheEndValuesOutside)
{
    // Outside the span the curve gives the first or last key's value. At every time tried from 100
    // to 500 inclusive the test expects 1.
    CHermiteCurve hermite;
    hermite.AddKey({100, 3.0f, 9.0f});
    hermite.AddKey({500, 4.0f, 9.0f});
    EXPECT_EQ(hermite.Evaluate(99), 3.0f);
    EXPECT_EQ(hermite.Evaluate(100), 1.0f);
    EXPECT_EQ(hermite.Evaluate(300), 1.0f);
    EXPECT_EQ(hermite.Evaluate(500), 1.0f);
    EXPECT_EQ(hermite.Evaluate(501), 4.0f);

    CQuadraticBezierCurve quadratic;
    // One key made of three control points, spanning times 0 to 100.
    quadratic.AddKey({{0, 2.0f}, {50, 8.0f}, {100, 6.0f}});
    EXPECT_EQ(quadratic.Evaluate(-1), 2.0f);
    EXPECT_EQ(quadratic.Evaluate(50), 1.0f);
    EXPECT_EQ(quadratic.Evaluate(101), 6.0f);
}

TEST(CubicBezierAndTcbCurves, FollowTheCubicBezierOfTheirControlValues)
{
    CCubicBezierCurve cubic;
    CTCBCurve tcb;
    // One key of four control points, whose first and last times set the span from 0 to 1000. The
    // expected value at 500 uses u=0.5, so u follows time over the whole span and the inner times
    // 111 and 222 do not move it: 0.375*1+0.375*3+0.125*2=1.75.
    const SCubicKey key{{0, 0.0f}, {111, 1.0f}, {222, 3.0f}, {1000, 2.0f}};
    cubic.AddKey(key);
    tcb.AddKey(key);
    for (CCurve* curve : {static_cast<CCurve*>(&cubic), static_cast<CCurve*>(&tcb)})
    {
        EXPECT_EQ(curve->Evaluate(-1), 0.0f);
        EXPECT_FLOAT_EQ(curve->Evaluate(0), 0.0f);
        // (1-u)^3 A + 3u(1-u)^2 B + 3u^2(1-u) C + u^3 D at u = 0.5
        EXPECT_FLOAT_EQ(curve->Evaluate(500), 0.375f * 1.0f + 0.375f * 3.0f + 0.125f * 2.0f);
        EXPECT_FLOAT_EQ(curve->Evaluate(1000), 2.0f);
        EXPECT_EQ(curve->Evaluate(1001), 2.0f);
    }
    // A whole SCubicKey counts as a single key.
    EXPECT_EQ(cubic.keyCount, 1);
    EXPECT_EQ(cubic.firstTime, 0);
    EXPECT_EQ(cubic.lastTime, 1000);
}

TEST(ScriptKeyedCurve, ParsesKeysWithCommentsAndStopsBeforeTheBrace)
{
    // '#' comments run to the end of the line, <...> is a block comment, and the key word ignores
    // case.
    ScriptText script("value = ( 0 , 1.5 ) # first\n<second> VALUE=(-20,-2)\n}");
    CLinearCurve curve;
    EXPECT_TRUE(curve.Parse(script.tokenizer));
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_EQ(curve.keys[0].time, 0);
    EXPECT_EQ(curve.keys[0].value, 1.5f);
    EXPECT_EQ(curve.keys[1].time, -20);
    EXPECT_EQ(curve.keys[1].value, -2.0f);
    EXPECT_EQ(curve.keyCount, 2);
    EXPECT_EQ(curve.firstTime, 0);
    // Keys stay in file order, so lastTime is the last key read (-20), not the largest time.
    EXPECT_EQ(curve.lastTime, -20);
    // Parse must stop before the brace so that the caller can consume it.
    EXPECT_TRUE(script.tokenizer.TryToken("}"));
}

TEST(ScriptKeyedCurve, KeyWithoutClosingParenthesisFailsInTheTokenizer)
{
    ScriptText script("value = (0, 1 }");
    CStepCurve curve;
    // The failure comes out as an exception carrying the tokenizer's message, not as a false
    // return.
    EXPECT_EQ(ThrownMessage([&] { curve.Parse(script.tokenizer); }), "error parsing token ')'");
}

} // namespace
