#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "math/Buffer2D.h"

// Computes pictures into a texture's pixel buffer (sizeX x sizeY pixels of
// channels bytes, bottom row first). Each Generate advances the generator's
// own state by one step; the time is not used. Whatever a generator computes,
// it writes exactly sizeX * sizeY * channels bytes: grey pictures get opaque
// alpha in a fourth byte, RGBA pictures lose alpha in a 3-byte buffer.
class CTextureGenerator
{
public:
    CTextureGenerator(uint8_t* buffer, uint32_t sizeX, uint32_t sizeY, uint32_t channels);
    virtual ~CTextureGenerator() = default;
    CTextureGenerator(const CTextureGenerator&) = delete;
    CTextureGenerator& operator=(const CTextureGenerator&) = delete;

    virtual bool Generate(int32_t time) = 0;
    virtual bool Start();
    virtual bool Stop();

    uint8_t* buffer;
    uint32_t sizeX;
    uint32_t sizeY;
    uint32_t channels;

protected:
    std::size_t PixelCount() const { return std::size_t(sizeX) * sizeY; }
    void WritePixel(std::size_t k, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void WriteGrey(std::size_t k, uint8_t v) { WritePixel(k, v, v, v); }
};

class CWhiteNoiseGenerator : public CTextureGenerator
{
public:
    using CTextureGenerator::CTextureGenerator;
    bool Generate(int32_t time) override;
};

class CMandelbrotGenerator : public CTextureGenerator
{
public:
    CMandelbrotGenerator(uint8_t* buffer, uint32_t sizeX, uint32_t sizeY, uint32_t channels);
    bool Generate(int32_t time) override;

    float x0 = -0.5f;
    float y0 = -1.0f;
    float x1 = 0.0f;
    float y1 = -0.5f;
};

class CCausticsGenerator : public CTextureGenerator
{
public:
    using CTextureGenerator::CTextureGenerator;
    bool Generate(int32_t time) override;
};

// The Caustics algorithm under another name; no texture type selects it.
class CNoiseGenerator : public CCausticsGenerator
{
public:
    using CCausticsGenerator::CCausticsGenerator;
};

class CPerlinNoiseGenerator : public CTextureGenerator
{
public:
    using CTextureGenerator::CTextureGenerator;
    bool Generate(int32_t time) override;

    static float Hash(int32_t n);
    static float Interpolate(float a, float b, float t);
    float Noise(uint32_t x, uint32_t y) const;

    uint32_t octaves = 6;
};

// Reseeds the program's generator with 19 when constructed.
class CCloudsGenerator : public CTextureGenerator
{
public:
    static constexpr uint32_t kSide = 256;

    CCloudsGenerator(uint8_t* buffer, uint32_t sizeX, uint32_t sizeY, uint32_t channels);
    ~CCloudsGenerator() override;
    bool Generate(int32_t time) override;

    static void Smooth(CBuffer2D& map);
    // `passes[i]` passes of Smooth over each of `count` maps of one size,
    // with the same cells as calling Smooth that many times on each.
    // `vectorLanes` 8 keeps to the narrowest vectors; 0 takes the widest
    // the processor runs.
    static void SmoothMany(CBuffer2D* const* maps, const uint32_t* passes, std::size_t count,
                           uint32_t vectorLanes = 0);
    static void Normalise(CBuffer2D& map);
    static void Cover(CBuffer2D& map);

    // Once Generate has run, the next picture is being computed from these
    // between calls.
    std::vector<CBuffer2D> sources; // M0..M3, 32 x 32
    CBuffer2D sum;                  // S, 256 x 256: the smoothed maps summed
    std::vector<uint8_t> field;     // the 256 x 256 picture S makes

private:
    std::vector<uint16_t> spread;   // each map's row for each source row
    void Compute();
    void Picture();
    void WritePicture();
    template <uint32_t kChannels>
    void WriteField();
    void Work();

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false; // the worker is to compute the next picture
    bool ready = false;  // it has
    bool quit = false;
};

class CFireGenerator : public CTextureGenerator
{
public:
    CFireGenerator(uint8_t* buffer, uint32_t sizeX, uint32_t sizeY, uint32_t channels);
    bool Generate(int32_t time) override;

    // Entry 0 is the hottest colour; R, G, B, A.
    static const std::array<std::array<uint8_t, 4>, 255>& ColourTable();

    std::vector<int16_t> current;
    std::vector<int16_t> next;
};

// The generator of a texture type (0 WhiteNoise, 1 Mandelbrot, 2 Caustics,
// 3 PerlinNoise, 4 Clouds, 5 Fire) over the buffer; null for any other type.
CTextureGenerator* CreateTextureGenerator(int32_t type, uint8_t* buffer, uint32_t sizeX, uint32_t sizeY,
                                          uint32_t channels);
