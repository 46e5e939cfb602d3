#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CStream;
class CMemoryStream;
class CColor;
class CVector3;
class CCurveValue;

// Equality after upper-casing both strings with the C runtime's toupper in
// the default locale: ASCII letters ignore case, every other byte is exact.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// toupper of the "C" locale, spelled out so a toolkit that sets the
// program's locale cannot change which keywords match.
inline char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the script language character by character from a stream. It keeps
// no state besides the stream: every look-ahead is undone by seeking back.
// Failures are thrown as std::string.
class CTokenizer
{
public:
    void SetFile(CStream* source);

    bool IsEof();
    void SkipBlanks();
    void SkipLineComment();
    void SkipBlockComment();
    static bool IsWordChar(char c);
    [[noreturn]] static void Throw(const std::string& message);

    bool TryToken(std::string_view literal);
    bool TryWord(std::string_view word);
    // The same for a NUL-terminated word, read without measuring it first.
    bool TryWord(const char* word);
    bool Expect(std::string_view literal);
    // The upper-cased first letter of the word standing where the stream is,
    // when its bytes are read in place; 0 when no word character stands there
    // or the stream is read otherwise. A word of another first letter cannot
    // be read there.
    char NextWordLetter() const;

    int32_t ReadInt();
    float ReadFloat();
    std::string ReadString();
    bool ReadBool();
    CColor ReadColor();
    CVector3 ReadVector3();

    // key = value: each expects "=" and stores the value read.
    void ReadIntParam(int32_t* value);
    void ReadUIntParam(uint32_t* value);
    void ReadFloatParam(float* value);
    void ReadStringParam(std::string* value);
    void ReadBoolParam(bool* value);
    void ReadCurveParam(CCurveValue* value);
    void ReadColorParam(CColor* value);
    void ReadVector3Param(CVector3* value);

    // Writing counterparts through the stream's own writes.
    void Write(const std::string& text);
    void WriteInt(int32_t value);
    void WriteFloat(float value);
    void WriteBool(bool value);
    void WriteQuotedString(const std::string& text);
    void WriteIntParam(const std::string& key, int32_t value);
    void WriteUIntParam(const std::string& key, uint32_t value);
    void WriteFloatParam(const std::string& key, float value);
    void WriteStringParam(const std::string& key, const std::string& value);
    void WriteBoolParam(const std::string& key, bool value);
    void WriteColorParam(const std::string& key, const CColor& value);
    void WriteVector3Param(const std::string& key, const CVector3& value);

    CStream* stream = nullptr;

private:
    // Runs a read over the stream's bytes in place when it is a memory stream,
    // so that no character costs a virtual call, and through its reads otherwise.
    template <class Read>
    auto WithCursor(Read&& read);
    bool FirstLetterRulesOut(char first) const;
    void WriteParamName(const std::string& key);

    // The memory stream behind `stream`, found again only when `stream` changes.
    CStream* castFrom = nullptr;
    CMemoryStream* memory = nullptr;
};

// A key's value as a message shows it. An unsigned key reads "-1" as
// 4294967295, so a value with the top bit set shows the signed reading the
// script most likely wrote first: "-1 (4294967295)".
std::string ScriptValue(int32_t value);
std::string ScriptValue(uint32_t value);
