/*
 * Checks that CTextureEntry holds a bitmap description or a generated one, chosen by the kind
 * given to its constructor, and fills it from a script block. Each test reads the defaults through
 * the public bitmap and generated pointers, then feeds key = value text that ends in "}" through
 * ParseBlock. It checks the parsed fields, the lower-cased paths, and that a key of the other kind
 * fails the block. A kind that is neither leaves both pointers null, so its accessors return empty
 * values and its setters change nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "resources/BitmapTexture.h"
#include "resources/GeneratedTexture.h"
#include "resources/TextureEntry.h"
#include "script/ScriptText.h"

namespace {

// A second texture target that the bitmap only stores; the first test checks that it comes back
// unchanged.
const GLenum kRect = 0x84F5;

// Wraps the text in a ScriptText and gives its tokenizer to Parse, which reads keys up to the
// closing brace. The result is Parse's success flag.
bool ParseBlock(CTextureEntry& entry, const std::string& keys)
{
    ScriptText text(keys);
    return entry.Parse(&text.tokenizer);
}

TEST(TextureEntry, BitmapKeysAndDefaults)
{
    CTextureEntry entry(CTextureEntry::kBitmap, kRect);
    ASSERT_NE(entry.bitmap, nullptr);
    EXPECT_EQ(entry.generated, nullptr);
    const CBitmapTexture& b = *entry.bitmap;
    EXPECT_EQ(b.target, kRect);
    EXPECT_FALSE(b.flipHorizontal || b.flipVertical || b.emboss || b.edges || b.negative || b.tiling);
    EXPECT_EQ(b.blur, 0u);
    EXPECT_EQ(b.contrast, 1.0f);
    EXPECT_EQ(b.pixelize, 1u);
    EXPECT_EQ(b.noise, 0.0f);
    EXPECT_EQ(b.scaleColors, CColor(1, 1, 1));

    // The block mixes the case of key names (FILE) and of paths, gives blur twice, and writes
    // scaleColors as a parenthesised triple.
    ASSERT_TRUE(ParseBlock(entry, "name = \"Sky\" FILE = \"Data/Sky.PNG\" alphaMap = \"Data/Mask.BMP\"\n"
                                  "flipHorizontal = true flipVertical = true blur = 3 emboss = true contrast = 1.5\n"
                                  "pixelize = 4 edges = true negative = true noise = 0.25 scaleColors = (0.5, 1, 2)\n"
                                  "tiling = true blur = 2 }"));
    EXPECT_EQ(entry.GetName(), "Sky");
    // Parse lowercases both file paths but not the name: "Data/Sky.PNG" becomes "data/sky.png",
    // while "Sky" stays as written.
    EXPECT_EQ(entry.GetFile(), "data/sky.png");
    EXPECT_EQ(b.alphaMap, "data/mask.bmp");
    EXPECT_TRUE(b.flipHorizontal && b.flipVertical && b.emboss && b.edges && b.negative && b.tiling);
    EXPECT_EQ(b.blur, 2u) << "the last value wins";
    EXPECT_EQ(b.contrast, 1.5f);
    EXPECT_EQ(b.pixelize, 4u);
    EXPECT_EQ(b.noise, 0.25f);
    EXPECT_EQ(b.scaleColors, CColor(0.5f, 1, 2));
}

TEST(TextureEntry, GeneratedKeysAndDefaults)
{
    CTextureEntry entry(CTextureEntry::kGenerated, GL_TEXTURE_2D);
    ASSERT_NE(entry.generated, nullptr);
    const CGeneratedTexture& g = *entry.generated;
    EXPECT_EQ(g.type, -1);
    EXPECT_EQ(g.sizeX, 512u);
    EXPECT_EQ(g.sizeY, 512u);
    EXPECT_EQ(g.channels, 3u);

    // A plain number for interval parses as a constant curve, so evaluating it at time 0 gives 40.
    // The word "fire" selects type 5.
    ASSERT_TRUE(ParseBlock(entry, "name = \"fire\" sizeX = 64 sizeY = 32 channels = 4 interval = 40 type = \"fire\" }"));
    EXPECT_EQ(entry.GetName(), "fire");
    EXPECT_EQ(g.sizeX, 64u);
    EXPECT_EQ(g.sizeY, 32u);
    EXPECT_EQ(g.channels, 4u);
    EXPECT_EQ(g.interval.Evaluate(0), 40.0f);
    EXPECT_EQ(g.type, 5);
    // A word that names no generator keeps the type.
    ASSERT_TRUE(ParseBlock(entry, "type = \"Plasma\" }"));
    EXPECT_EQ(g.type, 5);
    // Type words are matched without regard to case: "CLOUDS" gives type 4.
    ASSERT_TRUE(ParseBlock(entry, "type = \"CLOUDS\" }"));
    EXPECT_EQ(g.type, 4);
}

TEST(TextureEntry, KeysOfTheOtherKindFailTheBlock)
{
    CTextureEntry bitmap(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    // sizeX is a key of generated textures, so a bitmap block that contains it fails even after a
    // valid name.
    EXPECT_FALSE(ParseBlock(bitmap, "name = \"a\" sizeX = 4 }"));
    CTextureEntry generated(CTextureEntry::kGenerated, GL_TEXTURE_2D);
    EXPECT_FALSE(ParseBlock(generated, "file = \"a.png\" }"));
    // Without the closing brace the block is incomplete, and Parse reports failure.
    EXPECT_FALSE(ParseBlock(generated, "name = \"a\""));
}

TEST(TextureEntry, FilesBelongToBitmapsOnly)
{
    CTextureEntry bitmap(CTextureEntry::kBitmap, GL_TEXTURE_2D);
    // Unlike Parse, SetFile stores the path exactly as given, backslashes and capitals included.
    bitmap.SetFile("Fonts\\Big\\A.png");
    EXPECT_EQ(bitmap.GetFile(), "Fonts\\Big\\A.png") << "SetFile keeps the case";
    bitmap.SetName("Glyph");
    EXPECT_EQ(bitmap.GetName(), "Glyph");

    CTextureEntry generated(CTextureEntry::kGenerated, GL_TEXTURE_2D);
    // A generated entry has no file: SetFile leaves nothing behind, and GetFile returns an empty
    // string.
    generated.SetFile("x.png");
    EXPECT_EQ(generated.GetFile(), "");
    generated.SetName("noise");
    EXPECT_EQ(generated.GetName(), "noise");
}

TEST(TextureEntry, OtherKindsAreEmpty)
{
    // 7 is neither kBitmap nor kGenerated, so neither description is allocated.
    CTextureEntry entry(7, GL_TEXTURE_2D);
    EXPECT_EQ(entry.bitmap, nullptr);
    EXPECT_EQ(entry.generated, nullptr);
    entry.SetName("x");
    entry.SetFile("y");
    EXPECT_EQ(entry.GetName(), "");
    EXPECT_EQ(entry.GetFile(), "");
    EXPECT_EQ(entry.GetTextureId(), 0u);
    entry.Bind(0);
    entry.Unbind();
    EXPECT_FALSE(ParseBlock(entry, "}"));
}

} // namespace
