/*
 * Turns an image stream into a GL texture. DevIL decodes the bytes into RGB or RGBA, the script's
 * filters run on the DevIL image, and the colour scaling runs on the copied bytes. A plain 2D
 * target is then shrunk to power-of-two sides, an optional grey alpha map can be merged in, and
 * the result is uploaded. Parse fills the filter settings from a script block and Load consumes
 * them, so Parse runs first. Bind and Unbind bracket drawing; for other targets they also set and
 * reset the texture matrix. DevIL is initialised and shut down inside each Load, so no DevIL state
 * outlives that call.
 */
#include "resources/BitmapTexture.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "resources/BmpHeader.h"
#include "runtime/Log.h"
#include "runtime/Stream.h"
#include "script/Tokenizer.h"
#include "script/Tokenizer.h"

namespace {

// File and alpha map names are stored lower-cased as soon as they are parsed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The whole content of a stream, whatever its position.
std::vector<uint8_t> WholeStream(CStream* stream)
{
    std::vector<uint8_t> bytes;
    if (!stream)
        return bytes;
    const int32_t size = stream->GetSize();
    if (size <= 0)
        return bytes;
    // A memory stream is copied straight from its buffer, so its position never moves; a memory
    // stream without data yields no bytes.
    if (auto* memory = dynamic_cast<CMemoryStream*>(stream))
    {
        if (memory->GetData())
        {
            const auto* data = static_cast<const uint8_t*>(memory->GetData());
            bytes.assign(data, data + size);
        }
        return bytes;
    }
    // Other streams are read from offset 0 and then put back where they were. A short read shrinks
    // the vector, and a negative result empties it.
    const int32_t position = stream->Tell();
    bytes.resize(std::size_t(size));
    stream->Seek(0);
    bytes.resize(std::size_t(std::max(stream->ReadBytes(bytes.data(), size), 0)));
    stream->Seek(position);
    return bytes;
}

// DevIL keeps alpha for images that carry it and delivers everything else as RGB.
bool ImageHasAlpha()
{
    switch (ilGetInteger(IL_IMAGE_FORMAT))
    {
    case IL_RGBA:
    case IL_BGRA:
    case IL_LUMINANCE_ALPHA:
        return true;
    case IL_COLOUR_INDEX: {
        const ILint palette = ilGetInteger(IL_PALETTE_TYPE);
        return palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
    }
    default:
        return false;
    }
}

bool ConvertToBytes(bool alpha)
{
    const ILenum wanted = alpha ? IL_RGBA : IL_RGB;
    // Already RGB or RGBA bytes are kept as they are; anything else is converted in place.
    if (ilGetInteger(IL_IMAGE_FORMAT) == ILint(wanted) && ilGetInteger(IL_IMAGE_TYPE) == IL_UNSIGNED_BYTE)
        return true;
    return ilConvertImage(wanted, IL_UNSIGNED_BYTE) == IL_TRUE;
}

// DevIL's PNG reader spins for ever on some cut-off files (a short read
// inside a chunk is not reported to libpng), so a PNG is only handed over
// when its chunks reach a complete IEND.
bool CompletePngOrOtherFormat(const std::vector<uint8_t>& bytes)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Anything without the PNG signature, including files shorter than it, is passed through
    // unchecked.
    if (bytes.size() < sizeof(signature) || std::memcmp(bytes.data(), signature, sizeof(signature)) != 0)
        return true;
    std::size_t position = sizeof(signature);
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes plus its
    // length. After IHDR at offset 8 with length 13, the next chunk starts at 8 + 12 + 13 = 33.
    while (bytes.size() - position >= 12)
    {
        const uint8_t* chunk = bytes.data() + position;
        const uint32_t length = uint32_t(chunk[0]) << 24 | uint32_t(chunk[1]) << 16 | uint32_t(chunk[2]) << 8 | chunk[3];
        // Compared against what is left, not position plus length, so a huge length field cannot
        // overflow. A chunk running past the end rejects the file.
        if (length > bytes.size() - position - 12)
            return false;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return true;
        position += 12 + std::size_t(length);
    }
    // Running out of bytes before IEND, such as a file that ends right after a chunk, also rejects
    // it.
    return false;
}

} // namespace

