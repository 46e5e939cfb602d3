/*
 * Implements the SDL output and the player that mixes its one channel. Audio takes the output
 * installed by SetAudioOutput, or makes its own SDL output. Init opens that output once, with a
 * fill callback that mixes the current channel on the device's thread. Every change to the channel
 * happens between Lock and Unlock, which hold that thread off. Without a device, Lock instead
 * moves the channel's position on by the clock time since the last lock. Positions are kept in
 * frames and turned into milliseconds only when they are read.
 */
#include "platform/Audio.h"

#include "platform/Clock.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// Frames per device callback asked of SDL; AudioChannel also sizes its scratch buffer from it.
constexpr int kDeviceFrames = 1024;

class SdlAudioOutput : public AudioOutput
{
public:
    ~SdlAudioOutput() override { Close(); }

    bool Open(Fill newFill) override
    {
        // Closing first lets a second Open release the earlier device and its subsystem reference,
        // so each successful Open is matched by one SDL_QuitSubSystem in Close.
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        fill = std::move(newFill);
        SDL_AudioSpec wanted{};
        wanted.freq = kAudioRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = kDeviceFrames;
        wanted.callback = &SdlAudioOutput::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the device wants.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        // On failure the subsystem reference taken above is given back and the callback dropped,
        // so nothing is left open.
        if (device == 0)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            fill = nullptr;
            return false;
        }
        // An SDL device opens paused; unpausing starts the callbacks into fill.
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void Close() override
    {
        // Nothing is open, so the destructor and repeated calls do nothing.
        if (device == 0)
            return;
        SDL_CloseAudioDevice(device);
        device = 0;
        fill = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Lock() override
    {
        if (device != 0)
            SDL_LockAudioDevice(device);
    }

    void Unlock() override
    {
        if (device != 0)
            SDL_UnlockAudioDevice(device);
    }

private:
    static void Callback(void* user, Uint8* stream, int bytes)
    {
        auto* self = static_cast<SdlAudioOutput*>(user);
        // Each frame is two 16-bit samples, four bytes, so 4096 bytes give 1024 frames.
        const int frames = bytes / static_cast<int>(2 * sizeof(int16_t));
        self->fill(reinterpret_cast<int16_t*>(stream), frames);
    }

    SDL_AudioDeviceID device = 0;
    Fill fill;
};

// Read only when an Audio is constructed, so installing an output later leaves existing players on
// their own output.
AudioOutput* g_output = nullptr;

int64_t FramesToMs(int64_t frames)
{
    // Truncates: 44100 frames give 1000 ms, 44 frames give 0.
    return frames * 1000 / kAudioRate;
}

} // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput()
{
    return std::make_unique<SdlAudioOutput>();
}

void SetAudioOutput(AudioOutput* output)
{
    g_output = output;
}

AudioChannel::AudioChannel(std::unique_ptr<AudioDecoder> decoder) : decoder(std::move(decoder))
{
    // Room for four device buffers of stereo floats: 8192 floats, which is 4096 frames per decoder
    // read.
    scratch.resize(2 * kDeviceFrames * 4);
}

void AudioChannel::Mix(int16_t* samples, int frames)
{
    int done = 0;
    if (playing)
    {
        const std::size_t chunk = scratch.size() / 2;
        while (done < frames)
        {
            const std::size_t want = std::min<std::size_t>(chunk, frames - done);
            const std::size_t got = decoder->Read(scratch.data(), want);
            for (std::size_t i = 0; i < 2 * got; ++i)
            {
                // Scaled by the 0..1 gain and rounded: a sample of 0.5 at full gain gives 16384,
                // and 1.0 gives 32768, which the clamp holds at 32767.
                const float value = std::rint(scratch[i] * gain * 32768.0f);
                // A float file may hold NaN, which no clamp turns into a number.
                samples[2 * done + i] =
                    std::isnan(value) ? int16_t{0} : static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
            }
            done += static_cast<int>(got);
            position += static_cast<int64_t>(got);
            // At the end the channel is silent but stays playing, so a seek
            // back within the music sounds again at once.
            if (got < want)
                break;
        }
    }
    // Zeroes whatever was not mixed, so a paused, ended or short channel leaves silence instead of
    // stale data.
    std::fill(samples + 2 * done, samples + 2 * frames, int16_t{0});
}

Audio::Audio()
{
    output = g_output;
    if (!output)
    {
        ownOutput = CreateSdlAudioOutput();
        output = ownOutput.get();
    }
}

Audio::~Audio()
{
    if (outputOpen)
        output->Close();
}

