/*
 * Builds the bytes of a 4-channel ProTracker module and of 16-bit PCM WAV files, plus the sample
 * sets fed to the WAV writer. MakeModule lays out a 1084-byte header, the pattern data and one
 * sample, while MakeWav wraps interleaved samples in a 44-byte RIFF header. SineWave and
 * PositionRamp produce those samples, and PositionOfFrame reverses the ramp's encoding. WriteBytes
 * stores any of the results. The module uses big-endian 16-bit fields and the WAV little-endian
 * ones, hence the two put helpers.
 */
#include "lib/MusicWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace
{

void PutBigEndian16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// Zero-padded to exactly width bytes, with longer text cut, so a 20-character title fills its
// field without a terminator.
void PutText(std::vector<uint8_t>& out, const char* text, std::size_t width)
{
    const std::size_t length = std::min(std::strlen(text), width);
    out.insert(out.end(), text, text + length);
    out.insert(out.end(), width - length, 0);
}

// One sine cycle of 32 signed bytes; the header counts lengths in 16-bit words, hence the halving
// to 16.
constexpr int kSampleBytes = 32;

} // namespace

std::vector<uint8_t> MakeModule(const SModuleOptions& options)
{
    // Out-of-range options are clamped, not rejected: 0 patterns becomes 1 and 100 becomes 64.
    const int patterns = std::clamp(options.patterns, 1, 64);
    const int rowsPerNote = std::clamp(options.rowsPerNote, 1, 64);
    const int volume = std::clamp(options.volume, 0, 64);

    std::vector<uint8_t> out;
    PutText(out, "vexlor tone", 20);
    // Each of the 31 sample headers takes 30 bytes; only the first slot, sample 1, holds the tone,
    // looped over its whole length.
    for (int sample = 0; sample < 31; ++sample)
    {
        if (sample == 0)
        {
            PutText(out, "tone", 22);
            PutBigEndian16(out, kSampleBytes / 2);
            out.push_back(0);  // finetune
            out.push_back(static_cast<uint8_t>(volume));
            PutBigEndian16(out, 0);                 // loop start (words)
            PutBigEndian16(out, kSampleBytes / 2);  // loop length (words)
        }
        else
        {
            PutText(out, "", 22);
            PutBigEndian16(out, 0);
            out.push_back(0);
            out.push_back(0);
            PutBigEndian16(out, 0);
            PutBigEndian16(out, 1);
        }
    }
    // Song length, then 127, then the 128-entry order table that plays patterns 0..patterns-1 once
    // each, with unused entries 0.
    out.push_back(static_cast<uint8_t>(patterns));
    out.push_back(127);
    for (int order = 0; order < 128; ++order)
        out.push_back(static_cast<uint8_t>(order < patterns ? order : 0));
    PutText(out, "M.K.", 4);

    static const unsigned periods[] = {428, 340, 285, 214};
    // Not reset for each pattern, so the four-period cycle runs on across patterns: with
    // rowsPerNote 3 a pattern holds 22 notes, and the next one starts on the third period.
    int note = 0;
    // Each pattern takes 64 rows × 4 channels × 4 bytes = 1024 bytes; only channel 0 carries
    // notes.
    for (int pattern = 0; pattern < patterns; ++pattern)
    {
        for (int row = 0; row < 64; ++row)
        {
            for (int channel = 0; channel < 4; ++channel)
            {
                if (channel == 0 && row % rowsPerNote == 0)
                {
                    const unsigned period = periods[note++ % 4];
                    const unsigned sample = 1;
                    // The sample number's high nibble shares the first byte with the top of the
                    // 12-bit period, and its low nibble goes in the top of the third byte. Period
                    // 428 with sample 1 gives 01 AC 10 00; the effect byte stays 0.
                    out.push_back(static_cast<uint8_t>((sample & 0xF0) | (period >> 8)));
                    out.push_back(static_cast<uint8_t>(period & 0xFF));
                    out.push_back(static_cast<uint8_t>((sample & 0x0F) << 4));
                    out.push_back(0);
                }
                else
                {
                    out.insert(out.end(), 4, 0);
                }
            }
        }
    }
    // The sample data follows the patterns; each value is rounded into -100..100 and stored as its
    // two's-complement byte.
    for (int i = 0; i < kSampleBytes; ++i)
    {
        const double value = std::sin(2.0 * M_PI * i / kSampleBytes) * 100.0;
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(std::lround(value))));
    }
    return out;
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int rate)
{
    // Two bytes per sample, with the channels interleaved.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutText(out, "RIFF", 4);
    // The RIFF size counts everything after this field: 36 more header bytes plus the data.
    PutLittleEndian(out, 36 + dataBytes, 4);
    PutText(out, "WAVE", 4);
    PutText(out, "fmt ", 4);
    // A 16-byte fmt chunk for plain PCM; 44100 Hz stereo gives a byte rate of 176400 and a block
    // align of 4.
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, static_cast<uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<uint32_t>(rate), 4);
    PutLittleEndian(out, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLittleEndian(out, static_cast<uint32_t>(channels * 2), 2);
    PutLittleEndian(out, 16, 2);
    PutText(out, "data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (const int16_t sample : samples)
        PutLittleEndian(out, static_cast<uint16_t>(sample), 2);
    return out;
}

std::vector<int16_t> SineWave(double frequency, double seconds, int rate, int channels, double amplitude)
{
    // A negative duration gives no frames, and a fractional last frame is dropped.
    const auto frames = static_cast<std::size_t>(std::max(0.0, seconds * rate));
    std::vector<int16_t> out;
    out.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double value = std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        // Clamped to ±1 and then scaled to ±32767: an amplitude of 0.5 peaks at 16384.
        const auto sample = static_cast<int16_t>(std::lround(std::clamp(value * amplitude, -1.0, 1.0) * 32767.0));
        out.insert(out.end(), static_cast<std::size_t>(channels), sample);
    }
    return out;
}

std::vector<int16_t> PositionRamp(int64_t frames)
{
    std::vector<int16_t> out;
    out.reserve(static_cast<std::size_t>(std::max<int64_t>(frames, 0)) * 2);
    for (int64_t i = 0; i < frames; ++i)
    {
        // Frame 40000 stores left 7232 and right 1.
        out.push_back(static_cast<int16_t>(i & 0x7FFF));
        out.push_back(static_cast<int16_t>(i >> 15));
    }
    return out;
}

int64_t PositionOfFrame(int16_t left, int16_t right)
{
    // For left 7232 and right 1: (1 << 15) | 7232 = 40000.
    return (static_cast<int64_t>(right) << 15) | (left & 0x7FFF);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or written; after a failed open the stream is
    // already failed, so nothing is written.
    return static_cast<bool>(file.flush());
}
