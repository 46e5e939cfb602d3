#include "script/Tokenizer.h"

#include "math/Color.h"
#include "math/Vector3.h"
#include "runtime/Stream.h"
#include "script/CurveValue.h"

// toupper of the "C" locale, spelled out so a toolkit that sets the
// program's locale cannot change which keywords match.
static char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

void CTokenizer::SetFile(CStream* source)
{
    stream = source;
}

bool CTokenizer::ReadCharacter(char& c)
{
    return stream->ReadChar(c) != 0;
}

void CTokenizer::Unread()
{
    stream->Seek(stream->Tell() - 1);
}

bool CTokenizer::IsEof()
{
    return stream->Tell() >= stream->GetSize();
}

static bool IsBlank(char c)
{
    return c == '\n' || c == '\t' || c == '\r' || c == ' ';
}

void CTokenizer::SkipBlanks()
{
    char c;
    while (ReadCharacter(c))
    {
        if (c == '#')
            SkipLineComment();
        else if (c == '<')
            SkipBlockComment();
        else if (!IsBlank(c) && c != '>')
        {
            Unread();
            return;
        }
    }
}

void CTokenizer::SkipLineComment()
{
    char c;
    while (ReadCharacter(c) && c != '\n')
    {
    }
}

void CTokenizer::SkipBlockComment()
{
    char c;
    while (ReadCharacter(c) && c != '>')
    {
    }
}

// Bools allow no comments before them, only plain blanks.
void CTokenizer::SkipWhitespace()
{
    char c;
    while (ReadCharacter(c))
    {
        if (!IsBlank(c))
        {
            Unread();
            return;
        }
    }
}

bool CTokenizer::IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void CTokenizer::Throw(const std::string& message)
{
    throw message;
}

bool CTokenizer::TryToken(const std::string& literal)
{
    SkipBlanks();
    const int32_t start = stream->Tell();
    std::string text;
    char c;
    while (text.size() < literal.size() && ReadCharacter(c))
        text += c;
    if (EqualsIgnoreCase(text, literal))
        return true;
    stream->Seek(start);
    return false;
}

bool CTokenizer::TryWord(const std::string& word)
{
    SkipBlanks();
    if (IsEof())
        return false;
    const int32_t start = stream->Tell();
    std::string run;
    char c;
    while (ReadCharacter(c))
    {
        if (!IsWordChar(c))
        {
            Unread();
            break;
        }
        run += c;
    }
    if (!run.empty() && EqualsIgnoreCase(run, word))
        return true;
    stream->Seek(start);
    return false;
}

bool CTokenizer::Expect(const std::string& literal)
{
    if (!TryToken(literal))
        Throw("error parsing token '" + literal + "'");
    return true;
}

bool CTokenizer::ReadMinus()
{
    SkipBlanks();
    char c;
    if (!ReadCharacter(c))
        return false;
    if (c == '-')
        return true;
    Unread();
    return false;
}

