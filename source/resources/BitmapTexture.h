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
    // A decoded picture: tightly packed rows, bottom row first.
    struct CPixels
    {
        std::vector<uint8_t> data;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bpp = 0;
        GLenum format = GL_RGB;
    };

    explicit CBitmapTexture(GLenum target);
    ~CBitmapTexture();
    CBitmapTexture(const CBitmapTexture&) = delete;
    CBitmapTexture& operator=(const CBitmapTexture&) = delete;

    // Reads the keys of a bitmap block; true when it ended with "}".
    bool Parse(CTokenizer* tokenizer);
    // alpha may be null. An image that does not decode uploads an empty
    // (transparent black) picture; that, and an alpha map that does not
    // decode, go to log when one is given. A filter count past its bound
    // is thrown as a message naming the texture, before anything is decoded.
    void Load(CStream* image, CStream* alpha, CLog* log = nullptr);
    // Each blur pass costs a pass over the image: a huge count (or -1, which
    // wraps) would keep preload busy for hours.
    static constexpr uint32_t kMaxBlur = 100;
    // Larger than any texture side: one block then covers the whole image.
    static constexpr uint32_t kMaxPixelize = 65536;
    void CheckFilterCounts() const;
    void Bind(int32_t time);
    void Unbind();

    // Decodes the whole stream into RGB or RGBA bytes; false when DevIL
    // cannot decode it. DevIL must be initialised.
    bool LoadImage(CStream* stream, bool filters, CPixels& out);
    // Works on the bound DevIL image, which holds RGB or RGBA bytes.
    void ApplyFilters();
    // The colour factors, on our side: DevIL's own scaling does nothing.
    void ScaleColors(CPixels& pixels) const;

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
    // False until a Load whose image decoded.
    bool decoded = false;
};

// Tightly packed pixel rows for uploads, scaling and reads while it lives;
// the previous alignments come back afterwards.
class CTightPixelRows
{
public:
    CTightPixelRows();
    ~CTightPixelRows();
    CTightPixelRows(const CTightPixelRows&) = delete;
    CTightPixelRows& operator=(const CTightPixelRows&) = delete;

private:
    GLint unpack = 4;
    GLint pack = 4;
};

// The largest power of two not above side (side itself when it is one); 0 stays 0.
uint32_t PowerOfTwoBelow(uint32_t side);

// Scales tightly packed pixels with GLU; the GL context must be current.
void ScalePixels(CBitmapTexture::CPixels& pixels, uint32_t newWidth, uint32_t newHeight);
