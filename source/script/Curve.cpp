/*
 * Builds curves from their script keyword and gives each kind's rule for one segment, which the
 * shared frame in CKeyedCurve calls with i, the first key starting after the time. Script-keyed
 * kinds read their keys here; step, linear and Catmull-Rom look at keys i - 1 and i, while the two
 * cubic kinds evaluate key i - 1 alone, since one cubic key covers its own time span.
 */
#include "script/Curve.h"

#include "script/Tokenizer.h"

bool CCurve::Write(CTokenizer&) const
{
    return true;
}

// Returns a newly allocated curve, or null for an unknown keyword; the caller owns the result.
CCurve* CreateCurve(const std::string& type)
{
    if (EqualsIgnoreCase(type, "CatmullRom"))
        return new CCatmullRomCurve();
    if (EqualsIgnoreCase(type, "CubicBezier"))
        return new CCubicBezierCurve();
    if (EqualsIgnoreCase(type, "Hermite"))
        return new CHermiteCurve();
    if (EqualsIgnoreCase(type, "Linear"))
        return new CLinearCurve();
    if (EqualsIgnoreCase(type, "QuadraticBezier"))
        return new CQuadraticBezierCurve();
    if (EqualsIgnoreCase(type, "Step"))
        return new CStepCurve();
    if (EqualsIgnoreCase(type, "TCB"))
        return new CTCBCurve();
    return nullptr;
}

bool CScriptKeyedCurve::Parse(CTokenizer& tokenizer)
{
    // Stops at the first token that is not value and leaves it for the caller; a block with no
    // value entries gives a curve with no keys.
    while (tokenizer.TryToken("value"))
    {
        STimeValueKey key;
        tokenizer.Expect("=");
        tokenizer.Expect("(");
        key.time = tokenizer.ReadInt();
        tokenizer.Expect(",");
        key.value = tokenizer.ReadFloat();
        tokenizer.Expect(")");
        // Keys are appended in the order read, without sorting.
        AddKey(key);
    }
    return true;
}

namespace {

// Position of t in [t0, t1); callers guarantee t0 <= t < t1.
double SegmentFraction(int32_t t, int32_t t0, int32_t t1)
{
    // Widening to 64 bits first keeps t - t0 and t1 - t0 from overflowing int32_t for far-apart
    // times.
    return static_cast<double>(int64_t(t) - t0) / static_cast<double>(int64_t(t1) - t0);
}

float CubicBezier(const SCubicKey& k, int32_t t)
{
    const int64_t span = int64_t(k.p3.time) - k.p0.time;
    // A record whose points share one time has no extent; take its start.
    const float u = span > 0 ? static_cast<float>(double(int64_t(t) - k.p0.time) / double(span)) : 0.0f;
    const float a0 = k.p0.value, b0 = k.p1.value, c0 = k.p2.value, d0 = k.p3.value;
    // Power-basis coefficients of the cubic: at u = 0 the result is a0, and at u = 1 it is a + b +
    // c + a0, which equals d0.
    const float c = 3.0f * (b0 - a0);
    const float b = 3.0f * (c0 - b0) - c;
    const float a = d0 - a0 - c - b;
    return a * u * u * u + b * u * u + c * u + a0;
}

} // namespace

float CStepCurve::Segment(size_t i, int32_t) const
{
    // For keys at 0, 100 and 200 and ms = 150 the frame passes i = 2, so the key at 100 holds its
    // value until 200.
    return keys[i - 1].value;
}

float CLinearCurve::Segment(size_t i, int32_t ms) const
{
    // At ms equal to the last key's time the scan runs past every key, so i equals the key count
    // and there is no key i to blend toward.
    if (i == keys.size())
        return keys.back().value;
    const STimeValueKey& k0 = keys[i - 1];
    const STimeValueKey& k1 = keys[i];
    // Keys (0, 1) and (100, 3) at ms = 25 give u = 0.25 and 1 + 0.25 * 2 = 1.5.
    const float u = static_cast<float>(SegmentFraction(ms, k0.time, k1.time));
    return k0.value + u * (k1.value - k0.value);
}

float CCatmullRomCurve::Segment(size_t i, int32_t ms) const
{
    if (i == keys.size())
        return keys.back().value;
    const double p1 = keys[i - 1].value;
    const double p2 = keys[i].value;
    // A missing outer neighbour at either end is replaced by that end's own value; the formula
    // still gives p1 at u = 0 and p2 at u = 1.
    const double p0 = i >= 2 ? keys[i - 2].value : p1;
    const double p3 = i + 1 < keys.size() ? keys[i + 1].value : p2;
    const double u = SegmentFraction(ms, keys[i - 1].time, keys[i].time);
    const double u2 = u * u;
    const double u3 = u2 * u;
    return static_cast<float>(0.5 * (2.0 * p1 + (p2 - p0) * u + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * u2 +
                                     (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * u3));
}

bool CHermiteCurve::Parse(CTokenizer&)
{
    return true;
}

float CHermiteCurve::Segment(size_t, int32_t) const
{
    return 1.0f;
}

bool CQuadraticBezierCurve::Parse(CTokenizer&)
{
    return true;
}

float CQuadraticBezierCurve::Segment(size_t, int32_t) const
{
    return 1.0f;
}

bool CCubicBezierCurve::Parse(CTokenizer&)
{
    return true;
}

float CCubicBezierCurve::Segment(size_t i, int32_t ms) const
{
    // Key i - 1 is the last key starting at or before ms; u comes from that key's own p0 and p3
    // times, so a time past its p3 but before the next key gives u above 1.
    return CubicBezier(keys[i - 1], ms);
}

bool CTCBCurve::Parse(CTokenizer&)
{
    return true;
}

float CTCBCurve::Segment(size_t i, int32_t ms) const
{
    return CubicBezier(keys[i - 1], ms);
}
