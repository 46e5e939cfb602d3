/*
 * Reads and writes the script language on a CStream. Every read goes through WithCursor, which
 * picks one of two cursors. CMemoryCursor walks a memory stream's bytes directly and hands the
 * position back when it goes out of scope; CStreamCursor uses the stream's own virtual reads. The
 * same templated readers run over either. Look-aheads undo themselves by seeking back to where
 * they started. Failures are thrown as std::string, and ReadBoolIn throws an empty one that
 * ReadBlock rewrites with context.
 */
#include "script/Tokenizer.h"

#include "math/Color.h"
#include "math/Vector3.h"
#include "runtime/Stream.h"
#include "script/CurveValue.h"

#include <climits>
#include <cstring>
#include <limits>


// Differing lengths return at once. Example: "Blur_Box" equals "BLUR_BOX", while bytes outside a
// to z must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

namespace
{

// A memory stream's bytes, read in place; the position goes back to the
// stream when the read ends, also when it ends by a throw.
class CMemoryCursor
{
public:
    explicit CMemoryCursor(CMemoryStream& source)
        : stream(source), data(source.data), position(source.position),
          // Where the stream would refuse every read, nothing is readable.
          limit(source.data && source.position >= 0 && source.position <= source.size ? source.size
                                                                                       : source.position)
    {
    }
    ~CMemoryCursor() { stream.position = position; }
    CMemoryCursor(const CMemoryCursor&) = delete;
    CMemoryCursor& operator=(const CMemoryCursor&) = delete;

    // Reads stop at limit rather than at the stream's size, so a cursor over a stream positioned
    // out of range reads nothing.
    bool Next(char& c)
    {
        if (position >= limit)
            return false;
        c = static_cast<char>(data[position++]);
        return true;
    }
    // Every caller here calls it only right after a successful Next, so it undoes exactly that one
    // read.
    void Back() { --position; }
    int32_t Tell() const { return position; }
    void Seek(int32_t to) { position = to; }
    bool AtEnd() const { return position >= stream.size; }

    // The characters up to the next one equal to `stop`, which is consumed;
    // false at the end of the data, with everything consumed.
    bool TakeUntil(char stop, std::string& text)
    {
        // memchr scans the remaining bytes in one call. Example: with abc" x ahead and stop '"',
        // text gains abc and the position lands on the blank after the quote. With no quote ahead,
        // everything up to the limit is appended and false is returned.
        const unsigned char* from = data + position;
        const void* found = position < limit ? std::memchr(from, stop, std::size_t(limit - position)) : nullptr;
        const int32_t end = found ? static_cast<int32_t>(static_cast<const unsigned char*>(found) - data) : limit;
        text.append(reinterpret_cast<const char*>(from), std::size_t(end - position));
        position = found ? end + 1 : end;
        return found != nullptr;
    }

private:
    CMemoryStream& stream;
    const unsigned char* data;
    int32_t position;
    int32_t limit;
};

// Any other stream, through its own reads.
class CStreamCursor
{
public:
    explicit CStreamCursor(CStream& source) : stream(source) {}

    bool Next(char& c) { return stream.ReadChar(c) != 0; }
    // The stream has no unread, so stepping back is a seek.
    void Back() { stream.Seek(stream.Tell() - 1); }
    int32_t Tell() { return stream.Tell(); }
    void Seek(int32_t to) { stream.Seek(to); }
    bool AtEnd() { return stream.Tell() >= stream.GetSize(); }

