#pragma once

#include <cstdint>

#include "platform/Gl.h"

// A render-to-texture target: the lower-left width x height pixels of the
// frame buffer are copied into one texture, which is then drawn with texture
// coordinates 0..1 whatever the target.
class CTextureBuffer
{
public:
    CTextureBuffer(int32_t width, int32_t height, GLenum target);
    ~CTextureBuffer();
    CTextureBuffer(const CTextureBuffer&) = delete;
    CTextureBuffer& operator=(const CTextureBuffer&) = delete;

    void Bind() const;
    void Unbind() const;
    void CopyFramebuffer() const;

    GLuint textureId = 0;
    int32_t width;
    int32_t height;
    GLenum target;
};