// Lifts GL's row padding for the lifetime of the object: an RGB row 5 pixels wide is 15 bytes,
// which the default alignment of 4 would read as 16. The destructor restores the previous values.
CTightPixelRows::CTightPixelRows()
{
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

CTightPixelRows::~CTightPixelRows()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
}

// The largest power of two not above side: 300 gives 256 (the loop doubles while power <= 150,
// stopping at 256), 256 stays 256, and 0 gives 0.
uint32_t PowerOfTwoBelow(uint32_t side)
{
    if (side == 0)
        return 0;
    uint32_t power = 1;
    while (power <= side / 2)
        power *= 2;
    return power;
}

void ScalePixels(CBitmapTexture::CPixels& pixels, uint32_t newWidth, uint32_t newHeight)
{
    if (newWidth == pixels.width && newHeight == pixels.height)
        return;
    // The new buffer has the same bytes per pixel; gluScaleImage fills it from the old one with
    // rows packed tightly.
    std::vector<uint8_t> scaled(std::size_t(newWidth) * newHeight * pixels.bpp);
    {
        CTightPixelRows tight;
        gluScaleImage(pixels.format, GLint(pixels.width), GLint(pixels.height), GL_UNSIGNED_BYTE, pixels.data.data(),
                      GLint(newWidth), GLint(newHeight), GL_UNSIGNED_BYTE, scaled.data());
    }
    pixels.data.swap(scaled);
    pixels.width = newWidth;
    pixels.height = newHeight;
}

CBitmapTexture::CBitmapTexture(GLenum target_) : target(target_)
{
}

CBitmapTexture::~CBitmapTexture()
{
    if (textureId)
        glDeleteTextures(1, &textureId);
}

// Same block grammar as the other resources: known words set a field, and the first other token
// ends the block.
bool CBitmapTexture::Parse(CTokenizer* tokenizer)
{
    for (;;)
    {
        if (tokenizer->TryWord("name"))
            tokenizer->ReadStringParam(&name);
        else if (tokenizer->TryWord("file"))
        {
            tokenizer->ReadStringParam(&file);
            file = Lower(file);
        }
        else if (tokenizer->TryWord("alphaMap"))
        {
            tokenizer->ReadStringParam(&alphaMap);
            alphaMap = Lower(alphaMap);
        }
        else if (tokenizer->TryWord("flipHorizontal"))
            tokenizer->ReadBoolParam(&flipHorizontal);
        else if (tokenizer->TryWord("flipVertical"))
            tokenizer->ReadBoolParam(&flipVertical);
        else if (tokenizer->TryWord("blur"))
            tokenizer->ReadUIntParam(&blur);
        else if (tokenizer->TryWord("emboss"))
            tokenizer->ReadBoolParam(&emboss);
        else if (tokenizer->TryWord("contrast"))
            tokenizer->ReadFloatParam(&contrast);
        else if (tokenizer->TryWord("pixelize"))
            tokenizer->ReadUIntParam(&pixelize);
        else if (tokenizer->TryWord("edges"))
            tokenizer->ReadBoolParam(&edges);
        else if (tokenizer->TryWord("negative"))
            tokenizer->ReadBoolParam(&negative);
        else if (tokenizer->TryWord("noise"))
            tokenizer->ReadFloatParam(&noise);
        else if (tokenizer->TryWord("scaleColors"))
            tokenizer->ReadColorParam(&scaleColors);
        else if (tokenizer->TryWord("tiling"))
            tokenizer->ReadBoolParam(&tiling);
        else
            return tokenizer->TryToken("}");
    }
}