bool Audio::Init()
{
    // Only one attempt is made; after a failed open, playback stays silent and clock-driven for
    // this player's whole life.
    if (!triedOpen)
    {
        triedOpen = true;
        outputOpen = output->Open([this](int16_t* samples, int frames) { Fill(samples, frames); });
    }
    return outputOpen;
}

AudioChannel* Audio::LoadModule(const void* data, std::size_t size)
{
    return Replace(OpenModuleDecoder(data, size));
}

AudioChannel* Audio::LoadStream(const void* data, std::size_t size)
{
    return Replace(OpenStreamDecoder(data, size));
}

AudioChannel* Audio::Replace(std::unique_ptr<AudioDecoder> decoder)
{
    if (!decoder)
        return nullptr;
    // The new channel, not yet playing, is built outside the lock and swapped in under it. The old
    // channel leaves with `loaded` after Unlock, so its decoder is torn down outside the lock.
    auto loaded = std::make_unique<AudioChannel>(std::move(decoder));
    Lock();
    std::swap(channel, loaded);
    Unlock();
    return channel.get();
}

void Audio::Play(AudioChannel* target)
{
    // Only the current channel is acted on; a pointer from an earlier load no longer matches, so
    // the call is ignored.
    if (!target || target != channel.get())
        return;
    Lock();
    target->playing = true;
    Unlock();
}

void Audio::Pause(AudioChannel* target)
{
    if (!target || target != channel.get())
        return;
    Lock();
    target->playing = false;
    Unlock();
}

bool Audio::IsPlaying(AudioChannel* target)
{
    if (!target || target != channel.get())
        return false;
    Lock();
    const bool playing = target->playing;
    Unlock();
    return playing;
}

void Audio::SetVolume(AudioChannel* target, int volume)
{
    if (!target || target != channel.get())
        return;
    Lock();
    target->gain = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
    Unlock();
}

void Audio::SetPosition(AudioChannel* target, int64_t ms)
{
    if (!target || target != channel.get())
        return;
    const int64_t length = target->decoder->Length();
    // The limit is the length in milliseconds plus one, because FramesToMs truncates. With a
    // length of 441000 frames (10000 ms), a request of 20000 ms clamps to 10001 and becomes 441044
    // frames; std::min then brings it back to 441000.
    const int64_t frame = std::clamp<int64_t>(ms, 0, FramesToMs(length) + 1) * kAudioRate / 1000;
    Lock();
    // The decoder reports the frame it actually landed on, and that becomes the position.
    target->position = target->decoder->Seek(std::min(frame, length));
    Unlock();
}

int64_t Audio::GetPosition(AudioChannel* target)
{
    if (!target || target != channel.get())
        return 0;
    Lock();
    const int64_t position = target->position;
    Unlock();
    return FramesToMs(position);
}

void Audio::Lock()
{
    if (outputOpen)
    {
        output->Lock();
        return;
    }
    // No device: the channel moves on with the clock, as if a device took its frames.
    Clock& clock = CurrentClock();
    const int64_t now = clock.Counter();
    const int64_t frequency = clock.Frequency();
    // While nothing plays, the mark keeps up with the clock, so paused time is never counted
    // later.
    if (!channel || !channel->playing || frequency <= 0)
    {
        silentMark = now;
        return;
    }
    const int64_t elapsed = now - silentMark;
    // Whole seconds and the remainder are converted apart, so elapsed is never multiplied by 44100
    // directly. With a frequency of 1000000 and 1500000 ticks elapsed: 1·44100 +
    // 500000·44100/1000000 = 66150 frames.
    const int64_t frames = elapsed / frequency * kAudioRate + elapsed % frequency * kAudioRate / frequency;
    if (frames <= 0)
        return;
    // The mark moves only by the ticks spent on whole frames, so leftover ticks carry over. At
    // 1000000 Hz, 10 ticks give 0 frames and return above with the mark unchanged.
    silentMark += frames * frequency / kAudioRate;
    const int64_t length = channel->decoder->Length();
    // The position stops at the end of the music, like the mixer at the end of the decoder.
    channel->position = std::min(channel->position + frames, length);
}

void Audio::Unlock()
{
    if (outputOpen)
        output->Unlock();
}

void Audio::Fill(int16_t* samples, int frames)
{
    // Runs on the output's thread; Lock keeps it from seeing Replace's swap half done.
    if (channel)
        channel->Mix(samples, frames);
    else
        std::fill(samples, samples + 2 * frames, int16_t{0});
}

} // namespace platform
