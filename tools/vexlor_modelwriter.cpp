// Writes a textured cube model for productions and tests:
//   vexlor_modelwriter <output> [--texture NAME] [--keys N] [--step DEGREES]
//                      [--size HALF] [--camera NAME] [--fov DEGREES]
// --texture "" writes a material without texture layers.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/ModelWriter.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vexlor_modelwriter <output> [--texture NAME] [--keys N] [--step DEGREES] "
                         "[--size HALF] [--camera NAME] [--fov DEGREES]\n");
    // Exit code 2 marks bad arguments and 1 a failed write.
    return 2;
}

bool ParseFloat(const char* text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text, &end);
    // Accepts only when the whole argument is a number, so "12x" and "" fail.
    return end != text && *end == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string output = argv[1];
    CCubeModelOptions options;
    // Options come in key-value pairs; a key without a value, an unknown key or a bad or
    // out-of-range value all end in Usage. A repeated key keeps its last value.
    for (int i = 2; i < argc; i += 2)
    {
        if (i + 1 >= argc)
            return Usage();
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        // --keys is parsed as a float and truncated, so "2.9" gives 2 keys, within 0..100000.
        float number = 0;
        if (key == "--texture")
            options.textureName = value;
        else if (key == "--camera")
            options.cameraName = value;
        else if (key == "--keys" && ParseFloat(value, number) && number >= 0 && number <= 100000)
            options.rotationKeys = uint32_t(number);
        else if (key == "--step" && ParseFloat(value, number))
            options.degreesPerKey = number;
        else if (key == "--size" && ParseFloat(value, number) && number > 0)
            options.halfSize = number;
        else if (key == "--fov" && ParseFloat(value, number) && number > 0 && number < 180)
            options.cameraFov = number;
        else
            return Usage();
    }
    std::string error;
    if (!MakeCubeModel(options).WriteFile(output, &error))
    {
        std::fprintf(stderr, "vexlor_modelwriter: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
