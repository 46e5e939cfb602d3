/*
 * Builds a bitmap font in three steps. Parse fills the font's names from a script block. Load
 * reads the glyph list file, fills one CGlyph slot per byte value, and registers one texture entry
 * per listed character in the shared map. GetGlyph then answers lookups from those slots. Texture
 * and file names are derived from the character's folder and stem, so a font's files must follow
 * that layout.
 */
#include "resources/Alphabet.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "resources/TextureEntry.h"
#include "runtime/DataSource.h"
#include "runtime/Random.h"
#include "runtime/Stream.h"
#include "script/Tokenizer.h"

namespace {

// One slot per possible char value, indexed by the byte as unsigned.
constexpr std::size_t kGlyphCount = 256;

struct FreeBuffer
{
    void operator()(void* buffer) const { std::free(buffer); }
};

// The folder and the file stem of a character's glyph; both empty for a
// character that has no glyph image.
void GlyphNames(char c, std::string& folder, std::string& stem)
{
    folder.clear();
    stem.clear();
    if (c >= 'A' && c <= 'Z')
    {
        folder = "uppercase";
        // Upper-case glyphs keep a lower-case stem in their own folder: 'Q' gives folder
        // "uppercase" and stem "q".
        stem = std::string(1, char(c - 'A' + 'a'));
    }
    else if (c >= 'a' && c <= 'z')
    {
        folder = "lowercase";
        stem = std::string(1, c);
    }
    else if (c >= '0' && c <= '9')
    {
        folder = "numbers";
        stem = std::string(1, c);
    }
    else
    {
        static const struct
        {
            char c;
            const char* stem;
        } signs[] = {{'(', "("},     {')', ")"},     {'_', "_"},  {':', "colon"},     {',', "comma"},
                     {'.', "dot"},   {'>', "gt"},    {'<', "lt"}, {'-', "minus"},     {';', "semicolon"},
                     {'/', "slash"}, {' ', "space"}};
        for (const auto& sign : signs)
            if (sign.c == c)
            {
                folder = "signs";
                stem = sign.stem;
                return;
            }
    }
}

} // namespace

// Each known word reads its value; the first other token ends the block, and the result says
// whether that token was the closing brace.
bool CAlphabet::Parse(CTokenizer* tokenizer)
{
    for (;;)
    {
        if (tokenizer->TryWord("name"))
            tokenizer->ReadStringParam(&name);
        else if (tokenizer->TryWord("path"))
            tokenizer->ReadStringParam(&path);
        else if (tokenizer->TryWord("extension"))
            tokenizer->ReadStringParam(&extension);
        else if (tokenizer->TryWord("specs"))
            tokenizer->ReadStringParam(&specs);
        else if (tokenizer->TryWord("orientation"))
            tokenizer->ReadStringParam(&orientation);
        else
            return tokenizer->TryToken("}");
    }
}

bool CAlphabet::Load(const std::string& archiveName, std::map<std::string, CTextureEntry*>& textures,
                     GLenum textureTarget)
{
    // Every slot is reset, so a reload forgets glyphs listed only in an earlier file.
    glyphs.assign(kGlyphCount, CGlyph());

    CDataSource source(archiveName);
    int size = 0;
    // The buffer is freed through the deleter even when a malformed file makes the tokenizer
    // throw.
    std::unique_ptr<void, FreeBuffer> buffer(source.ReadFile(&size, specs));
    // An unreadable file reads as an empty one: the "{" is then missing.
    CMemoryStream stream;
    stream.SetBuffer(buffer.get(), buffer ? size : 0);
    CTokenizer tokenizer;
    tokenizer.SetFile(&stream);

    tokenizer.Expect("{");
    while (!tokenizer.TryToken("}"))
    {
        tokenizer.Expect("char");
        tokenizer.Expect("=");
        const std::string text = tokenizer.ReadString();
        tokenizer.Expect("width");
        tokenizer.Expect("=");
        const float width = tokenizer.ReadFloat();

        // An empty char text falls into slot 0; only the first byte of a longer text counts.
        const char c = text.empty() ? '\0' : text[0];
        // A character listed twice keeps the width of its last line.
        CGlyph& glyph = glyphs[static_cast<unsigned char>(c)];
        glyph.present = true;
        glyph.width = width;
        std::string folder;
        std::string stem;
        GlyphNames(c, folder, stem);
        if (folder.empty())
        {
            glyph.textureName.clear();
            glyph.fileName.clear();
        }
        else
        {
            glyph.textureName = "alphabet_" + name + "_" + folder + "_" + stem;
            glyph.fileName = path + "\\" + folder + "\\" + stem + "." + extension;
        }
    }
    // The file text is no longer needed once the glyph slots are filled.
    buffer.reset();

    for (const CGlyph& glyph : glyphs)
    {
        if (!glyph.present)
            continue;
        auto entry = std::make_unique<CTextureEntry>(CTextureEntry::kBitmap, textureTarget);
        entry->SetName(glyph.textureName);
        entry->SetFile(glyph.fileName);
        // The map takes ownership only when the name is new. Otherwise the entry already
        // registered under that name stays, and the fresh one is deleted when entry goes out of
        // scope.
        if (textures.emplace(glyph.textureName, entry.get()).second)
            entry.release();
    }
    return true;
}

void CAlphabet::GetGlyph(char c, std::string* textureName, float* width) const
{
    const CGlyph* glyph = nullptr;
    // Before Load the slots are missing, and every lookup gets no texture and width 1.
    if (glyphs.size() == kGlyphCount)
    {
        glyph = &glyphs[static_cast<unsigned char>(c)];
        // An unlisted character borrows the space glyph, if the font lists one.
        if (!glyph->present)
            glyph = &glyphs[static_cast<unsigned char>(' ')];
        if (!glyph->present)
            glyph = nullptr;
    }
    if (textureName)
        *textureName = glyph ? glyph->textureName : std::string();
    if (width)
        *width = glyph ? glyph->width : 1.0f;
}

bool CAlphabet::Write(CTokenizer*)
{
    return true;
}

char RandomLetter(bool upper, bool lower)
{
    // With both cases allowed, the case is picked by comparing a value from RandomRange(0, 1, 0)
    // with 0.5.
    if (upper && lower)
        upper = RandomRange(0, 1, 0) > 0.5f;
    const char base = upper ? 'A' : 'a';
    // The offset from 'A' or 'a' is the truncated value of RandomRange(0, 25, 0).
    return static_cast<char>(base + static_cast<int>(RandomRange(0, 25, 0)));
}
