#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform
{

// The mix rate; every decoder delivers interleaved stereo at this rate.
constexpr int kAudioRate = 44100;

// Decodes one music file from a memory buffer that the caller keeps alive.
// Positions are frames at kAudioRate.
class AudioDecoder
{
public:
    virtual ~AudioDecoder() = default;
    // Writes up to `frames` interleaved stereo frames (-1..1); 0 once finished.
    virtual std::size_t Read(float* samples, std::size_t frames) = 0;
    // Moves to `frame` (limited to the length); returns the frame it landed on.
    virtual int64_t Seek(int64_t frame) = 0;
    virtual int64_t Length() const = 0;
};

// Tracker modules (it, xm, mod, mo3, ...) through libopenmpt; null when refused.
std::unique_ptr<AudioDecoder> OpenModuleDecoder(const void* data, std::size_t size);
// Sampled streams (wav, ogg, mp3, ...) through libsndfile; null when refused.
std::unique_ptr<AudioDecoder> OpenStreamDecoder(const void* data, std::size_t size);

// Where the mix goes. After a successful Open the output calls `fill` from
// its own thread for interleaved signed 16-bit stereo frames at kAudioRate;
// Lock/Unlock keep those calls out while the player changes its state.
class AudioOutput
{
public:
    using Fill = std::function<void(int16_t* samples, int frames)>;
    virtual ~AudioOutput() = default;
    // False when no device can be opened.
    virtual bool Open(Fill fill) = 0;
    virtual void Close() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// The SDL audio device (never touches the system mixer).
std::unique_ptr<AudioOutput> CreateSdlAudioOutput();
// Installs an output (not owned) for players created afterwards; nullptr goes
// back to the SDL device.
void SetAudioOutput(AudioOutput* output);

// One loaded music: its decoder, playing state, gain and position.
class AudioChannel
{
public:
    explicit AudioChannel(std::unique_ptr<AudioDecoder> decoder);
    // Mixes `frames` frames into `samples`; silence when paused, ended or muted.
    void Mix(int16_t* samples, int frames);

    std::unique_ptr<AudioDecoder> decoder;
    // Set by Play, cleared by Pause; the end of the music does not clear it.
    bool playing = false;
    float gain = 1.0f;
    int64_t position = 0;
    std::vector<float> scratch;
};

// The player's audio system: one output and at most one channel. Without an
// output device the channel still loads and its position runs with the
// program's clock (platform/Clock.h), so the music "plays" silently.
class Audio
{
public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the output once; false when there is none (playback is then silent).
    bool Init();
    bool HasOutput() const { return outputOpen; }

    // Each load replaces the channel loaded before; null when the data is refused.
    AudioChannel* LoadModule(const void* data, std::size_t size);
    AudioChannel* LoadStream(const void* data, std::size_t size);

    // Starts, or continues where it was paused. A channel at the end of its
    // music stays silent until a seek moves it back.
    void Play(AudioChannel* channel);
    void Pause(AudioChannel* channel);
    bool IsPlaying(AudioChannel* channel);
    // 0..100 as a linear gain, limited to that range.
    void SetVolume(AudioChannel* channel, int volume);
    // Milliseconds from the start, limited to 0..length.
    void SetPosition(AudioChannel* channel, int64_t ms);
    int64_t GetPosition(AudioChannel* channel);

private:
    AudioChannel* Replace(std::unique_ptr<AudioDecoder> decoder);
    void Lock();
    void Unlock();
    void Fill(int16_t* samples, int frames);

    std::unique_ptr<AudioOutput> ownOutput;
    AudioOutput* output = nullptr;
    bool triedOpen = false;
    bool outputOpen = false;
    std::unique_ptr<AudioChannel> channel;
    int64_t silentMark = 0;
};

} // namespace platform
