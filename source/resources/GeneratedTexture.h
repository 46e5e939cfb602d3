#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Gl.h"
#include "script/CurveValue.h"

class CTextureGenerator;
class CTokenizer;

// A texture whose pixels a generator computes, computed anew each time its
// interval starts again.
class CGeneratedTexture
{
public:
    explicit CGeneratedTexture(GLenum target);
    ~CGeneratedTexture();
    CGeneratedTexture(const CGeneratedTexture&) = delete;
    CGeneratedTexture& operator=(const CGeneratedTexture&) = delete;

    bool Parse(CTokenizer* tokenizer);
    void SetParameters(uint32_t sizeX, uint32_t sizeY, uint32_t channels, const CCurveValue& interval);
    // Throws a message when the size cannot be allocated or exceeds the GL limit.
    bool Init();
    // The largest side the GL takes for this texture's target.
    uint32_t SideLimit() const;
    void Bind(int32_t time);
    void Unbind();

    GLenum target;
    std::string name;
    int32_t type = -1;
    CTextureGenerator* generator = nullptr;
    GLuint textureId = 0;
    uint8_t* buffer = nullptr;
    GLenum format = GL_RGB;
    uint32_t sizeX = 512;
    uint32_t sizeY = 512;
    uint32_t channels = 3;
    CCurveValue interval;
    uint32_t phase = 0;
    // Above any phase, so that the first bind computes a picture.
    uint32_t previousPhase = 0xFFFFFFFFu;
};

// The generator number of a type keyword (ignoring case), or -1.
int32_t GeneratorType(const std::string& word);
