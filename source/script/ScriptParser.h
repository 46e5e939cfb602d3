#pragma once

#include <string>

#include "script/Tokenizer.h"

class CDemo;
class CStream;

// Reads the demo script and the settings file. Objects that blocks declare
// go into the driver's maps; every failure is thrown as a std::string.
class CScriptParser
{
public:
    CScriptParser();
    ~CScriptParser();

    bool Parse(CStream* file, CDemo* demo);
    bool ParseSettings(CStream* file, CDemo* demo);
    bool ParseTexture();
    bool ParseModel();
    bool ParseAlphabet();
    bool ParseEffect();
    int CurrentLine() const;
    // Throws "Line %d: " and the message.
    [[noreturn]] void ThrowError(const std::string& message) const;
    // Runs a block's own reader. The tokenizer's one message without text (a
    // value that is not true or false) is thrown on with the line, the block
    // (its class or kind and name) and the key = value where reading stopped.
    // The name is asked for after the failure: the block may have read it.
    template <class Name, class Read>
    bool ReadBlock(const std::string& kind, Name&& name, Read&& read);

    CTokenizer tokenizer;
    CStream* file = nullptr;
    CDemo* demo = nullptr;
};

// Number of the line at the stream's position: the line feeds before it
// plus 1. The position is left where it was.
int CurrentLineOf(CStream* stream);
// The word (or the one other character) at the stream's position, which stays
// where it was; empty at the end of the data.
std::string TokenAt(CStream* stream);
// The "key = value" the stream's position stands in or just after, read
// around the last "=" before it; empty when there is none. The position is
// left where it was.
std::string AssignmentAt(CStream* stream);

template <class Name, class Read>
bool CScriptParser::ReadBlock(const std::string& kind, Name&& name, Read&& read)
{
    try
    {
        return read();
    }
    catch (const std::string& message)
    {
        if (!message.empty())
            throw;
    }
    const std::string assignment = AssignmentAt(file);
    ThrowError("Not valid value while parsing " + kind + " \"" + name() + "\"" +
               (assignment.empty() ? std::string() : ": " + assignment) + " (true or false expected)");
}