void CBitmapTexture::ApplyFilters()
{
    // The 3 x 3 filters read neighbours past the edges of smaller images.
    const bool neighbours = ilGetInteger(IL_IMAGE_WIDTH) >= 3 && ilGetInteger(IL_IMAGE_HEIGHT) >= 3;
    if (flipHorizontal)
        iluMirror();
    if (flipVertical)
        iluFlipImage();
    if (blur != 0 && neighbours)
        iluBlurGaussian(blur);
    if (emboss && neighbours)
        iluEmboss();
    if (contrast != 1.0f)
        iluContrast(contrast);
    if (pixelize != 1)
        iluPixelize(pixelize);
    if (edges && neighbours)
        iluEdgeDetectS();
    if (negative)
        iluNegative();
    if (noise != 0.0f)
        iluNoisify(noise);
}

void CBitmapTexture::ScaleColors(CPixels& pixels) const
{
    // The default white factor leaves the pixels alone.
    if (scaleColors.r == 1.0f && scaleColors.g == 1.0f && scaleColors.b == 1.0f)
        return;
    const float factors[3] = {scaleColors.r, scaleColors.g, scaleColors.b};
    // Only red, green and blue are scaled, and alpha stays as it was. A red factor of 1.5 on 200
    // gives 300, clamped to 255.
    for (std::size_t i = 0; i + pixels.bpp <= pixels.data.size(); i += pixels.bpp)
        for (int c = 0; c < 3; ++c)
        {
            const float value = float(pixels.data[i + c]) * factors[c];
            pixels.data[i + c] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
        }
}

bool CBitmapTexture::LoadImage(CStream* stream, bool filters, CPixels& out)
{
    std::vector<uint8_t> bytes = WholeStream(stream);
    if (bytes.empty() || !CompletePngOrOtherFormat(bytes))
        return false;
    // The bytes are adjusted by ToClassicBmpHeader before DevIL sees them.
    ToClassicBmpHeader(bytes);

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = ilLoadL(IL_TYPE_UNKNOWN, bytes.data(), ILuint(bytes.size())) == IL_TRUE;
    // Grey, paletted, BGR and wide-channel images all become RGB or RGBA bytes.
    const bool alpha = ok && ImageHasAlpha();
    ok = ok && ConvertToBytes(alpha);
    if (ok && filters)
    {
        ApplyFilters();
        // Converted again so the copy below sees RGB or RGBA bytes, whatever the filters left.
        ok = ConvertToBytes(alpha);
    }
    if (ok)
    {
        out.width = uint32_t(std::max(ilGetInteger(IL_IMAGE_WIDTH), 0));
        out.height = uint32_t(std::max(ilGetInteger(IL_IMAGE_HEIGHT), 0));
        out.bpp = alpha ? 4 : 3;
        out.format = alpha ? GL_RGBA : GL_RGB;
        // The copy size comes from the reported size and the chosen layout; a zero width or height
        // fails the load.
        const std::size_t size = std::size_t(out.width) * out.height * out.bpp;
        const ILubyte* data = ilGetData();
        ok = size > 0 && data != nullptr;
        if (ok)
            out.data.assign(data, data + size);
    }
    // The DevIL image is released on every path once it has been generated.
    if (image != 0)
        ilDeleteImages(1, &image);
    // Colour scaling works on the copied bytes, after the DevIL image is gone.
    if (ok && filters)
        ScaleColors(out);
    return ok;
}

// Checked before any decoding, so an out-of-range blur or pixelize throws a std::string message
// naming the texture instead of loading anything.
void CBitmapTexture::CheckFilterCounts() const
{
    auto check = [this](const char* key, uint32_t value, uint32_t bound) {
        if (value > bound)
            throw "Bitmap texture \"" + name + "\": " + key + " " + ScriptValue(value) + " is outside 0.." +
                std::to_string(bound);
    };
    check("blur", blur, kMaxBlur);
    check("pixelize", pixelize, kMaxPixelize);
}

