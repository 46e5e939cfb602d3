// Writes small music files: a tracker module or a WAV.
//   vexlor_musicwriter mod <out.mod> [patterns] [rowsPerNote]
//   vexlor_musicwriter sine <out.wav> <frequency> <seconds> [rate] [channels]
//   vexlor_musicwriter ramp <out.wav> <seconds>   (44100 Hz stereo, frames name their index)

#include "lib/MusicWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: vexlor_musicwriter mod <out.mod> [patterns] [rowsPerNote]\n"
                 "       vexlor_musicwriter sine <out.wav> <frequency> <seconds> [rate] [channels]\n"
                 "       vexlor_musicwriter ramp <out.wav> <seconds>\n");
    return 2;
}

bool ParseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // Both ends of the range are inclusive.
    return end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const std::string path = argv[2];
    std::vector<uint8_t> bytes;
    // rate and channels keep 44100 and 2 when sine leaves them out.
    double a = 0.0, b = 0.0, rate = 44100.0, channels = 2.0;

    // Up to two optional arguments, both checked before either is applied; fractional values are
    // truncated, so 8.9 rows per note gives 8.
    if (command == "mod" && argc <= 5)
    {
        SModuleOptions options;
        if (argc > 3 && !ParseNumber(argv[3], 1, 64, a))
            return Usage();
        if (argc > 4 && !ParseNumber(argv[4], 1, 64, b))
            return Usage();
        if (argc > 3)
            options.patterns = static_cast<int>(a);
        if (argc > 4)
            options.rowsPerNote = static_cast<int>(b);
        bytes = MakeModule(options);
    }
    else if (command == "sine" && argc >= 5 && argc <= 7)
    {
        // Frequency 0..100000 Hz, duration 0..600 s, rate 1000..192000, channels 1..8; any bad
        // value rejects the whole command.
        if (!ParseNumber(argv[3], 0, 100000, a) || !ParseNumber(argv[4], 0, 600, b) ||
            (argc > 5 && !ParseNumber(argv[5], 1000, 192000, rate)) ||
            (argc > 6 && !ParseNumber(argv[6], 1, 8, channels)))
            return Usage();
        bytes = MakeWav(SineWave(a, b, static_cast<int>(rate), static_cast<int>(channels)),
                        static_cast<int>(channels), static_cast<int>(rate));
    }
    else if (command == "ramp" && argc == 4)
    {
        if (!ParseNumber(argv[3], 0, 600, a))
            return Usage();
        // Always 44100 Hz stereo: 600 s is 26460000 frames, and the highest right sample among
        // them is 807.
        bytes = MakeWav(PositionRamp(static_cast<int64_t>(a * 44100)), 2, 44100);
    }
    else
    {
        return Usage();
    }

    // Exit 1 on a failed write, as opposed to 2 for bad arguments.
    if (!WriteBytes(path, bytes))
    {
        std::fprintf(stderr, "vexlor_musicwriter: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
