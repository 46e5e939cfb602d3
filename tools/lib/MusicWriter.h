#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small music files for tests and productions: a ProTracker module playing a
// synthesized tone, and 16-bit PCM WAV files.

struct SModuleOptions
{
    int patterns = 1;     // 1..64; each lasts 64 rows of 120 ms (speed 6, tempo 125)
    int rowsPerNote = 8;  // a new note on channel 1 every so many rows (1..64)
    int volume = 64;      // sample volume 0..64
};

// A 4-channel "M.K." module with one looped 32-byte sample; notes cycle
// through C, E, G and the upper C.
std::vector<uint8_t> MakeModule(const SModuleOptions& options = {});

// A RIFF WAV of 16-bit PCM from interleaved samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int rate);

// A sine of `frequency` Hz, the same on every channel.
std::vector<int16_t> SineWave(double frequency, double seconds, int rate, int channels,
                              double amplitude = 0.5);

// Stereo frames that name their own index: left = index & 0x7FFF, right = index >> 15,
// so any mixed frame tells where in the file it came from.
std::vector<int16_t> PositionRamp(int64_t frames);
int64_t PositionOfFrame(int16_t left, int16_t right);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
