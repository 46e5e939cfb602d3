#pragma once

// The glyph drawing that the text effects share: each character is the unit
// square centred on the current origin, textured with its glyph.

#include <cstdint>
#include <string>

class CAlphabet;
class CDemo;

// The glyph of one character: its texture name and width. Characters of
// code 128 and above take the blank's glyph.
void TextGlyph(const CAlphabet& font, char c, std::string* textureName, float* width);

// Binds the glyph texture at t, draws the unit square in the plane z = 0
// and unbinds it. A texture the map lacks (glyph textures arrive after the
// effects' Init) draws nothing; the caller's advance goes on.
void DrawGlyph(const CDemo* demo, const std::string& textureName, int32_t t);
// The same for the glyph of c, whatever its width.
void DrawGlyph(const CDemo* demo, const CAlphabet& font, char c, int32_t t);

// 0 for "center", 2 for "right", 1 (left) for anything else; letter case is ignored.
int32_t TextAlignMode(const std::string& align);
