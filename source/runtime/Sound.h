#pragma once

#include <memory>
#include <string>

namespace platform
{
class Audio;
class AudioChannel;
}

// The production's one music file: a tracker module or a sampled stream,
// chosen by the file's extension, played from the buffer the data source read.
class CSound
{
public:
    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // 1 for it/xm/mod/mo3, 2 for mp3/wav/ogg (any letter case), 0 otherwise.
    static int KindFromExtension(const std::string& extension);
    // The buffer stays owned by the caller, who keeps it while the music plays.
    bool Load(const void* data, const std::string& extension, int size);
    void Play();
    void Pause();
    void Resume();
    // volume += delta, kept within 0..100.
    void ChangeVolume(int delta);
    // Moves modules and streams alike, so music and picture stay in step.
    void SetPosition(int ms);
    // Milliseconds; 1 without a channel.
    int GetPosition();

    platform::AudioChannel* music = nullptr;
    platform::AudioChannel* stream = nullptr;
    int kind = 0;
    int volume = 100;

private:
    platform::AudioChannel* Channel() const;

    std::unique_ptr<platform::Audio> audio;
};
