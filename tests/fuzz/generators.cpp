// The texture generators at script-given sizes and channel counts: each
// type over a buffer of exactly sizeX x sizeY x channels bytes (which ASan
// guards on both sides), generated a few steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/TextureGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int32_t type = input.ConsumeIntegralInRange<int32_t>(-1, 6);
    // Sides up to 4096 and 65536 pixels keep one run quick; the texture's
    // own check bounds them by the GL limit before a generator sees them.
    const uint32_t sizeX = input.ConsumeIntegralInRange<uint32_t>(1, 4096);
    const uint32_t sizeY = input.ConsumeIntegralInRange<uint32_t>(1, 4096);
    if (uint64_t(sizeX) * sizeY > (1u << 16))
        return 0;
    // A generated texture has 4 channels when the script says 4, else 3.
    const uint32_t channels = input.ConsumeIntegral<uint32_t>() == 4 ? 4 : 3;
    const int steps = input.ConsumeIntegralInRange<int>(1, 3);
    std::vector<uint8_t> buffer(std::size_t(sizeX) * sizeY * channels);
    std::unique_ptr<CTextureGenerator> generator(
        CreateTextureGenerator(type, buffer.data(), sizeX, sizeY, channels));
    if (!generator)
        return 0;
    generator->Start();
    for (int i = 0; i < steps; ++i)
        generator->Generate(input.ConsumeIntegral<int32_t>());
    generator->Stop();
    return 0;
}
