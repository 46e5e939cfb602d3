/*
 * Wraps either an image texture or a generated texture, chosen by kind at construction, and
 * forwards each call to whichever one exists. The entry owns that object and deletes it when
 * destroyed; copying is disabled. An unknown kind creates neither, so the getters return empty or
 * 0, Bind and Unbind do nothing and Parse returns false.
 */
#include "resources/TextureEntry.h"

#include "resources/BitmapTexture.h"
#include "resources/GeneratedTexture.h"

CTextureEntry::CTextureEntry(int32_t kind_, GLenum target) : kind(kind_)
{
    if (kind == kBitmap)
        bitmap = new CBitmapTexture(target);
    else if (kind == kGenerated)
        generated = new CGeneratedTexture(target);
}

CTextureEntry::~CTextureEntry()
{
    // Deleting a null pointer does nothing, so only the object that was created is freed.
    delete bitmap;
    delete generated;
}

std::string CTextureEntry::GetName() const
{
    if (bitmap)
        return bitmap->name;
    if (generated)
        return generated->name;
    return std::string();
}

void CTextureEntry::SetName(const std::string& name)
{
    if (bitmap)
        bitmap->name = name;
    else if (generated)
        generated->name = name;
}

std::string CTextureEntry::GetFile() const
{
    // Only image textures have a file: generated ones report an empty string, and SetFile ignores
    // them.
    return bitmap ? bitmap->file : std::string();
}

void CTextureEntry::SetFile(const std::string& file)
{
    if (bitmap)
        bitmap->file = file;
}

GLuint CTextureEntry::GetTextureId() const
{
    if (bitmap)
        return bitmap->textureId;
    if (generated)
        return generated->textureId;
    return 0;
}

void CTextureEntry::Bind(int32_t time)
{
    if (bitmap)
        bitmap->Bind(time);
    else if (generated)
        generated->Bind(time);
}

void CTextureEntry::Unbind()
{
    if (bitmap)
        bitmap->Unbind();
    else if (generated)
        generated->Unbind();
}

bool CTextureEntry::Parse(CTokenizer* tokenizer)
{
    if (bitmap)
        return bitmap->Parse(tokenizer);
    if (generated)
        return generated->Parse(tokenizer);
    return false;
}
