#pragma once

#include "platform/Gl.h"

// Compiles the 96 display lists base .. base+95 (characters 32 to 127) from
// the overlay font, bold monospace, 1-bit, pixelHeight pixels per em, each a
// glBitmap that advances the raster position. Characters the font lacks
// become empty lists that advance like a space. False when the font cannot
// be read; every list is then empty, so calling it stays harmless.
bool BuildFontLists(GLuint base, int pixelHeight);
