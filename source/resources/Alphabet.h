#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Gl.h"

class CTextureEntry;
class CTokenizer;

// One character of a bitmap font.
struct CGlyph
{
    bool present = false;
    float width = 1.0f;
    std::string textureName;
    std::string fileName;
};

// A bitmap font: one glyph texture per listed character, registered in the
// driver's texture map, and a width per character.
class CAlphabet
{
public:
    CAlphabet() = default;

    // Reads the block body after its "{"; true at the closing "}".
    bool Parse(CTokenizer* tokenizer);
    // Reads the glyph list file (specs) through a data source over archiveName
    // and registers the glyph textures. Throws the tokenizer's message when
    // the file is malformed.
    bool Load(const std::string& archiveName, std::map<std::string, CTextureEntry*>& textures, GLenum textureTarget);
    void GetGlyph(char c, std::string* textureName, float* width) const;
    bool Write(CTokenizer* tokenizer);

    std::string name;
    std::string path;
    std::string extension;
    std::string specs;
    std::string orientation;
    std::vector<CGlyph> glyphs;
};

char RandomLetter(bool upper, bool lower);
