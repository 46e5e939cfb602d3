/*
 * Tests the script tokenizer over byte streams: it covers matching words and literals, reading
 * numbers, strings, bools, colours, vectors and curves, the thrown messages, and writing through a
 * stream. Source copies the text, points a memory stream at the copy and the tokenizer at that
 * stream. Rest then shows the unread bytes, so each case checks both the value and how far reading
 * went. Errors are thrown as std::string and turned into comparable text by ThrownBy. The last
 * test replays one fixed call sequence over a memory stream and over a file stream holding the
 * same bytes, and requires identical transcripts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "math/Color.h"
#include "math/Vector3.h"
#include "runtime/Stream.h"
#include "script/CurveValue.h"
#include "script/Tokenizer.h"

namespace
{

// A tokenizer over a copy of a text, as the parser reads a data file.
class Source
{
public:
    // buffer is declared ahead of stream, so its storage already exists when SetBuffer takes its
    // address.
    explicit Source(const std::string& text) : buffer(text)
    {
        stream.SetBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
        tokenizer.SetFile(&stream);
    }

    std::string Rest() const
    {
        // An out-of-range position gives a marker string rather than letting substr throw
        // std::out_of_range.
        const int32_t p = stream.position;
        if (p < 0 || p > static_cast<int32_t>(buffer.size()))
            return "<bad position>";
        return buffer.substr(static_cast<size_t>(p));
    }

    std::string buffer;
    CMemoryStream stream;
    CTokenizer tokenizer;
};

// Gives the thrown std::string message, "<not a string>" for any other exception, or "<nothing
// thrown>".
std::string ThrownBy(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::string& message)
    {
        return message;
    }
    catch (...)
    {
        return "<not a string>";
    }
    return "<nothing thrown>";
}

// The place-value arithmetic of the reader, for the expected results.
float Fraction(float whole, const std::string& digits)
{
    // Adds each digit divided by 10, 100, … to whole, one float step at a time, so expected values
    // match the reader bit for bit. For example, 3 with "25" gives 3 + 0.2 + 0.05. place is
    // 64-bit, so it does not wrap for the digit counts used here.
    float value = whole;
    int64_t place = 10;
    for (const char d : digits)
    {
        value = value + static_cast<float>(d - '0') / static_cast<float>(place);
        place *= 10;
    }
    return value;
}

} // namespace

// Leading blanks, a '#' comment ended by CR LF and a '<…>' comment spanning a newline are all
// skipped before the word.
TEST(Tokenizer, CommentsAndBlanksBeforeAWord)
{
    Source s("  \t# line comment\r\n <block\n comment> texture {");
    EXPECT_TRUE(s.tokenizer.TryWord("texture"));
    EXPECT_TRUE(s.tokenizer.TryToken("{"));
    EXPECT_TRUE(s.tokenizer.IsEof());
}

TEST(Tokenizer, ClosingBraceAtTheVeryEnd)
{
    Source s("x = 1 }");
    int32_t x = 0;
    EXPECT_TRUE(s.tokenizer.TryWord("x"));
    s.tokenizer.ReadIntParam(&x);
    EXPECT_EQ(x, 1);
    // The '}' is still unread, so this is not yet the end. Once it is consumed, further TryToken
    // and TryWord calls fail rather than read past the data.
    EXPECT_FALSE(s.tokenizer.IsEof());
    EXPECT_TRUE(s.tokenizer.TryToken("}"));
    EXPECT_TRUE(s.tokenizer.IsEof());
    EXPECT_FALSE(s.tokenizer.TryToken("}"));
    EXPECT_FALSE(s.tokenizer.TryWord("x"));
}

TEST(Tokenizer, TryWordMatchesWholeWordsIgnoringCase)
{
    struct Case
    {
        std::string text;
        std::string word;
        bool match;
        std::string rest;
    };
    // The word must be followed by a non-identifier character: "texture2" and "textures" fail with
    // the input untouched. Blanks and comments skipped during a failed try stay consumed (Rest
    // ""). An empty word never matches. A stray '>' after a block comment is skipped too.
    const Case cases[] = {
        {"texture {", "texture", true, " {"},
        {"  TEXTURE{", "texture", true, "{"},
        {"TeXtUrE", "texture", true, ""},
        {"texture(", "texture", true, "("},
        {"texture2 {", "texture", false, "texture2 {"},
        {"textures", "texture", false, "textures"},
        {"text ure", "texture", false, "text ure"},
        {"# only a comment", "texture", false, ""},
        {"  ", "texture", false, ""},
        {"{", "", false, "{"},
        {"a_b9", "A_B9", true, ""},
        {"<c> >name", "name", true, ""},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        EXPECT_EQ(s.tokenizer.TryWord(c.word), c.match) << c.text;
        EXPECT_EQ(s.Rest(), c.rest) << c.text;
    }
}

TEST(Tokenizer, FailedTryWordLeavesTheNextAttemptAtTheSamePlace)
{
    Source s("  begin = 5");
    // Misses on "name" and on the prefix "beg" must leave the position so that "begin" still
    // matches.
    EXPECT_FALSE(s.tokenizer.TryWord("name"));
    EXPECT_FALSE(s.tokenizer.TryWord("beg"));
    EXPECT_TRUE(s.tokenizer.TryWord("begin"));
    int32_t v = 0;
    s.tokenizer.ReadIntParam(&v);
    EXPECT_EQ(v, 5);
}

TEST(Tokenizer, TryTokenNeedsNoWordBoundary)
{
    struct Case
    {
        std::string text;
        std::string literal;
        bool match;
        std::string rest;
    };
    // TryToken compares without case and without a boundary check, so "settings" matches the start
    // of "settingsX" and "=" takes one of "==". A literal longer than the input fails and keeps
    // the input.
    const Case cases[] = {
        {"==3", "=", true, "=3"},
        {"  settingsX {", "settings", true, "X {"},
        {"SETTINGS{", "settings", true, "{"},
        {"  abc", "abd", false, "abc"},
        {"ab", "abc", false, "ab"},
        {"", "}", false, ""},
        {"<x>,", ",", true, ""},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        EXPECT_EQ(s.tokenizer.TryToken(c.literal), c.match) << c.text;
        EXPECT_EQ(s.Rest(), c.rest) << c.text;
    }
}

TEST(Tokenizer, ExpectThrowsTheLiteral)
{
    Source twoEquals("==3");
    // Expect returns true on a match. On a miss it throws "error parsing token '…'" naming the
    // literal it wanted.
    EXPECT_TRUE(twoEquals.tokenizer.Expect("="));
    EXPECT_EQ(twoEquals.Rest(), "=3");

    Source missing("  : 3");
    EXPECT_EQ(ThrownBy([&] { missing.tokenizer.Expect("="); }), "error parsing token '='");
    EXPECT_EQ(ThrownBy([&] { missing.tokenizer.Expect("{"); }), "error parsing token '{'");
}

TEST(Tokenizer, ReadInt)
{
    struct Case
    {
        std::string text;
        int32_t value;
        std::string rest;
    };
    // Only '-' is a sign: "+5" reads 0 and consumes nothing, while a lone '-' is consumed and
    // gives 0. Reading stops at the first non-digit. Values wrap modulo 2^32, so 2147483648 gives
    // INT_MIN and 4294967297 gives 1. No digits gives 0.
    const Case cases[] = {
        {"42", 42, ""},
        {"  -7;", -7, ";"},
        {"abc", 0, "abc"},
        {"-", 0, ""},
        {"-x", 0, "x"},
        {"+5", 0, "+5"},
        {"12a", 12, "a"},
        {"# c\n<b> 12", 12, ""},
        {"2147483647", INT_MAX, ""},
        {"-2147483648", INT_MIN, ""},
        {"2147483648", INT_MIN, ""},
        {"4294967297", 1, ""},
        {"007", 7, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        EXPECT_EQ(s.tokenizer.ReadInt(), c.value) << c.text;
        EXPECT_EQ(s.Rest(), c.rest) << c.text;
    }
}

TEST(Tokenizer, ReadFloat)
{
    struct Case
    {
        std::string text;
        float value;
        std::string rest;
    };
    // There is no exponent, so "1e5" stops at 'e'. A trailing '.' is consumed. The '-' is applied
    // after the digits are accumulated, as the -0.7 case shows. 16777217 has no exact float and
    // reads as 16777216.
    const Case cases[] = {
        {"3.25", 3.25f, ""},
        {"-.5", -0.5f, ""},
        {".5)", 0.5f, ")"},
        {"1e5", 1.0f, "e5"},
        {"5.", 5.0f, ""},
        {"5.x", 5.0f, "x"},
        {"-3", -3.0f, ""},
        {"+3", 0.0f, "+3"},
        {"  # c\n 2.5,", 2.5f, ","},
        {"0.1", Fraction(0.0f, "1"), ""},
        {"12.345678912", Fraction(12.0f, "345678912"), ""},
        {"-0.7", Fraction(0.0f, "7") * -1.0f, ""},
        {"16777217", 16777216.0f, ""},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        EXPECT_EQ(s.tokenizer.ReadFloat(), c.value) << c.text;
        EXPECT_EQ(s.Rest(), c.rest) << c.text;
    }
}

// A 32-bit place value would wrap from the tenth fraction digit and reach 0
// at the thirty-second; later digits are consumed and add nothing.
TEST(Tokenizer, LongFractionsStopAddingAfterTheNinthDigit)
{
    // Every tail must give the same value as the nine digits alone and still be consumed up to the
    // ';'.
    const std::string nine = "123456789";
    const std::string tails[] = {"9", "99999999999999999999999999", std::string(200, '7')};
    for (const std::string& tail : tails)
    {
        Source s("0." + nine + tail + ";");
        EXPECT_EQ(s.tokenizer.ReadFloat(), Fraction(0.0f, nine)) << tail.size();
        EXPECT_EQ(s.Rest(), ";");
    }
    // The cap also holds after a '-' and a whole part: forty nines read as 1.999999999 negated,
    // and reading reaches the end.
    Source negative("-1." + std::string(40, '9'));
    EXPECT_EQ(negative.tokenizer.ReadFloat(), Fraction(1.0f, "999999999") * -1.0f);
    EXPECT_TRUE(negative.tokenizer.IsEof());
}

TEST(Tokenizer, ReadString)
{
    // The Param form needs '=' before the quoted text. A '#' inside the quotes is kept as text,
    // and reading stops right after the closing quote.
    Source s("= \"a # b\" next");
    std::string value = "old";
    s.tokenizer.ReadStringParam(&value);
    EXPECT_EQ(value, "a # b");
    EXPECT_EQ(s.Rest(), " next");

    // Inside quotes, '<' and newlines are kept as they are.
    Source raw("  \"<not a comment>\n\ttwo lines\"");
    EXPECT_EQ(raw.tokenizer.ReadString(), "<not a comment>\n\ttwo lines");

    Source empty("\"\"");
    EXPECT_EQ(empty.tokenizer.ReadString(), "");
}

TEST(Tokenizer, ReadStringFailures)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
    // An opening quote with no closing one throws "Unexpected end of file". Any other first
    // character, or empty input, throws the expected-token message for '"'.
    const Case cases[] = {
        {"\"never closed", "Unexpected end of file"},
        {"\"", "Unexpected end of file"},
        {"word", "error parsing token '\"'"},
        {"", "error parsing token '\"'"},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        EXPECT_EQ(ThrownBy([&] { s.tokenizer.ReadString(); }), c.message) << c.text;
    }
}

TEST(Tokenizer, ReadBool)
{
    struct Case
    {
        std::string text;
        bool value;
        std::string rest;
    };
    // After '=' and any blanks, including CR LF, only lower-case "true" or "false" match. No
    // boundary is required, so "trueish" leaves "ish".
    const Case cases[] = {
        {"= true", true, ""},
        {"=false}", false, "}"},
        {"= \r\n\t true", true, ""},
        {"= trueish", true, "ish"},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        bool value = !c.value;
        s.tokenizer.ReadBoolParam(&value);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(s.Rest(), c.rest) << c.text;
    }
}

TEST(Tokenizer, ReadBoolThrowsTheEmptyMessage)
{
    // Capitals, a comment between '=' and the value, truncated words, digits and "yes" all throw
    // an empty string and leave the target unchanged.
    const std::string texts[] = {"= True", "= # c\ntrue", "= <c> false", "= tru", "= fals", "=", "= 1", "= yes"};
    for (const std::string& text : texts)
    {
        Source s(text);
        bool value = true;
        EXPECT_EQ(ThrownBy([&] { s.tokenizer.ReadBoolParam(&value); }), "") << text;
        EXPECT_TRUE(value) << text;
    }
}

TEST(Tokenizer, ReadColor)
{
    struct Case
    {
        std::string text;
        CColor color;
    };
    // Three components leave alpha at 1 and a fourth sets it. Blanks around numbers and commas are
    // allowed.
    const Case cases[] = {
        {"= (0.5, 0.25, 1)", CColor(0.5f, 0.25f, 1.0f, 1.0f)},
        {"=(1,1,1,0.5)", CColor(1.0f, 1.0f, 1.0f, 0.5f)},
        {"= ( -1 , 0 , 2 , 0 )", CColor(-1.0f, 0.0f, 2.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        Source s(c.text);
        CColor color(9, 9, 9, 9);
        s.tokenizer.ReadColorParam(&color);
        EXPECT_EQ(color.r, c.color.r) << c.text;
        EXPECT_EQ(color.g, c.color.g) << c.text;
        EXPECT_EQ(color.b, c.color.b) << c.text;
        EXPECT_EQ(color.a, c.color.a) << c.text;
    }

    // Separators must be commas and the list must close with ')'; each miss names the token it
    // expected.
    Source semicolons("= (1; 1; 1)");
    CColor color;
    EXPECT_EQ(ThrownBy([&] { semicolons.tokenizer.ReadColorParam(&color); }), "error parsing token ','");
    Source unclosed("= (1, 1, 1, 1");
    EXPECT_EQ(ThrownBy([&] { unclosed.tokenizer.ReadColorParam(&color); }), "error parsing token ')'");
}

TEST(Tokenizer, NumericParams)
{
    Source ints("= -7;");
    int32_t i = 1;
    ints.tokenizer.ReadIntParam(&i);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(ints.Rest(), ";");

    Source letters("= abc");
    i = 1;
    letters.tokenizer.ReadIntParam(&i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(letters.Rest(), "abc");

    // ReadUIntParam stores the parsed -1 as 4294967295.
    Source unsignedWrap("= -1");
    uint32_t u = 0;
    unsignedWrap.tokenizer.ReadUIntParam(&u);
    EXPECT_EQ(u, 4294967295u);

    Source floats("= 0.5");
    float f = 0;
    floats.tokenizer.ReadFloatParam(&f);
    EXPECT_EQ(f, 0.5f);

    Source vector("= (1, 2.5, -3)");
    CVector3 v;
    vector.tokenizer.ReadVector3Param(&v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(v.z, -3.0f);

    // Every Param reader requires '=' first.
    Source noEquals("5");
    EXPECT_EQ(ThrownBy([&] { noEquals.tokenizer.ReadIntParam(&i); }), "error parsing token '='");
}

TEST(Tokenizer, CurveParamReadsAConstant)
{
    // A plain number after '=' makes a constant curve that evaluates to 2.5. The closing brace is
    // left unread.
    Source s("= 2.5 }");
    CCurveValue value;
    s.tokenizer.ReadCurveParam(&value);
    EXPECT_EQ(value.Evaluate(0), 2.5f);
    EXPECT_TRUE(s.tokenizer.TryToken("}"));
}

// An empty or unusable stream reads as the end of the data.
TEST(Tokenizer, EmptyAndNegativeSizedSources)
{
    // A negative size behaves like an empty buffer: at the end, no matches, zero numbers, and
    // ReadBool throws the empty message.
    char byte = 'x';
    CMemoryStream negative;
    negative.SetBuffer(&byte, -4);
    CMemoryStream empty;
    for (CMemoryStream* stream : {&negative, &empty})
    {
        CTokenizer tokenizer;
        tokenizer.SetFile(stream);
        EXPECT_TRUE(tokenizer.IsEof());
        EXPECT_FALSE(tokenizer.TryWord("x"));
        EXPECT_FALSE(tokenizer.TryToken("x"));
        EXPECT_EQ(tokenizer.ReadInt(), 0);
        EXPECT_EQ(tokenizer.ReadFloat(), 0.0f);
        EXPECT_EQ(ThrownBy([&] { tokenizer.ReadBool(); }), "");
    }
}

TEST(Tokenizer, WritesThroughTheStream)
{
    // Filling with '#' shows what was written. The key, " = ", the value and the newline each end
    // with a NUL byte, giving 5 + 4 + 5 + 2 = 16 bytes, which Tell reports.
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    CMemoryStream stream;
    stream.SetBuffer(buffer, sizeof buffer);
    CTokenizer tokenizer;
    tokenizer.SetFile(&stream);
    tokenizer.WriteBoolParam("loop", true);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(stream.Tell())),
              std::string("loop\0 = \0true\0\n\0", 16));
}

TEST(EqualsIgnoreCase, ComparesAsciiLettersWithoutCase)
{
    struct Case
    {
        std::string a;
        std::string b;
        bool equal;
    };
    // Only ASCII letters fold: 0xE4 and 0xC4 differ, and so do '[' and '{', although they are 0x20
    // apart. Embedded NUL bytes compare like other bytes. Each pair is checked in both orders.
    const Case cases[] = {
        {"Step", "STEP", true},   {"Step", "Step ", false}, {"", "", true},
        {"a_1", "A_1", true},     {"step", "stop", false},  {"\xe4", "\xc4", false},
        {"[", "{", false},        {"Linear", "linear", true}, {std::string("a\0b", 3), std::string("A\0B", 3), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

// A memory stream is read in place, any other stream through its reads: both
// give the same values, positions and messages for the same bytes.
namespace
{

// Runs the same thirteen operations for four rounds, appending each result or thrown message
// followed by the stream position. Any difference in value, message or bytes consumed between
// stream kinds therefore changes the transcript.
std::string Transcript(CStream& stream)
{
    CTokenizer tokenizer;
    tokenizer.SetFile(&stream);
    const std::string longWord = "relativeTiming";
    const std::function<std::string()> operations[] = {
        [&] { return std::to_string(tokenizer.TryWord("texture")); },
        [&] { return std::to_string(tokenizer.TryWord(std::string_view("name"))); },
        [&] { return std::to_string(tokenizer.TryWord(longWord)); },
        [&] { return std::to_string(tokenizer.TryWord("")); },
        [&] { return std::to_string(tokenizer.TryToken("{")); },
        [&] { return std::to_string(tokenizer.TryToken("curve")); },
        [&] { return std::to_string(tokenizer.Expect("=")); },
        [&] { return std::to_string(tokenizer.ReadInt()); },
        [&] { return std::to_string(tokenizer.ReadFloat()); },
        [&] { return tokenizer.ReadString(); },
        [&] { return std::to_string(tokenizer.ReadBool()); },
        [&] { return std::to_string(tokenizer.IsEof()); },
        [&] { tokenizer.SkipBlanks(); return std::string("skip"); },
    };
    std::string out;
    // Later rounds repeat the operations from further positions, including at and past the end.
    for (int round = 0; round < 4; ++round)
        for (const auto& operation : operations)
        {
            try
            {
                out += operation();
            }
            catch (const std::string& message)
            {
                out += "throw '" + message + "'";
            }
            out += " @" + std::to_string(stream.Tell()) + "\n";
        }
    return out;
}

} // namespace

TEST(Tokenizer, MemoryStreamReadsLikeAnyOtherStream)
{
    // The texts cover empty input, comments, CR LF, an unclosed string and block comment, long and
    // malformed numbers, and an embedded NUL byte.
    const std::string texts[] = {
        "",
        "texture{",
        "  # comment\n < block > texture ( bitmap ) { name = \"a # b\" }",
        "TEXTURE2 texture_ name\t=\r\n-12.5.3 \"open",
        "relativeTiming = true relativeTimingX = false = tru",
        "name=-7;= abc \"\" curve(\"Linear\") { value = (0, 0.5) }",
        "=== 1e5 -.5 12345678901234 0.12345678901234567 --3 +4",
        "<unclosed block comment texture",
        "# only a comment",
        "texture",
        "\"",
        std::string("na\0me = 1", 9),
    };
    int index = 0;
    for (const std::string& text : texts)
    {
        std::string bytes = text;
        CMemoryStream memory;
        memory.SetBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));

        // The index makes a separate file for each text.
        const std::string path = testing::TempDir() + "tokenizer-" + std::to_string(index++) + ".txt";
        {
            // The writer's scope ends before the same path is opened again for reading.
            CFileStream writer;
            ASSERT_TRUE(writer.Open(path, 3));
            // Empty text writes nothing, leaving an empty file.
            if (!text.empty())
            {
                ASSERT_EQ(writer.WriteBytes(text.data(), static_cast<int32_t>(text.size())),
                          static_cast<int32_t>(text.size()));
            }
        }
        CFileStream file;
        ASSERT_TRUE(file.Open(path, 1));
        // Each transcript reads its own fresh stream, so the two start from the same place.
        EXPECT_EQ(Transcript(memory), Transcript(file)) << text;
        file.Close();
        // The temporary file is removed once both transcripts are compared.
        std::remove(path.c_str());
    }
}
