/*
 * Holds the parsing and drawing helpers shared by script effects. An effect's Parse calls
 * ParseKeys with its class's key table. Each pass of ParseKeys offers the word first to
 * ParseBaseKey and then to the table, and an SReadParam visitor reads the value with the reader
 * the field's type selects. The constructor copies the driver's process size and texture target,
 * so the driver must have derived them before any effect is made.
 */
#include "runtime/Effect.h"

#include "runtime/Demo.h"
#include "runtime/Interval.h"
#include "script/ScriptParser.h"
#include "script/Tokenizer.h"

#include <vector>

namespace
{

// Reads one key's value with the reader of its type.
struct SReadParam
{
    // Held by reference, so the visitor is only built for the single std::visit call in ParseKeys.
    CTokenizer& tokenizer;
    void operator()(CCurveValue* value) const { tokenizer.ReadCurveParam(value); }
    void operator()(std::string* value) const { tokenizer.ReadStringParam(value); }
    void operator()(int32_t* value) const { tokenizer.ReadIntParam(value); }
    void operator()(uint32_t* value) const { tokenizer.ReadUIntParam(value); }
    void operator()(float* value) const { tokenizer.ReadFloatParam(value); }
    void operator()(bool* value) const { tokenizer.ReadBoolParam(value); }
    void operator()(CColor* value) const { tokenizer.ReadColorParam(value); }
};

} // namespace

// The sizes and target are copied here, so a later change in CDemo does not reach an effect that
// already exists.
CEffect::CEffect(CDemo* owner)
    : demo(owner),
      processWidth(static_cast<int32_t>(owner->processWidth)),
      processHeight(static_cast<int32_t>(owner->processHeight)),
      textureTarget(owner->textureTarget)
{
}

CEffect::~CEffect() = default;

bool CEffect::Update(int32_t)
{
    return true;
}

namespace
{

// Whether `word` may stand where the tokenizer is, given the letter there
// (0: any word may); a word of another first letter is not tried at all.
bool MayStand(char next, const char* word)
{
    // Example: MayStand('B', "begin") is true and MayStand('B', "name") is false, so TryWord is
    // never called for "name" at that place.
    return next == 0 || UpperAscii(*word) == next;
}

} // namespace

bool CEffect::ParseBaseKey(CTokenizer& tokenizer)
{
    const char next = tokenizer.NextWordLetter();
    if (MayStand(next, "name") && tokenizer.TryWord("name"))
        tokenizer.ReadStringParam(&name);
    else if (MayStand(next, "begin") && tokenizer.TryWord("begin"))
        tokenizer.ReadIntParam(&begin);
    else if (MayStand(next, "end") && tokenizer.TryWord("end"))
        tokenizer.ReadIntParam(&end);
    else if (MayStand(next, "layer") && tokenizer.TryWord("layer"))
        tokenizer.ReadIntParam(&layer);
    else if (MayStand(next, "relativeTiming") && tokenizer.TryWord("relativeTiming"))
        tokenizer.ReadBoolParam(&relativeTiming);
    else
        return false;
    return true;
}

bool CEffect::ParseKeys(CTokenizer& tokenizer, const char* className, std::initializer_list<SEffectKey> keys)
{
    // One flag per table entry, in table order, set once its key has been read; it is checked
    // after "}" for required keys.
    std::vector<bool> given(keys.size());
    for (;;)
    {
        // Every key read skips the blanks before it; skipping them once here
        // lets each key that does not stand there be passed over unread.
        tokenizer.SkipBlanks();
        if (ParseBaseKey(tokenizer))
            continue;
        const char next = tokenizer.NextWordLetter();
        std::size_t index = 0;
        const SEffectKey* key = keys.begin();
        // The first table word that may stand and matches wins; index follows key so that given[]
        // lines up with the table.
        while (key != keys.end() && !(MayStand(next, key->word) && tokenizer.TryWord(key->word)))
            ++key, ++index;
        // Neither a base key nor a table key matched here, so only the closing brace may follow.
        if (key == keys.end())
            break;
        std::visit(SReadParam{tokenizer}, key->field);
        given[index] = true;
    }
    if (!tokenizer.TryToken("}"))
        return false;
    std::size_t index = 0;
    for (const SEffectKey& key : keys)
    {
        if (key.required && !given[index])
            throw "Line " + std::to_string(CurrentLineOf(tokenizer.stream)) + ": " + className + " \"" + name +
                "\" needs the key " + key.word;
        ++index;
    }
    return true;
}

bool CIntervalStep::Step(int32_t effectTime, float interval)
{
    // Example: with period 1000, times 1500 then 2100 give phases 500 then 100; 100 < 500, so a
    // new interval begins. The unsigned cast keeps a negative time from giving a negative
    // remainder.
    const uint32_t phase = static_cast<uint32_t>(effectTime) % IntervalPeriod(interval);
    // With the default initial phase, a first call at phase 0 returns false; it is true only when
    // the phase falls back.
    const bool begins = phase < previousPhase;
    previousPhase = phase;
    return begins;
}

// Pushes both matrices and leaves modelview current, so each call must be paired with EndOrtho.
void BeginOrtho(int32_t width, int32_t height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pops in the same two modes BeginOrtho pushed, and leaves modelview current again.
void EndOrtho()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
