#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "resources/Alphabet.h"
#include "resources/Model.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"
#include "support/Process.h"

// Scriptable stand-ins for the parts of the platform the driver talks to.
namespace demo_test
{

// Ticks are milliseconds; time moves only when the test says so.
class ManualClock : public platform::Clock
{
public:
    int64_t Counter() override { return now; }
    int64_t Frequency() override { return 1000; }
    int64_t now = 0;
};

// An audio device that takes the mix and plays nothing.
class NullOutput : public platform::AudioOutput
{
public:
    bool Open(Fill) override { return true; }
    void Close() override {}
    void Lock() override {}
    void Unlock() override {}
};

struct Box
{
    std::string caption;
    std::string text;
    platform::BoxIcon icon;
};

class RecordingBoxes : public platform::MessageBoxes
{
public:
    void ShowOk(const std::string& caption, const std::string& text, platform::BoxIcon icon) override
    {
        shown.push_back({caption, text, icon});
    }
    bool AskYesNo(const std::string& caption, const std::string& text, platform::BoxIcon icon) override
    {
        shown.push_back({caption, text, icon});
        return answer;
    }
    std::vector<Box> shown;
    bool answer = false;
};

// A 16-bit stereo WAV of silence, long enough to seek in.
inline std::vector<char> SilentWav(int seconds)
{
    const uint32_t rate = 44100, frames = rate * static_cast<uint32_t>(seconds);
    const uint32_t dataSize = frames * 4;
    std::vector<char> wav(44 + dataSize, 0);
    auto put32 = [&](std::size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
    auto put16 = [&](std::size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + dataSize);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, rate);
    put32(28, rate * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    put32(40, dataSize);
    return wav;
}

// Runs a test inside its own scratch directory (the log is written to the
// working directory).
class ScratchDir
{
public:
    ScratchDir()
    {
        char here[4096];
        previous = getcwd(here, sizeof here) ? here : ".";
        if (chdir(dir.root.c_str()) != 0)
            dir.root.clear();
    }
    ~ScratchDir()
    {
        if (chdir(previous.c_str()) != 0)
            previous.clear();
    }
    vexlor_test::TempDir dir;
    std::string previous;
};

// An effect that records what the driver does with it.
class ProbeEffect : public CEffect
{
public:
    ProbeEffect(CDemo* demo, const std::string& name_, int32_t begin_, int32_t end_, int32_t layer_,
                std::vector<std::string>* journal_ = nullptr)
        : CEffect(demo), journal(journal_)
    {
        name = name_;
        begin = begin_;
        end = end_;
        layer = layer_;
    }
    ~ProbeEffect() override
    {
        if (journal)
            journal->push_back("deleted " + name);
    }
    bool Init() override { return true; }
    void Render(int32_t time) override
    {
        if (journal)
            journal->push_back("render " + name + " " + std::to_string(time));
        if (failWith)
            throw std::string(failWith);
        if (failSilently)
            throw 42;
    }
    bool Parse(CTokenizer&) override { return true; }

    std::vector<std::string>* journal;
    const char* failWith = nullptr;
    bool failSilently = false;
};

// Deletes the textures, models, alphabets and effects the driver's maps own,
// in the order teardown frees them, and empties the maps.
inline void FreeScriptObjects(CDemo& demo)
{
    auto release = [](auto& owned) {
        for (auto& [name, object] : owned)
            delete object;
        owned.clear();
    };
    release(demo.textures);
    release(demo.models);
    release(demo.alphabets);
    release(demo.effects);
}

// Splits a log into its lines (LF ends).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size())
    {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        lines.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return lines;
}

} // namespace demo_test

#include "effects/screen/System_Setviewport.h"
#include "resources/TextureBuffer.h"
#include "runtime/GLWindow.h"
#include "runtime/Log.h"

namespace demo_test
{

// Opens the driver's window as start-up does (the GL context comes with it)
// and builds what a frame needs: sizes, target, viewports, render texture.
inline bool PrepareFrames(CDemo& demo, uint32_t width, uint32_t height, bool powerOfTwo)
{
    demo.settings.defaultWindowSizeX = width;
    demo.settings.defaultWindowSizeY = height;
    demo.settings.forcePowerOfTwoTextures = powerOfTwo;
    if (!demo.log)
        demo.log = new CLog(false, "");
    if (!demo.window->Create(static_cast<int>(width), static_cast<int>(height), false, 32, "vexlor test"))
        return false;
    if (!demo.CheckExtensions())
        return false;
    demo.SetScreenDimensions();
    demo.processViewport = new System_Setviewport(&demo, demo.processWidth, demo.processHeight);
    demo.renderViewport = new System_Setviewport(&demo, demo.renderWidth, demo.renderHeight);
    demo.renderTexture = new CTextureBuffer(static_cast<int32_t>(demo.processWidth),
                                            static_cast<int32_t>(demo.processHeight), demo.textureTarget);
    return true;
}

struct Rgb
{
    int r, g, b;
};

// One pixel of the given buffer, window coordinates from the lower left.
inline Rgb ReadPixel(GLenum buffer, int x, int y)
{
    unsigned char p[4] = {};
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Show(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Fills rectangles of the process area with flat colours, in process pixels.
class PaintEffect : public CEffect
{
public:
    struct Patch
    {
        float x0, y0, x1, y1; // fractions of the process area
        float r, g, b;
    };
    PaintEffect(CDemo* demo, const std::string& name_, std::vector<Patch> patches_)
        : CEffect(demo), patches(std::move(patches_))
    {
        name = name_;
        begin = 0;
        end = 1000000;
        layer = 0;
    }
    bool Init() override { return true; }
    void Render(int32_t) override
    {
        BeginOrtho(processWidth, processHeight);
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_QUADS);
        for (const Patch& p : patches)
        {
            glColor3f(p.r, p.g, p.b);
            glVertex2f(p.x0 * processWidth, p.y0 * processHeight);
            glVertex2f(p.x1 * processWidth, p.y0 * processHeight);
            glVertex2f(p.x1 * processWidth, p.y1 * processHeight);
            glVertex2f(p.x0 * processWidth, p.y1 * processHeight);
        }
        glEnd();
        glEnable(GL_DEPTH_TEST);
        EndOrtho();
    }
    bool Parse(CTokenizer&) override { return true; }
    std::vector<Patch> patches;
};

} // namespace demo_test