int32_t CTokenizer::ReadInt()
{
    const bool negative = ReadMinus();
    char c;
    // Wraps modulo 2^32 like the 32-bit arithmetic scripts were written for.
    uint32_t value = 0;
    while (ReadCharacter(c))
    {
        if (c < '0' || c > '9')
        {
            Unread();
            break;
        }
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

float CTokenizer::ReadFloat()
{
    const bool negative = ReadMinus();
    char c;
    float value = 0.0f;
    bool fraction = false;
    while (ReadCharacter(c))
    {
        if (c == '.')
        {
            fraction = true;
            break;
        }
        if (c < '0' || c > '9')
        {
            Unread();
            break;
        }
        value = value * 10.0f + static_cast<float>(c - '0');
    }
    if (fraction)
    {
        // The place value 10^k is a 32-bit integer; digits whose place
        // would not fit (the tenth on) are consumed but add nothing.
        int64_t place = 10;
        while (ReadCharacter(c))
        {
            if (c < '0' || c > '9')
            {
                Unread();
                break;
            }
            if (place <= INT32_MAX)
            {
                value = value + static_cast<float>(c - '0') / static_cast<float>(place);
                place *= 10;
            }
        }
    }
    return negative ? value * -1.0f : value;
}

std::string CTokenizer::ReadString()
{
    Expect("\"");
    std::string text;
    char c;
    while (ReadCharacter(c))
    {
        if (c == '"')
            return text;
        text += c;
    }
    Throw("Unexpected end of file");
}

bool CTokenizer::ReadBool()
{
    SkipWhitespace();
    char c;
    if (!ReadCharacter(c) || (c != 't' && c != 'f'))
        Throw("");
    const bool value = c == 't';
    for (const char expected : std::string(value ? "rue" : "alse"))
        if (!ReadCharacter(c) || c != expected)
            Throw("");
    return value;
}

CColor CTokenizer::ReadColor()
{
    CColor color;
    Expect("(");
    color.r = ReadFloat();
    Expect(",");
    color.g = ReadFloat();
    Expect(",");
    color.b = ReadFloat();
    if (TryToken(","))
        color.a = ReadFloat();
    Expect(")");
    return color;
}

CVector3 CTokenizer::ReadVector3()
{
    CVector3 v;
    Expect("(");
    v.x = ReadFloat();
    Expect(",");
    v.y = ReadFloat();
    Expect(",");
    v.z = ReadFloat();
    Expect(")");
    return v;
}

void CTokenizer::ReadIntParam(int32_t* value)
{
    Expect("=");
    *value = ReadInt();
}

void CTokenizer::ReadUIntParam(uint32_t* value)
{
    Expect("=");
    *value = static_cast<uint32_t>(ReadInt());
}

void CTokenizer::ReadFloatParam(float* value)
{
    Expect("=");
    *value = ReadFloat();
}

void CTokenizer::ReadStringParam(std::string* value)
{
    Expect("=");
    *value = ReadString();
}

void CTokenizer::ReadBoolParam(bool* value)
{
    Expect("=");
    *value = ReadBool();
}

void CTokenizer::ReadCurveParam(CCurveValue* value)
{
    Expect("=");
    value->Read(*this);
}

void CTokenizer::ReadColorParam(CColor* value)
{
    Expect("=");
    *value = ReadColor();
}

void CTokenizer::ReadVector3Param(CVector3* value)
{
    Expect("=");
    *value = ReadVector3();
}

void CTokenizer::Write(const std::string& text)
{
    stream->WriteString(text);
}

void CTokenizer::WriteInt(int32_t value)
{
    stream->WriteInt(value);
}

void CTokenizer::WriteFloat(float value)
{
    stream->WriteFloat(value);
}

void CTokenizer::WriteBool(bool value)
{
    Write(value ? "true" : "false");
}

void CTokenizer::WriteQuotedString(const std::string& text)
{
    Write("\"" + text + "\"");
}

void CTokenizer::WriteParamName(const std::string& key)
{
    Write(key);
    Write(" = ");
}

void CTokenizer::WriteIntParam(const std::string& key, int32_t value)
{
    WriteParamName(key);
    WriteInt(value);
    Write("\n");
}

void CTokenizer::WriteUIntParam(const std::string& key, uint32_t value)
{
    WriteParamName(key);
    WriteInt(static_cast<int32_t>(value));
    Write("\n");
}

void CTokenizer::WriteFloatParam(const std::string& key, float value)
{
    WriteParamName(key);
    WriteFloat(value);
    Write("\n");
}

void CTokenizer::WriteStringParam(const std::string& key, const std::string& value)
{
    WriteParamName(key);
    WriteQuotedString(value);
    Write("\n");
}

void CTokenizer::WriteBoolParam(const std::string& key, bool value)
{
    WriteParamName(key);
    WriteBool(value);
    Write("\n");
}

void CTokenizer::WriteColorParam(const std::string& key, const CColor& value)
{
    WriteParamName(key);
    Write("(");
    WriteFloat(value.r);
    Write(", ");
    WriteFloat(value.g);
    Write(", ");
    WriteFloat(value.b);
    Write(", ");
    WriteFloat(value.a);
    Write(")\n");
}

void CTokenizer::WriteVector3Param(const std::string& key, const CVector3& value)
{
    WriteParamName(key);
    Write("(");
    WriteFloat(value.x);
    Write(", ");
    WriteFloat(value.y);
    Write(", ");
    WriteFloat(value.z);
    Write(")\n");
}
