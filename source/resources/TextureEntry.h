#pragma once

#include <cstdint>
#include <string>

#include "platform/Gl.h"

class CBitmapTexture;
class CGeneratedTexture;
class CTokenizer;

// The texture handle the rest of the program uses: an image texture or a
// generated one, by kind.
class CTextureEntry
{
public:
    static constexpr int32_t kBitmap = 0;
    static constexpr int32_t kGenerated = 1;

    CTextureEntry(int32_t kind, GLenum target);
    ~CTextureEntry();
    CTextureEntry(const CTextureEntry&) = delete;
    CTextureEntry& operator=(const CTextureEntry&) = delete;

    std::string GetName() const;
    void SetName(const std::string& name);
    std::string GetFile() const;
    void SetFile(const std::string& file);
    GLuint GetTextureId() const;
    void Bind(int32_t time);
    void Unbind();
    bool Parse(CTokenizer* tokenizer);

    int32_t kind;
    CBitmapTexture* bitmap = nullptr;
    CGeneratedTexture* generated = nullptr;
};
