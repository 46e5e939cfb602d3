#pragma once

// Script blocks read by the real tokenizer, and the runners of the key
// tables: effects made through the factory as the script parser makes them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "runtime/Stream.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

namespace parse_test
{

// A block body after its "{", read by a tokenizer.
class Block
{
public:
    explicit Block(std::string text_) : text(std::move(text_))
    {
        stream.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
        tokenizer.SetFile(&stream);
    }
    std::string text;
    CMemoryStream stream;
    CTokenizer tokenizer;
};

// Runs Parse over a block body (everything after the opening brace).
inline bool ParseBlock(CEffect& effect, const std::string& body)
{
    Block block(body);
    return effect.Parse(block.tokenizer);
}

template <class Effect>
Effect& As(CEffect& effect)
{
    auto* typed = dynamic_cast<Effect*>(&effect);
    if (!typed)
        throw std::string("wrong class");
    return *typed;
}

// The message Init throws, or "no failure".
template <typename TEffect>
std::string InitFailure(TEffect& effect)
{
    try
    {
        effect.Init();
    }
    catch (const std::string& message)
    {
        return message;
    }
    return "no failure";
}

// ------------------------------------------------- whole blocks, any ending

enum class EOutcome
{
    Accepted, // Parse returns true
    Rejected, // Parse returns false: the factory refuses the block
    Thrown    // Parse throws; message when given
};

struct SBlockCase
{
    const char* label;
    const char* className;
    std::string body;
    EOutcome outcome;
    std::function<void(CEffect&)> check = nullptr;
    const char* message = nullptr;
};

inline void ExpectOutcomes(std::span<const SBlockCase> cases)
{
    CDemo demo;
    for (const SBlockCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CEffect> effect(CreateEffect(c.className, &demo));
        ASSERT_NE(effect, nullptr);
        Block block(c.body);
        try
        {
            const bool accepted = effect->Parse(block.tokenizer);
            EXPECT_EQ(accepted ? EOutcome::Accepted : EOutcome::Rejected, c.outcome);
            if (accepted && c.check)
            {
                c.check(*effect);
            }
        }
        catch (const std::string& message)
        {
            EXPECT_EQ(c.outcome, EOutcome::Thrown) << message;
            if (c.message)
            {
                EXPECT_EQ(message, c.message);
            }
        }
    }
}

// ------------------------------------------ keys after the common ones

inline const char* const kBase = "name = \"fx\" begin = 1000 end = 2000 layer = 7 relativeTiming = true ";

struct SKeysCase
{
    const char* keyword; // as a script may spell it
    const char* keys;
    std::function<void(CEffect&)> check;
};

// Each block is kBase, the keys and a closing brace; the common keys must
// read as well as the class's own.
inline void ExpectKeysRead(std::span<const SKeysCase> cases)
{
    CDemo demo;
    for (const SKeysCase& row : cases)
    {
        SCOPED_TRACE(row.keyword + std::string(": ") + row.keys);
        std::unique_ptr<CEffect> effect(CreateEffect(row.keyword, &demo));
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(ParseBlock(*effect, std::string(kBase) + row.keys + " }"));
        EXPECT_EQ(effect->name, "fx");
        EXPECT_EQ(effect->begin, 1000);
        EXPECT_EQ(effect->end, 2000);
        EXPECT_EQ(effect->layer, 7);
        EXPECT_TRUE(effect->relativeTiming);
        row.check(*effect);
        EXPECT_TRUE(effect->Update(3));
    }
}

struct SBadEndCase
{
    const char* keyword;
    const char* body;
    bool throws; // else Parse returns false
};

inline void ExpectBadEndsRefused(std::span<const SBadEndCase> cases)
{
    CDemo demo;
    for (const SBadEndCase& row : cases)
    {
        std::unique_ptr<CEffect> effect(CreateEffect(row.keyword, &demo));
        ASSERT_NE(effect, nullptr) << row.keyword;
        if (row.throws)
            EXPECT_THROW(ParseBlock(*effect, row.body), std::string) << row.body;
        else
            EXPECT_FALSE(ParseBlock(*effect, row.body)) << row.body;
    }
}

} // namespace parse_test
