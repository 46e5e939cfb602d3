#pragma once

#include <string>

#include "runtime/Stream.h"
#include "script/Tokenizer.h"

// A script held in memory with a tokenizer over it.
struct ScriptText
{
    explicit ScriptText(std::string content) : text(std::move(content))
    {
        stream.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
        tokenizer.SetFile(&stream);
    }
    ScriptText(const ScriptText&) = delete;
    ScriptText& operator=(const ScriptText&) = delete;

    std::string text;
    CMemoryStream stream;
    CTokenizer tokenizer;
};

// The same text with CR LF line ends.
inline std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The message a call throws, or "<nothing thrown>".
template <class F>
std::string ThrownMessage(F&& call)
{
    try
    {
        call();
    }
    catch (const std::string& message)
    {
        return message;
    }
    return "<nothing thrown>";
}
