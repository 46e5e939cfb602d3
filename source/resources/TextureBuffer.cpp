#include "resources/TextureBuffer.h"

#include <vector>

CTextureBuffer::CTextureBuffer(int32_t width_, int32_t height_, GLenum target_)
    : width(width_), height(height_), target(target_)
{
    // Four 32-bit components a texel, all zero: the buffer starts transparent black.
    const std::size_t texels = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    std::vector<GLuint> scratch(texels * 4, 0);

    glGenTextures(1, &textureId);
    glBindTexture(target, textureId);
    glTexImage2D(target, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_INT, scratch.empty() ? nullptr : scratch.data());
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
