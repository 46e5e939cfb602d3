#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "platform/Gl.h"

class CColor;
class CCurveValue;
class CDemo;
class CTokenizer;

// One key of an effect's block: its word, where its value goes (the type picks
// the reader) and whether the block is refused without it (only where the
// class's description says so).
struct SEffectKey
{
    const char* word;
    std::variant<CCurveValue*, std::string*, int32_t*, uint32_t*, float*, bool*, CColor*> field;
    bool required = false;
};

// Base of every script effect. Derived classes add their own keys after the
// base keys and follow the Parse convention of ParseBaseKey.
class CEffect
{
public:
    explicit CEffect(CDemo* demo);
    virtual ~CEffect();

    virtual bool Init() = 0;
    virtual void Render(int32_t time) = 0;
    virtual bool Parse(CTokenizer& tokenizer) = 0;
    virtual bool Update(int32_t value);

    CDemo* demo;
    std::string name;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t layer = 0;
    bool relativeTiming = false;
    int32_t processWidth;
    int32_t processHeight;
    GLenum textureTarget;

protected:
    // Tries the base keys (name, begin, end, layer, relativeTiming) in order;
    // true when one matched and its value was read.
    bool ParseBaseKey(CTokenizer& tokenizer);
    // Reads an effect's keys up to "}": each pass tries the base keys, then
    // `keys` in order; any order and repeats are allowed, the last value wins.
    // False when a word matches no key and "}" does not follow. A key the
    // block omits keeps the value the constructor gave it; only a key marked
    // required refuses the block: after "}" the first one not given (in table
    // order) is thrown as "Line <n>: <className> "<name>" needs the key <word>".
    bool ParseKeys(CTokenizer& tokenizer, const char* className, std::initializer_list<SEffectKey> keys);
    // "<className> "<name>"": how every message about this effect names it.
    std::string Label(const char* className) const { return std::string(className) + " \"" + name + "\""; }
    // The object that the name given under a key stands for in one of the
    // driver's maps; a name the map lacks is thrown as
    // "<className> "<name>": <word> "<value>" names no <kind>". The key word
    // is the kind unless the script calls it otherwise.
    template <class Map>
    typename Map::mapped_type FindNamed(const Map& map, const std::string& value, const char* className,
                                        const char* kind, const char* word = nullptr) const
    {
        const auto found = map.find(value);
        if (found == map.end())
            throw Label(className) + ": " + (word ? word : kind) + " \"" + value + "\" names no " + kind;
        return found->second;
    }
    // The time an effect evaluates its parameters at.
    // The difference wraps to 32 bits as the x86 subtraction does: a begin
    // near INT32_MIN must not be undefined behaviour.
    int32_t EffectTime(int32_t time) const
    {
        return relativeTiming ? static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(begin)) : time;
    }
};

// Once-per-interval idiom: Step returns true when a new interval begins. The
// interval is read as a period by IntervalPeriod (runtime/Interval.h).
class CIntervalStep
{
public:
    explicit CIntervalStep(uint32_t initialPhase = 0) : previousPhase(initialPhase) {}
    bool Step(int32_t effectTime, float interval);
    uint32_t previousPhase;
};

void BeginOrtho(int32_t width, int32_t height);
void EndOrtho();