    bool TakeUntil(char stop, std::string& text)
    {
        char c;
        while (Next(c))
        {
            if (c == stop)
                return true;
            text += c;
        }
        return false;
    }

private:
    CStream& stream;
};

bool IsBlank(char c)
{
    return c == '\n' || c == '\t' || c == '\r' || c == ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Consumes the stop character as well, or everything to the end when it never comes.
template <class Cursor>
void SkipTo(Cursor& in, char stop)
{
    char c;
    while (in.Next(c) && c != stop)
    {
    }
}

// '#' starts a comment to the end of the line and '<' one up to the next '>'. A stray '>' is
// skipped like a blank. The first other character is put back, so the next read starts on it.
template <class Cursor>
void SkipBlanksLoop(Cursor& in)
{
    char c;
    while (in.Next(c))
    {
        if (c == '#')
            SkipTo(in, '\n');
        else if (c == '<')
            SkipTo(in, '>');
        else if (!IsBlank(c) && c != '>')
        {
            in.Back();
            return;
        }
    }
}

// Most tokens follow another at once or after one blank: those cases stay
// out of the loop.
template <class Cursor>
void SkipBlanksIn(Cursor& in)
{
    char c;
    if (!in.Next(c))
        return;
    // Example: at "= 5" the "=" is put back after one read; at " 5" the blank is put back too, and
    // the loop consumes it.
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '#' && c != '<' && c != '>')
    {
        in.Back();
        return;
    }
    in.Back();
    SkipBlanksLoop(in);
}

// Bools allow no comments before them, only plain blanks.
template <class Cursor>
void SkipWhitespaceIn(Cursor& in)
{
    char c;
    while (in.Next(c))
        if (!IsBlank(c))
        {
            in.Back();
            return;
        }
}

template <class Cursor>
bool TryTokenIn(Cursor& in, std::string_view literal)
{
    SkipBlanksIn(in);
    // start is taken after the blanks, so a failed try still leaves blanks and comments consumed.
    // No word boundary is checked: TryToken("set") succeeds on "settings" and leaves "tings".
    const int32_t start = in.Tell();
    char c;
    for (const char expected : literal)
        if (!in.Next(c) || UpperAscii(c) != UpperAscii(expected))
        {
            in.Seek(start);
            return false;
        }
    return true;
}

// The run of word characters equals `word` when its first characters match
// and the run ends right after them; the rest of a run that does not match
// is never read. The word ends at `end`, or at its NUL when `end` is null.
template <class Cursor>
bool TryWordIn(Cursor& in, const char* word, const char* end)
{
    SkipBlanksIn(in);
    if (in.AtEnd())
        return false;
    const int32_t start = in.Tell();
    // An empty word matches nothing: it skips the loop, and the final seek makes it fail.
    const bool empty = end ? word == end : *word == '\0';
    char c;
    for (; end ? word != end : *word != '\0'; ++word)
        if (!in.Next(c) || !CTokenizer::IsWordChar(c) || UpperAscii(c) != UpperAscii(*word))
        {
            in.Seek(start);
            return false;
        }
    // After a full match the next character decides: end of data or a non-word character accepts.
    // Example: "log" succeeds at "log =", leaving " =".
    if (!empty)
    {
        if (!in.Next(c))
            return true;
        in.Back();
        if (!CTokenizer::IsWordChar(c))
            return true;
    }
    in.Seek(start);
    return false;
}

// Skips blanks and comments and consumes a "-" when one stands there.
template <class Cursor>
bool ReadMinusIn(Cursor& in)
{
    SkipBlanksIn(in);
    char c;
    if (!in.Next(c))
        return false;
    if (c == '-')
        return true;
    in.Back();
    return false;
}

template <class Cursor>
int32_t ReadIntIn(Cursor& in)
{
    // Text without digits reads as 0, consuming only the blanks and any minus.
    const bool negative = ReadMinusIn(in);
    char c;
    // Wraps modulo 2^32 like the 32-bit arithmetic scripts were written for.
    uint32_t value = 0;
    while (in.Next(c))
    {
        if (!IsDigit(c))
        {
            in.Back();
            break;
        }
        // Example: "4294967295" accumulates to 4294967295 and casts to -1; "-5" gives 0u - 5,
        // which casts to -5.
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

template <class Cursor>
float ReadFloatIn(Cursor& in)
{
    const bool negative = ReadMinusIn(in);
    char c;
    float value = 0.0f;
    bool fraction = false;
    while (in.Next(c))
    {
        if (c == '.')
        {
            // The point is consumed whatever follows, so "3." reads 3, and "1.2.3" reads 1.2 and
            // leaves ".3". There is no exponent syntax.
            fraction = true;
            break;
        }
        if (!IsDigit(c))
        {
            in.Back();
            break;
        }
        value = value * 10.0f + static_cast<float>(c - '0');
    }
    if (fraction)
    {
        // The place value 10^k is a 32-bit integer; digits whose place
        // would not fit (the tenth on) are consumed but add nothing.
        int64_t place = 10;
        while (in.Next(c))
        {
            if (!IsDigit(c))
            {
                in.Back();
                break;
            }
            if (place <= INT32_MAX)
            {
                // Example: "-1.25" gives 1, then 1 + 2/10, then + 5/100, and the sign is applied
                // at the end.
                value = value + static_cast<float>(c - '0') / static_cast<float>(place);
                place *= 10;
            }
        }
    }
    return negative ? value * -1.0f : value;
}

template <class Cursor>
bool ReadBoolIn(Cursor& in)
{
    SkipWhitespaceIn(in);
    char c;
    // Only lowercase t or f may start a bool, so "True" fails after consuming the T. The empty
    // message is the signal ReadBlock reports as key = value, with the position just past the
    // rejected character.
    if (!in.Next(c) || (c != 't' && c != 'f'))
        CTokenizer::Throw("");
    const bool value = c == 't';
    // Characters after the word are not checked, so "truely" returns true and leaves "ly".
    for (const char expected : std::string_view(value ? "rue" : "alse"))
        if (!in.Next(c) || c != expected)
            CTokenizer::Throw("");
    return value;
}

} // namespace

template <class Read>
auto CTokenizer::WithCursor(Read&& read)
{
    // stream is public and may be reassigned without SetFile, so the cast is redone whenever it
    // differs from castFrom.
    if (stream != castFrom)
    {
        castFrom = stream;
        memory = dynamic_cast<CMemoryStream*>(stream);
    }
    if (memory)
    {
        CMemoryCursor in(*memory);
        // The cursor's destructor runs after read returns or throws, writing the position back to
        // the stream.
        return read(in);
    }
    CStreamCursor in(*stream);
    return read(in);
}

void CTokenizer::SetFile(CStream* source)
{
    // Found again here: another stream may have taken a gone one's address.
    stream = source;
    castFrom = source;
    memory = dynamic_cast<CMemoryStream*>(source);
}

bool CTokenizer::IsEof()
{
    // Skips nothing itself. Parse relies on its failed TryWord calls having already consumed
    // trailing blanks and comments.
    return stream->Tell() >= stream->GetSize();
}

void CTokenizer::SkipBlanks()
{
    WithCursor([](auto& in) { SkipBlanksIn(in); });
}

void CTokenizer::SkipLineComment()
{
    WithCursor([](auto& in) { SkipTo(in, '\n'); });
}

void CTokenizer::SkipBlockComment()
{
    WithCursor([](auto& in) { SkipTo(in, '>'); });
}

bool CTokenizer::IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void CTokenizer::Throw(const std::string& message)
{
    throw message;
}

bool CTokenizer::TryToken(std::string_view literal)
{
    return WithCursor([literal](auto& in) { return TryTokenIn(in, literal); });
}

// Block readers try one key after another at the same place, and nearly
// every try fails at the first letter: a word character that differs from
// the word's first letter rules the word out where the stream stands.
bool CTokenizer::FirstLetterRulesOut(char first) const
{
    const char next = NextWordLetter();
    return next != 0 && next != UpperAscii(first);
}

char CTokenizer::NextWordLetter() const
{
    // Checking castFrom keeps a memory pointer from an earlier stream out of use after stream was
    // reassigned directly.
    if (stream != castFrom || !memory || !memory->data)
        return 0;
    const int32_t at = memory->position;
    if (at < 0 || at >= memory->size)
        return 0;
    const char c = static_cast<char>(memory->data[at]);
    // Example: at "model {" this gives 'M', so TryWord("texture") fails without building a cursor.
    // At a blank or '#' it gives 0, and the full try runs.
    return IsWordChar(c) ? UpperAscii(c) : 0;
}

bool CTokenizer::TryWord(std::string_view word)
{
    if (FirstLetterRulesOut(word.empty() ? '\0' : word.front()))
        return false;
    return WithCursor([word](auto& in) { return TryWordIn(in, word.data(), word.data() + word.size()); });
}

bool CTokenizer::TryWord(const char* word)
{
    if (FirstLetterRulesOut(*word))
        return false;
    return WithCursor([word](auto& in) { return TryWordIn(in, word, nullptr); });
}

bool CTokenizer::Expect(std::string_view literal)
{
    // Example message: error parsing token ')'.
    if (!TryToken(literal))
        Throw("error parsing token '" + std::string(literal) + "'");
    return true;
}

int32_t CTokenizer::ReadInt()
{
    return WithCursor([](auto& in) { return ReadIntIn(in); });
}

float CTokenizer::ReadFloat()
{
    return WithCursor([](auto& in) { return ReadFloatIn(in); });
}

std::string CTokenizer::ReadString()
{
    // There are no escapes: the text runs to the next quote, across line breaks. An unterminated
    // string throws after consuming the rest of the data.
    Expect("\"");
    std::string text;
    if (!WithCursor([&text](auto& in) { return in.TakeUntil('"', text); }))
        Throw("Unexpected end of file");
    return text;
}

bool CTokenizer::ReadBool()
{
    return WithCursor([](auto& in) { return ReadBoolIn(in); });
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
    // Alpha is optional; with three values, a keeps CColor's default.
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
    // The int is reinterpreted, so "-1" stores 4294967295.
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
    // Values above INT32_MAX pass to WriteInt as the int32 with the same bits, e.g. 4294967295 as
    // -1.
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
    // Writes all four components, alpha included, in the bracketed, comma-separated layout
    // ReadColor parses.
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

std::string ScriptValue(int32_t value)
{
    return std::to_string(value);
}

std::string ScriptValue(uint32_t value)
{
    // Example: 5 gives "5"; 2147483648 gives "-2147483648 (2147483648)".
    if (value <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return std::to_string(value);
    return std::to_string(static_cast<int32_t>(value)) + " (" + std::to_string(value) + ")";
}
