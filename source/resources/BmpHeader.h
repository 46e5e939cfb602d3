#pragma once

#include <cstdint>
#include <vector>

// DevIL 1.7.8 reads BMP files only with the 40-byte info header, while
// current image tools write the 108- and 124-byte kinds, whose first 40 bytes
// are that header and whose rest is colour-space data. For such a file,
// uncompressed or with bit-field masks, this gives the equivalent file with
// the 40-byte header (the masks moved behind it, where that header has them)
// and returns true; any other data is left as it is.
bool ToClassicBmpHeader(std::vector<uint8_t>& bytes);
