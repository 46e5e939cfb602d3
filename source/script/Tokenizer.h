#pragma once

#include <cstdint>
#include <string>

class CStream;
class CColor;
class CVector3;
class CCurveValue;

// Equality after upper-casing both strings with the C runtime's toupper in
// the default locale: ASCII letters ignore case, every other byte is exact.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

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

    bool TryToken(const std::string& literal);
    bool TryWord(const std::string& word);
    bool Expect(const std::string& literal);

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
    bool ReadCharacter(char& c);
    void Unread();
    // Skips blanks and comments and consumes a "-" when one stands there.
    bool ReadMinus();
    void SkipWhitespace();
    void WriteParamName(const std::string& key);
};
