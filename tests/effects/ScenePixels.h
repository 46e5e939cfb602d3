#pragma once

// Whole-frame read-back for the scene effects' tests: one glReadPixels of the
// process area instead of one per pixel.

#include <cstddef>
#include <vector>

#include "effects/SceneFixture.h"

namespace scene_test
{

class FramePixels
{
public:
    FramePixels() : bytes(std::size_t(kSide) * kSide * 4)
    {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    Rgb At(int x, int y) const
    {
        const unsigned char* p = &bytes[4 * (std::size_t(y) * kSide + std::size_t(x))];
        return {p[0], p[1], p[2]};
    }
    bool Dark(int x, int y) const
    {
        const Rgb c = At(x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }
    bool operator==(const FramePixels& other) const { return bytes == other.bytes; }

private:
    std::vector<unsigned char> bytes;
};

} // namespace scene_test
