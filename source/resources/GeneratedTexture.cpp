/*
 * Builds a texture whose pixels a generator writes into a CPU-side buffer, which is uploaded again
 * whenever the texture's interval wraps. Parse or SetParameters set size, channels and interval.
 * Init must then run with a GL context current: it sizes the zeroed buffer, creates the GL texture
 * and hands the buffer to the generator, which writes into it. Bind derives the phase from the
 * time and regenerates only when the phase has fallen below the last one. Non-2D targets get a
 * texture matrix scaled to the size, which Unbind resets.
 */
#include "resources/GeneratedTexture.h"

#include <cstring>
#include <limits>

#include "resources/BitmapTexture.h"
#include "resources/TextureGenerator.h"
#include "runtime/Interval.h"
#include "script/Tokenizer.h"

namespace {

const char* const kGeneratorKeywords[] = {"WhiteNoise", "Fractal_Mandelbrot", "Caustics",
                                          "PerlinNoise", "Clouds", "Fire"};

} // namespace

int32_t GeneratorType(const std::string& word)
{
    // The position in the keyword list is the generator number, 0 to 5.
    for (int32_t i = 0; i < int32_t(std::size(kGeneratorKeywords)); ++i)
        if (EqualsIgnoreCase(word, kGeneratorKeywords[i]))
            return i;
    return -1;
}

CGeneratedTexture::CGeneratedTexture(GLenum target_) : target(target_)
{
}

CGeneratedTexture::~CGeneratedTexture()
{
    delete generator;
    delete[] buffer;
    if (textureId)
        glDeleteTextures(1, &textureId);
}

bool CGeneratedTexture::Parse(CTokenizer* tokenizer)
{
    for (;;)
    {
        if (tokenizer->TryWord("name"))
            tokenizer->ReadStringParam(&name);
        else if (tokenizer->TryWord("sizeX"))
            tokenizer->ReadUIntParam(&sizeX);
        else if (tokenizer->TryWord("sizeY"))
            tokenizer->ReadUIntParam(&sizeY);
        else if (tokenizer->TryWord("channels"))
            tokenizer->ReadUIntParam(&channels);
        else if (tokenizer->TryWord("interval"))
            tokenizer->ReadCurveParam(&interval);
        else if (tokenizer->TryWord("type"))
        {
            std::string word;
            tokenizer->ReadStringParam(&word);
            const int32_t found = GeneratorType(word);
            // An unknown type word leaves the previous type in place.
            if (found >= 0)
                type = found;
        }
        else
            return tokenizer->TryToken("}");
    }
}

void CGeneratedTexture::SetParameters(uint32_t sizeX_, uint32_t sizeY_, uint32_t channels_, const CCurveValue& interval_)
{
    sizeX = sizeX_;
    sizeY = sizeY_;
    channels = channels_;
    interval = interval_;
}

uint32_t CGeneratedTexture::SideLimit() const
{
    GLint limit = 0;
    glGetIntegerv(target == GL_TEXTURE_2D ? GL_MAX_TEXTURE_SIZE : GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &limit);
    // A query giving zero or less falls back to 1024.
    return limit > 0 ? static_cast<uint32_t>(limit) : 1024;
}

bool CGeneratedTexture::Init()
{
    if (channels == 4)
        format = GL_RGBA;
    else
    {
        // Any count but 4, including 0, becomes 3, so format and byte count agree.
        channels = 3;
        format = GL_RGB;
    }

    const uint32_t limit = SideLimit();
    if (sizeX == 0 || sizeY == 0 || sizeX > limit || sizeY > limit)
        throw "Generated texture \"" + name + "\": size " + ScriptValue(sizeX) + " x " + ScriptValue(sizeY) +
            " is outside 1.." + std::to_string(limit);

    const std::size_t bytes = std::size_t(sizeX) * sizeY * channels;
    // The generator is deleted first because it was given the old buffer.
    delete generator;
    generator = nullptr;
    delete[] buffer;
    buffer = new uint8_t[bytes];
    std::memset(buffer, 0, bytes);

    if (!textureId)
        glGenTextures(1, &textureId);
    glBindTexture(target, textureId);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);
    {
        // Rows of sizeX * channels bytes need not be multiples of 4: 5 RGB pixels make 15-byte
        // rows, which the default alignment would read as 16.
        CTightPixelRows tight;
        glTexImage2D(target, 0, format, GLsizei(sizeX), GLsizei(sizeY), 0, format, GL_UNSIGNED_BYTE, buffer);
    }

    generator = CreateTextureGenerator(type, buffer, sizeX, sizeY, channels);
    return true;
}

void CGeneratedTexture::Bind(int32_t time)
{
    // Example: with a period of 1000, time 1999 gives phase 999 and time 2003 gives phase 3. Since
    // 3 < 999, a new interval has begun and the picture is recomputed.
    phase = static_cast<uint32_t>(time) % IntervalPeriod(interval.Evaluate(time));
    glEnable(target);
    glBindTexture(target, textureId);
    // Without a generator (no type) the picture stays black.
    if (previousPhase > phase && generator && buffer)
    {
        generator->Generate(time);
        CTightPixelRows tight;
        glTexImage2D(target, 0, format, GLsizei(sizeX), GLsizei(sizeY), 0, format, GL_UNSIGNED_BYTE, buffer);
    }
    if (target != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(float(sizeX), float(sizeY), 1);
        glMatrixMode(GL_MODELVIEW);
    }
    previousPhase = phase;
}

void CGeneratedTexture::Unbind()
{
    glDisable(target);
    if (target != GL_TEXTURE_2D)
    {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(1, 1, 1);
        glMatrixMode(GL_MODELVIEW);
    }
}
