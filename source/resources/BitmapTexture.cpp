#include "resources/BitmapTexture.h"

#include "runtime/Log.h"
#include "runtime/Stream.h"
#include "script/Tokenizer.h"

CBitmapTexture::CBitmapTexture(GLenum target_) : target(target_)
{
}

CBitmapTexture::~CBitmapTexture()
{
    if (textureId)
        glDeleteTextures(1, &textureId);
}

void CBitmapTexture::Bind(int32_t)
{
    glBindTexture(target, textureId);
    glEnable(target);
    if (target != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(float(width), float(height), 1);
        glMatrixMode(GL_MODELVIEW);
    }
}

void CBitmapTexture::Unbind()
{
    glDisable(target);
    if (target != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}
