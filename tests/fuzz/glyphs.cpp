// An alphabet's glyph list file, read from the disk as the player reads it,
// with the glyph textures it registers.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "resources/Alphabet.h"
#include "resources/TextureEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    vexlor_fuzz::ScratchDirectory();
    vexlor_fuzz::WriteFile("glyphs.txt", data, size);
    CAlphabet alphabet;
    alphabet.name = "fuzz";
    alphabet.path = "font";
    alphabet.extension = "png";
    alphabet.specs = "glyphs.txt";
    std::map<std::string, CTextureEntry*> textures;
    try
    {
        // No archive by that name: the list comes from the disk.
        alphabet.Load("no-archive.rar", textures, GL_TEXTURE_2D);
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
