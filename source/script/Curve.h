#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTokenizer;

// A function of time (ms) that a parameter follows. Keys stay in the order
// they were added. A curve without keys evaluates to 0 at every time.
class CCurve
{
public:
    virtual ~CCurve() = default;

    virtual float Evaluate(int32_t ms) const = 0;
    // Reads the kind's keys right after the block's "{"; leaves the "}".
    virtual bool Parse(CTokenizer& tokenizer) = 0;
    virtual bool Write(CTokenizer& tokenizer) const;

    int32_t keyCount = 0;
    int32_t firstTime = 0;
    int32_t lastTime = 0;
};

// The curve of the given type keyword (ignoring case); null for an unknown type.
CCurve* CreateCurve(const std::string& type);

struct STimeValueKey
{
    int32_t time;
    float value;
};

struct SHermiteKey
{
    int32_t time;
    float value;
    float tangent; // read by nothing
};

struct SCurvePoint
{
    int32_t time;
    float value;
};

struct SQuadraticKey
{
    SCurvePoint p0, p1, p2;
};

struct SCubicKey
{
    SCurvePoint p0, p1, p2, p3;
};

// The frame every kind shares: before the first key the first value, after
// the last key the last value, otherwise the kind's rule for the key i whose
// first time is the first one greater than t (1 <= i <= keyCount). Kinds
// that use key i give the last value when i is keyCount.
template <class Key>
class CKeyedCurve : public CCurve
{
public:
    bool AddKey(const Key& key)
    {
        keys.push_back(key);
        keyCount = static_cast<int32_t>(keys.size());
        firstTime = FirstTime(keys.front());
        lastTime = LastTime(keys.back());
        return true;
    }

    float Evaluate(int32_t ms) const override
    {
        if (keys.empty())
            return 0.0f;
        if (ms < firstTime)
            return FirstValue(keys.front());
        if (ms > lastTime)
            return LastValue(keys.back());
        size_t i = 1;
        while (i < keys.size() && FirstTime(keys[i]) <= ms)
            ++i;
        return Segment(i, ms);
    }

    std::vector<Key> keys;

protected:
    virtual float Segment(size_t i, int32_t ms) const = 0;

    static int32_t FirstTime(const STimeValueKey& k) { return k.time; }
    static int32_t LastTime(const STimeValueKey& k) { return k.time; }
    static float FirstValue(const STimeValueKey& k) { return k.value; }
    static float LastValue(const STimeValueKey& k) { return k.value; }
    static int32_t FirstTime(const SHermiteKey& k) { return k.time; }
    static int32_t LastTime(const SHermiteKey& k) { return k.time; }
    static float FirstValue(const SHermiteKey& k) { return k.value; }
    static float LastValue(const SHermiteKey& k) { return k.value; }
    static int32_t FirstTime(const SQuadraticKey& k) { return k.p0.time; }
    static int32_t LastTime(const SQuadraticKey& k) { return k.p2.time; }
    static float FirstValue(const SQuadraticKey& k) { return k.p0.value; }
    static float LastValue(const SQuadraticKey& k) { return k.p2.value; }
    static int32_t FirstTime(const SCubicKey& k) { return k.p0.time; }
    static int32_t LastTime(const SCubicKey& k) { return k.p3.time; }
    static float FirstValue(const SCubicKey& k) { return k.p0.value; }
    static float LastValue(const SCubicKey& k) { return k.p3.value; }
};

// Kinds whose keys the script writes as value = (time, value).
class CScriptKeyedCurve : public CKeyedCurve<STimeValueKey>
{
public:
    bool Parse(CTokenizer& tokenizer) override;
};

class CStepCurve : public CScriptKeyedCurve
{
protected:
    float Segment(size_t i, int32_t ms) const override;
};

class CLinearCurve : public CScriptKeyedCurve
{
protected:
    float Segment(size_t i, int32_t ms) const override;
};

class CCatmullRomCurve : public CScriptKeyedCurve
{
protected:
    float Segment(size_t i, int32_t ms) const override;
};

// The four kinds below have no key syntax in the script: Parse reads nothing.
class CHermiteCurve : public CKeyedCurve<SHermiteKey>
{
public:
    bool Parse(CTokenizer& tokenizer) override;

protected:
    float Segment(size_t i, int32_t ms) const override;
};

class CQuadraticBezierCurve : public CKeyedCurve<SQuadraticKey>
{
public:
    bool Parse(CTokenizer& tokenizer) override;

protected:
    float Segment(size_t i, int32_t ms) const override;
};

class CCubicBezierCurve : public CKeyedCurve<SCubicKey>
{
public:
    bool Parse(CTokenizer& tokenizer) override;

protected:
    float Segment(size_t i, int32_t ms) const override;
};

class CTCBCurve : public CKeyedCurve<SCubicKey>
{
public:
    bool Parse(CTokenizer& tokenizer) override;

protected:
    float Segment(size_t i, int32_t ms) const override;
};