void CBitmapTexture::Load(CStream* image, CStream* alpha, CLog* log)
{
    CheckFilterCounts();
    ilInit();
    // DevIL stores rows bottom first, the order glTexImage2D expects.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);

    CPixels pixels;
    decoded = LoadImage(image, true, pixels);
    if (!decoded)
    {
        if (log)
            log->WriteLine("Image \"" + file + "\" could not be read or decoded; the texture is left empty.");
        // A failed decode becomes one transparent black pixel, so the texture can still be bound
        // and drawn.
        pixels = CPixels();
        pixels.width = 1;
        pixels.height = 1;
        pixels.bpp = 4;
        pixels.format = GL_RGBA;
        pixels.data.assign(4, 0);
    }
    else if (target == GL_TEXTURE_2D)
        ScalePixels(pixels, PowerOfTwoBelow(pixels.width), PowerOfTwoBelow(pixels.height));

    // The alpha map is used only when the image decoded, a map stream was given and the image has
    // no alpha of its own.
    if (decoded && alpha && pixels.bpp == 3)
    {
        CPixels map;
        // The map gets no filters and no colour scaling.
        if (!LoadImage(alpha, false, map))
        {
            if (log)
                log->WriteLine("Alpha map \"" + alphaMap + "\" could not be read or decoded; it is ignored.");
        }
        else
        {
            if (map.bpp != 3)
            {
                // Only red, green and blue of the map count.
                std::vector<uint8_t> rgb(std::size_t(map.width) * map.height * 3);
                for (std::size_t p = 0, q = 0; q < rgb.size(); p += map.bpp, q += 3)
                    std::memcpy(&rgb[q], &map.data[p], 3);
                map.data.swap(rgb);
                map.bpp = 3;
                map.format = GL_RGB;
            }
            // The map is scaled to the possibly shrunk image size, so both have the same pixel
            // count.
            ScalePixels(map, pixels.width, pixels.height);
            const std::size_t count = std::size_t(pixels.width) * pixels.height;
            std::vector<uint8_t> merged(count * 4);
            for (std::size_t k = 0; k < count; ++k)
            {
                std::memcpy(&merged[k * 4], &pixels.data[k * 3], 3);
                const uint8_t* m = &map.data[k * 3];
                // The alpha is the mean of the map's three channels: (30, 60, 90) gives 60.
                merged[k * 4 + 3] = static_cast<uint8_t>((unsigned(m[0]) + m[1] + m[2]) / 3);
            }
            pixels.data.swap(merged);
            pixels.bpp = 4;
            pixels.format = GL_RGBA;
        }
    }

    // A reload keeps the same texture name and replaces its image.
    if (!textureId)
        glGenTextures(1, &textureId);
    glBindTexture(target, textureId);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The rectangle target cannot repeat; it clamps whatever tiling says.
    const GLint wrap = tiling && target == GL_TEXTURE_2D ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    {
        CTightPixelRows tight;
        glTexImage2D(target, 0, GLint(pixels.format), GLsizei(pixels.width), GLsizei(pixels.height), 0,
                     pixels.format, GL_UNSIGNED_BYTE, pixels.data.data());
    }

    // The stored size is what was uploaded, after any shrinking; Bind's scaling for other targets
    // depends on it.
    width = pixels.width;
    height = pixels.height;
    format = pixels.format;
    bpp = pixels.bpp;
    ilDisable(IL_ORIGIN_SET);
    ilShutDown();
}

void CBitmapTexture::Bind(int32_t)
{
    glBindTexture(target, textureId);
    glEnable(target);
    // Other targets take texel coordinates, so scaling the texture matrix by the size lets callers
    // keep passing 0..1 coordinates.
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
        // The texture matrix is reset so the scale does not carry over to the next texture drawn.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}
