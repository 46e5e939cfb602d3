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
