/*
 * Loads and controls the single piece of music through a platform::Audio that the sound owns. Load
 * sets the kind from the extension, initialises the audio and resets the volume, then asks for a
 * module or a stream handle. Every later call goes to the handle that Channel picks by kind, so a
 * kind of 0 leaves them with no channel.
 */
#include "runtime/Sound.h"

#include "platform/Audio.h"

#include <algorithm>
#include <cctype>

namespace
{

// Whole-word match that ignores letter case: "MOD" matches "mod", but "mo" and "mod3" do not,
// because both strings must end together.
bool SameWord(const std::string& text, const char* word)
{
    std::size_t i = 0;
    for (; i < text.size() && word[i] != '\0'; ++i)
    {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    }
    return i == text.size() && word[i] == '\0';
}

} // namespace

CSound::CSound() : audio(std::make_unique<platform::Audio>())
{
}

CSound::~CSound() = default;

int CSound::KindFromExtension(const std::string& extension)
{
    for (const char* module : {"it", "xm", "mod", "mo3"})
    {
        if (SameWord(extension, module))
            return 1;
    }
    for (const char* stream : {"mp3", "wav", "ogg"})
    {
        if (SameWord(extension, stream))
            return 2;
    }
    return 0;
}

bool CSound::Load(const void* data, const std::string& extension, int size)
{
    kind = KindFromExtension(extension);
    // Without an output device the music still loads and plays silently.
    audio->Init();
    volume = 100;
    // The kind, the audio set-up and the volume reset have already happened when an empty or
    // missing buffer fails.
    if (size <= 0 || !data)
        return false;
    const auto bytes = static_cast<std::size_t>(size);
    if (kind == 1)
    {
        stream = nullptr;
        music = audio->LoadModule(data, bytes);
        return music != nullptr;
    }
    if (kind == 2)
    {
        music = nullptr;
        stream = audio->LoadStream(data, bytes);
        return stream != nullptr;
    }
    return false;
}

platform::AudioChannel* CSound::Channel() const
{
    if (kind == 1)
        return music;
    if (kind == 2)
        return stream;
    return nullptr;
}

void CSound::Play()
{
    audio->Play(Channel());
}

void CSound::Pause()
{
    audio->Pause(Channel());
}

void CSound::Resume()
{
    Play();
}

void CSound::ChangeVolume(int delta)
{
    // Summed in long long so that a delta near the int limits cannot overflow before clamping: 90
    // + 30 gives 100, and 10 - 30 gives 0.
    volume = static_cast<int>(std::clamp<long long>(static_cast<long long>(volume) + delta, 0, 100));
    audio->SetVolume(Channel(), volume);
}

void CSound::SetPosition(int ms)
{
    audio->SetPosition(Channel(), ms);
}

int CSound::GetPosition()
{
    platform::AudioChannel* channel = Channel();
    if (!channel)
        return 1;
    return static_cast<int>(audio->GetPosition(channel));
}
