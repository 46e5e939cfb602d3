#pragma once

#include <cstdint>
#include <vector>

// width x height 32-bit cells, row-major; cell (x, y) is data[width * y + x].
// Users write every cell before reading it.
class CBuffer2D
{
public:
    std::vector<uint32_t> data;
    uint32_t width = 0;
    uint32_t height = 0;

    CBuffer2D(uint32_t w, uint32_t h) : data(std::size_t(w) * h), width(w), height(h) {}
};

// The twin whose cells start at 0; CBuffer2D's storage already does.
using CZeroedBuffer2D = CBuffer2D;
