/*
 * Loads fonts as CAlphabet from files written into a scratch directory and checks the textures
 * registered for their glyphs and how characters are looked up. Each font's glyph list is parsed
 * at Load time, and for every listed character one bitmap texture entry goes into the caller's
 * map. Its name is built from the font, a class of the character and a file stem, and its path is
 * the font's backslash path. GetGlyph then gives a character's texture and width, falls back to
 * the space glyph, and gives an empty texture with width 1 when no space glyph exists. The file
 * also checks Parse, errors thrown from malformed lists, and the draws made by RandomLetter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "resources/Alphabet.h"
#include "resources/BitmapTexture.h"
#include "resources/TextureEntry.h"
#include "resources/TextureImages.h"
#include "runtime/DataSource.h"
#include "runtime/DemoFixture.h"
#include "runtime/Random.h"
#include "script/ScriptText.h"

namespace {

using namespace texture_test;

// A font on disk in the working directory: the glyph list and one glyph
// image per listed character in the four folders.
class AlphabetTest : public testing::Test
{
protected:
    // The map owns its entries, both those Load creates and those a test puts in, so all of them
    // are deleted here.
    ~AlphabetTest() override
    {
        for (auto& [name, entry] : textures)
            delete entry;
    }

    CAlphabet Font(const std::string& name, const std::string& glyphList)
    {
        scratch.dir.Write("data/fonts/" + name + "/glyphs.txt", glyphList);
        CAlphabet a;
        a.name = name;
        // The path uses backslashes and the specs use forward slashes, so both forms must reach
        // the same files on disk.
        a.path = "data\\fonts\\" + name;
        a.extension = "png";
        a.specs = "data/fonts/" + name + "/glyphs.txt";
        return a;
    }

    void Glyph(const std::string& relative)
    {
        // Any readable image will do here: a 4×4 opaque white RGBA PNG.
        scratch.dir.Write(relative, Png(Picture(4, 4, Px{255, 255, 255, 255}), PngKind::Rgba));
    }

    demo_test::ScratchDir scratch;
    std::map<std::string, CTextureEntry*> textures;
};

TEST_F(AlphabetTest, ParseReadsTheBlockKeys)
{
    // Keys are matched without regard to case, a later key overrides an earlier one (name ends as
    // "large"), and parsing stops at the closing brace.
    ScriptText text("NAME = \"big\" path = \"fonts\\big\" extension = \"png\" specs = \"fonts\\big.txt\"\n"
                    "orientation = \"horizontal\" name = \"large\" }");
    CAlphabet a;
    EXPECT_TRUE(a.Parse(&text.tokenizer));
    EXPECT_EQ(a.name, "large");
    EXPECT_EQ(a.path, "fonts\\big");
    EXPECT_EQ(a.extension, "png");
    EXPECT_EQ(a.specs, "fonts\\big.txt");
    EXPECT_EQ(a.orientation, "horizontal");

    // An unknown key such as size makes Parse fail.
    ScriptText bad("name = \"x\" size = 3 }");
    CAlphabet b;
    EXPECT_FALSE(b.Parse(&bad.tokenizer));
}

TEST_F(AlphabetTest, RegistersOneTextureAGlyphNamedByItsClass)
{
    CAlphabet a = Font("big", "{ # glyphs\n"
                              "  char = \"A\" width = 0.8\n  CHAR = \"a\" WIDTH = 0.5\n  char = \"7\" width = 0.6\n"
                              "  char = \":\" width = 0.2\n  char = \" \" width = 0.4\n  char = \"(\" width = 0.3\n"
                              "  char = \"_\" width = 0.7\n  char = \"/\" width = 0.35\n  char = \"ABC\" width = 0.9\n}\n");
    for (const char* file : {"uppercase/a.png", "lowercase/a.png", "numbers/7.png", "signs/colon.png",
                             "signs/space.png", "signs/(.png", "signs/_.png", "signs/slash.png"})
        Glyph(std::string("data/fonts/big/") + file);
    // The target passed to Load is stored on every bitmap as given, which the loop below checks.
    ASSERT_TRUE(a.Load("data.rar", textures, 0x84F5));

    // Uppercase letters use lowercase file stems in an uppercase folder, and a few signs get word
    // stems (colon, space, slash) while others keep the character itself. "ABC" adds no entry of
    // its own.
    const std::map<std::string, std::string> expected = {
        {"alphabet_big_uppercase_a", "data\\fonts\\big\\uppercase\\a.png"},
        {"alphabet_big_lowercase_a", "data\\fonts\\big\\lowercase\\a.png"},
        {"alphabet_big_numbers_7", "data\\fonts\\big\\numbers\\7.png"},
        {"alphabet_big_signs_colon", "data\\fonts\\big\\signs\\colon.png"},
        {"alphabet_big_signs_space", "data\\fonts\\big\\signs\\space.png"},
        {"alphabet_big_signs_(", "data\\fonts\\big\\signs\\(.png"},
        {"alphabet_big_signs__", "data\\fonts\\big\\signs\\_.png"},
        {"alphabet_big_signs_slash", "data\\fonts\\big\\signs\\slash.png"},
    };
    // Eight entries, one per distinct character; the "ABC" line only redefines A.
    ASSERT_EQ(textures.size(), expected.size());
    CDataSource disk;
    for (const auto& [name, file] : expected)
    {
        ASSERT_EQ(textures.count(name), 1u) << name;
        CTextureEntry* entry = textures[name];
        EXPECT_EQ(entry->kind, CTextureEntry::kBitmap);
        EXPECT_EQ(entry->GetName(), name);
        EXPECT_EQ(entry->GetFile(), file);
        EXPECT_EQ(entry->bitmap->target, 0x84F5u);
        // The backslash names reach the files through the data source.
        int size = 0;
        // ReadFile is given the backslash path stored in the entry and must still find the file
        // written with forward slashes.
        void* data = disk.ReadFile(&size, entry->GetFile());
        EXPECT_NE(data, nullptr) << file;
        EXPECT_GT(size, 0);
        std::free(data);
    }

    struct Lookup
    {
        char c;
        const char* texture;
        float width;
    } lookups[] = {{'A', "alphabet_big_uppercase_a", 0.9f}, // "ABC" defines A again
                   {'a', "alphabet_big_lowercase_a", 0.5f}, {'7', "alphabet_big_numbers_7", 0.6f},
                   {':', "alphabet_big_signs_colon", 0.2f}, {'/', "alphabet_big_signs_slash", 0.35f},
                   {'B', "alphabet_big_signs_space", 0.4f}, // not listed: the blank
                   {'?', "alphabet_big_signs_space", 0.4f}, {char(200), "alphabet_big_signs_space", 0.4f}};
    for (const Lookup& l : lookups)
    {
        std::string texture;
        float width = 0;
        a.GetGlyph(l.c, &texture, &width);
        EXPECT_EQ(texture, l.texture) << l.c;
        EXPECT_FLOAT_EQ(width, l.width) << l.c;
    }
}

TEST_F(AlphabetTest, WithoutABlankMissingCharactersHaveNoTexture)
{
    CAlphabet a = Font("small", "{ char = \"A\" width = 2 }");
    ASSERT_TRUE(a.Load("data.rar", textures, GL_TEXTURE_2D));
    std::string texture = "unchanged";
    float width = 0;
    a.GetGlyph('a', &texture, &width);
    // With no space glyph listed, a missing character gets an empty texture name, which overwrites
    // the "unchanged" value, and a width of 1.
    EXPECT_EQ(texture, "");
    EXPECT_EQ(width, 1.0f);

    CAlphabet empty = Font("empty", "{}");
    ASSERT_TRUE(empty.Load("data.rar", textures, GL_TEXTURE_2D));
    empty.GetGlyph('A', &texture, &width);
    EXPECT_EQ(texture, "");
    EXPECT_EQ(width, 1.0f);
    // Before Load there is no table at all; the lookup is still defined.
    CAlphabet unloaded;
    unloaded.GetGlyph('A', &texture, &width);
    EXPECT_EQ(texture, "");
}

TEST_F(AlphabetTest, TwoAlphabetsRegisterDistinctTexturesAndKeepEarlierEntries)
{
    CAlphabet one = Font("one", "{ char = \"x\" width = 1 char = \"#\" width = 0.5 }");
    CAlphabet two = Font("two", "{ char = \"x\" width = 1 }");
    CTextureEntry* earlier = new CTextureEntry(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    textures["alphabet_two_lowercase_x"] = earlier;
    ASSERT_TRUE(one.Load("data.rar", textures, GL_TEXTURE_2D));
    ASSERT_TRUE(two.Load("data.rar", textures, GL_TEXTURE_2D));
    EXPECT_EQ(textures.count("alphabet_one_lowercase_x"), 1u);
    // An entry already in the map under the same name is kept, not replaced, so earlier loads are
    // not freed or overwritten.
    EXPECT_EQ(textures["alphabet_two_lowercase_x"], earlier);
    // A listed character of no class registers an entry with empty names.
    ASSERT_EQ(textures.count(""), 1u);
    EXPECT_EQ(textures[""]->GetFile(), "");
    // Three entries: one's x, the earlier entry standing for two's x, and the unnamed one from
    // '#'.
    EXPECT_EQ(textures.size(), 3u);
}

TEST_F(AlphabetTest, MalformedOrMissingSpecsThrowTheTokenizersMessage)
{
    struct Case
    {
        const char* glyphList;
        const char* message;
    } cases[] = {
        {"", "error parsing token '{'"},
        {"{ char = \"A\"", "error parsing token 'width'"},
        {"{ char = \"A\" width = 1", "error parsing token 'char'"},
        {"{ width = 1 }", "error parsing token 'char'"},
        {"{ char \"A\" width = 1 }", "error parsing token '='"},
    };
    for (const Case& c : cases)
    {
        CAlphabet a = Font("bad", c.glyphList);
        // ThrownMessage gives the text thrown while reading the glyph list, which names the token
        // that was expected next.
        EXPECT_EQ(ThrownMessage([&] { a.Load("data.rar", textures, GL_TEXTURE_2D); }), c.message) << c.glyphList;
    }
    CAlphabet missing;
    missing.specs = "data/none.txt";
    // A specs file that does not exist reads the same as an empty list, failing at the opening
    // brace.
    EXPECT_EQ(ThrownMessage([&] { missing.Load("data.rar", textures, GL_TEXTURE_2D); }), "error parsing token '{'");
}

TEST(RandomLetters, CasesAndDraws)
{
    SeedRandom(11);
    for (int i = 0; i < 200; ++i)
    {
        // The second argument alone does not mix cases: false with true still draws only lowercase
        // letters.
        const char upper = RandomLetter(true, false);
        EXPECT_TRUE(upper >= 'A' && upper <= 'Z') << upper;
        const char lower = RandomLetter(false, false);
        EXPECT_TRUE(lower >= 'a' && lower <= 'z') << lower;
        const char either = RandomLetter(false, true);
        EXPECT_TRUE(either >= 'a' && either <= 'z') << either;
    }
    // Both cases: four draws a letter, the case from the first range.
    bool sawUpper = false, sawLower = false;
    for (int i = 0; i < 100; ++i)
    {
        SeedRandom(uint32_t(i));
        const float pick = RandomRange(0, 1, 0);
        // The expected letter is rebuilt from the same seed: a draw in 0..1 above 0.5 chooses
        // uppercase, then a draw in 0..25 gives the letter's offset.
        const char expected = static_cast<char>((pick > 0.5f ? 'A' : 'a') + int(RandomRange(0, 25, 0)));
        const int32_t after = Rand();
        SeedRandom(uint32_t(i));
        const char letter = RandomLetter(true, true);
        EXPECT_EQ(letter, expected);
        // Rand returning the same next value shows that RandomLetter made exactly those two draws,
        // no more and no fewer.
        EXPECT_EQ(Rand(), after);
        sawUpper = sawUpper || (letter >= 'A' && letter <= 'Z');
        sawLower = sawLower || (letter >= 'a' && letter <= 'z');
    }
    EXPECT_TRUE(sawUpper && sawLower);
}

} // namespace
