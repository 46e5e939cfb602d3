// The music writer program makes files the player takes.

#include "runtime/Sound.h"

#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Open always fails, so each loaded file runs on the clock and never opens a real device.
class SilentOutput : public platform::AudioOutput
{
public:
    bool Open(Fill) override { return false; }
    void Close() override {}
    void Lock() override {}
    void Unlock() override {}
};

// Installs the output for the test's scope.
struct SOutputScope
{
    // Clears the output on leaving scope, including when an ASSERT returns early.
    explicit SOutputScope(platform::AudioOutput* output) { platform::SetAudioOutput(output); }
    ~SOutputScope() { platform::SetAudioOutput(nullptr); }
};

int RunWriter(const std::string& arguments)
{
    const std::string command =
        std::string(VEXLOR_TOOLS_DIR) + "/vexlor_musicwriter " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // The writer's exit code, or -1 when it did not exit normally, such as on a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Each file the writer makes must load through CSound with the extension it was written for.
TEST(SoundTool, WritesMusicThePlayerTakes)
{
    SilentOutput output;
    const SOutputScope scope(&output);
    const auto dir = std::filesystem::temp_directory_path() / ("vexlor-musicwriter-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    const struct
    {
        std::string arguments;
        const char* file;
        const char* extension;
        int lengthMs;
    } cases[] = {
        {"mod", "tone.mod", "mod", 7680},
        {"mod", "three.mod", "mod", 3 * 7680},
        {"sine", "sine.wav", "wav", 1500},
        {"sine", "mono.wav", "wav", 2000},
        {"ramp", "ramp.wav", "wav", 1000},
    };
    // extra[i] is appended after the path of cases[i], and the expected lengths depend on these
    // arguments.
    const std::string extra[] = {"", " 3 4", " 440 1.5", " 300 2 22050 1", " 1"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto path = dir / cases[i].file;
        ASSERT_EQ(RunWriter(cases[i].arguments + " " + path.string() + extra[i]), 0) << cases[i].file;
        const std::vector<char> data = ReadAll(path);
        CSound sound;
        ASSERT_TRUE(sound.Load(data.data(), cases[i].extension, static_cast<int>(data.size()))) << cases[i].file;
        // A seek past the end clamps to the music's length, so GetPosition reads the duration, for
        // example 7680 ms for the plain module.
        sound.SetPosition(1000000);
        EXPECT_EQ(sound.GetPosition(), cases[i].lengthMs) << cases[i].file;
    }

    // Exit code 2 for each argument list the writer rejects.
    EXPECT_EQ(RunWriter(""), 2);
    EXPECT_EQ(RunWriter("sine " + (dir / "x.wav").string() + " 440"), 2);
    EXPECT_EQ(RunWriter("mod " + (dir / "x.mod").string() + " 0"), 2);
    EXPECT_EQ(RunWriter("ramp " + (dir / "x.wav").string() + " ten"), 2);
    // Neither rejected call that named x.wav left a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));

    std::filesystem::remove_all(dir);
}

} // namespace
