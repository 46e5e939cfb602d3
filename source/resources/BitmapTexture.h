#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Color.h"
#include "platform/Gl.h"

class CStream;
class CTokenizer;
class CLog;

// A texture made from an image file: decoded from memory, filtered, brought
// to RGB or RGBA bytes, scaled to power-of-two sides on GL_TEXTURE_2D,
// optionally given an alpha channel from a second image, uploaded once.
class CBitmapTexture
{
public:
    explicit CBitmapTexture(GLenum target);
    ~CBitmapTexture();
    CBitmapTexture(const CBitmapTexture&) = delete;
    CBitmapTexture& operator=(const CBitmapTexture&) = delete;

    // Reads the keys of a bitmap block; true when it ended with "}".
    bool Parse(CTokenizer* tokenizer);
    // alpha may be null. An image that does not decode uploads a grey
    // picture; the failure goes to log when one is given.
    void Load(CStream* image, CStream* alpha, CLog* log = nullptr);
    void Bind(int32_t time);
    void Unbind();

    // A decoded picture: tightly packed rows, bottom row first.
    struct CPixels
    {
        std::vector<uint8_t> data;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bpp = 0;
        GLenum format = GL_RGB;
    };
    // False when the stream does not hold an image DevIL decodes.
    bool LoadImage(CStream* stream, bool filters, CPixels& out);
    // Works on the bound DevIL image.
    void ApplyFilters();

    GLenum target;
    std::string name;
    std::string file;
    std::string alphaMap;
    GLuint textureId = 0;
    GLenum format = GL_RGB;
    bool flipHorizontal = false;
    bool flipVertical = false;
    uint32_t blur = 0;
    bool emboss = false;
    float contrast = 1.0f;
    uint32_t pixelize = 1;
    bool edges = false;
    float noise = 0.0f;
    bool negative = false;
    CColor scaleColors = CColor(1, 1, 1, 1);
    bool tiling = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;
};

// The largest power of two not above side (side itself when it is one); 0 stays 0.
uint32_t PowerOfTwoBelow(uint32_t side);
