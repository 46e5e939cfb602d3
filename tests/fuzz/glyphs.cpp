// An alphabet's glyph list file, read as the player reads it from its
// archive (a stored member, so the list's bytes arrive as they are), with
// the glyph textures it registers.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "resources/Alphabet.h"
#include "resources/TextureEntry.h"
#include "support/RarWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string archive = vexlor_fuzz::ScratchFile("data.rar");
    if (!testsupport::WriteStoredRar(archive, {{"glyphs.txt", std::string(reinterpret_cast<const char*>(data), size)}}))
        std::abort();
    CAlphabet alphabet;
    alphabet.name = "fuzz";
    alphabet.path = "font";
    alphabet.extension = "png";
    alphabet.specs = "glyphs.txt";
    std::map<std::string, CTextureEntry*> textures;
    try
    {
        alphabet.Load(archive, textures, GL_TEXTURE_2D);
        for (int c = 0; c < 256; ++c)
        {
            std::string name;
            float width = 0;
            alphabet.GetGlyph(static_cast<char>(c), &name, &width);
        }
    }
    catch (const std::string&)
    {
    }
    for (auto& [name, entry] : textures)
        delete entry;
    return 0;
}
