#include "resources/TextureBuffer.h"

#include <cstdlib>
#include <memory>
#include <new>

CTextureBuffer::CTextureBuffer(int32_t width_, int32_t height_, GLenum target_)
    : width(width_), height(height_), target(target_)
{
    // The buffer starts transparent black. Bytes in the texture's own layout
    // upload as a plain copy; calloc hands out zero pages without touching them.
    const std::size_t texels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    const std::unique_ptr<void, decltype(&std::free)> zeros(texels ? std::calloc(texels, 4) : nullptr, &std::free);
    if (texels && !zeros)
        throw std::bad_alloc();

    glGenTextures(1, &textureId);
    glBindTexture(target, textureId);
    glTexImage2D(target, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.get());
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

CTextureBuffer::~CTextureBuffer()
{
    if (textureId)
        glDeleteTextures(1, &textureId);
}

void CTextureBuffer::Bind() const
{
    glBindTexture(target, textureId);
    glEnable(target);
    if (target != GL_TEXTURE_2D)
    {
        // Rectangle textures are addressed in texels; scale so callers keep 0..1.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(static_cast<float>(width), static_cast<float>(height), 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
}

void CTextureBuffer::Unbind() const
{
    glDisable(target);
    if (target != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(1.0f, 1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
}

void CTextureBuffer::CopyFramebuffer() const
{
    glBindTexture(target, textureId);
    glCopyTexImage2D(target, 0, GL_RGBA, 0, 0, width, height, 0);
}
