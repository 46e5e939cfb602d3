#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Gl.h"
#include "runtime/EffectTimeline.h"
#include "runtime/Settings.h"
#include "runtime/SwapInterval.h"

class CEffect;
class CTextureEntry;
class CModel;
class CAlphabet;
class CTextureBuffer;
class CBitmapTexture;
class CGLWindow;
class CTimer;
class CSound;
class CScriptParser;
class CDataSource;
class CLoadingScreen;
class CInfotext;
class CLog;
class System_Setviewport;
class System_ClearFramebuffer;

// The demo driver and the hub of shared state. Effects, the loading screen
// and the overlay read its public fields; it owns every object they name.
class CDemo
{
public:
    CDemo();
    ~CDemo();
    CDemo(const CDemo&) = delete;
    CDemo& operator=(const CDemo&) = delete;

    bool Init();
    bool CheckExtensions();
    bool Preload();
    bool Play();
    void ProcessMessagesAndKeys();
    void RenderFrame();
    void BeginFrame();
    void EndFrame();
    void Abort(const std::string& message);
    bool Destroy();

    // The key half of ProcessMessagesAndKeys, for a pass without a message.
    void ProcessKeys();
    // Moves clock and music to ms; the frame-rate measure starts again there.
    void Seek(int32_t ms);
    // The loop restart at StartTime, music and frame-rate measure included.
    void RestartLoop();
    // Writes a failure of a pass the first time it comes and counts it while
    // it comes again frame after frame, each distinct failure apart.
    void LogPlaybackError(const std::string& message);
    // After a drawn frame: each failure that frame did not have has stopped
    // repeating, and its count is written.
    void EndFrameFailures();
    // Writes the count of every failure still repeating (playback ends).
    void EndPlaybackErrorRepeats();
    void ToggleFullscreen();
    // The extension test over a given extension list and swap-control answer.
    bool CheckExtensions(const char* extensions, bool swapControl);
    // Derives the render and process sizes and the target (with its log lines).
    void SetScreenDimensions();
    // Loads the splash image and shows the loading screen at 0; false on an
    // exception, whose text (naming the image) goes to failure.
    bool ShowSplash(std::string* failure = nullptr);

    std::map<std::string, CEffect*> effects;
    std::map<std::string, CTextureEntry*> textures;
    std::map<std::string, CModel*> models;
    std::map<std::string, CAlphabet*> alphabets;
    std::vector<CEffect*> activeEffects;
    // `effects` indexed by span for the active-effect selection.
    CEffectTimeline timeline;
    std::vector<CTextureBuffer*> textureBuffers;
    std::map<std::string, CBitmapTexture*> modelTextures;
    CGLWindow* window = nullptr;
    CTimer* timer = nullptr;
    CSound* sound = nullptr;
    CScriptParser* scriptParser = nullptr;
    CDataSource* dataSource = nullptr;
    CLoadingScreen* loadingScreen = nullptr;
    CInfotext* infotext = nullptr;
    CLog* log = nullptr;
    CSettings settings;
    CSwapInterval swapInterval;
    int32_t currentTime = 0;
    int32_t fps = 0;
    bool paused = false;
    bool scissorActive = false;
    bool finished = false;
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t processWidth = 0;
    uint32_t processHeight = 0;
    GLenum textureTarget = GL_TEXTURE_2D;
    System_Setviewport* renderViewport = nullptr;
    System_Setviewport* processViewport = nullptr;
    System_ClearFramebuffer* framebufferManager = nullptr;
    CTextureBuffer* renderTexture = nullptr;

    // The music file's bytes (malloc); the music plays from them until teardown.
    void* musicBuffer = nullptr;
    // Frames since the last frame-rate line, and the time of that line.
    int32_t frameCounter = 0;
    int32_t timeMark = 0;
    // A failure written to the log that has not stopped repeating: when it was
    // written, how often and when last it came again, and whether the frame
    // being drawn had it. `order` keeps the counts in the order written.
    struct SRepeatingFailure
    {
        int32_t firstTime = 0;
        int32_t lastTime = 0;
        int32_t repeats = 0;
        uint64_t order = 0;
        bool inFrame = true;
    };
    std::map<std::string, SRepeatingFailure> repeatingFailures;
    uint64_t failuresWritten = 0;
    // Set by Abort: the run ends with a failure status.
    bool aborted = false;

private:
    using FailureEntry = std::map<std::string, SRepeatingFailure>::iterator;
    // Writes the counts of the given failures in the order they were first
    // written, and forgets them.
    void WriteFailureCounts(std::vector<FailureEntry>& ended);
};

// The largest number of extra texture buffers start-up accepts.
constexpr uint32_t kMaxTextureBuffers = 256;

// One side of the process area with GL_TEXTURE_2D: 256, 512 or 1024.
uint32_t ProcessSide(uint32_t windowSide);

// True when a's layer is below b's.
bool CompareEffectLayers(const CEffect* a, const CEffect* b);

// The effects whose span holds time, visited in name order and then sorted
// by layer, equal layers keeping name order.
void SelectActiveEffects(const std::map<std::string, CEffect*>& effects, int32_t time, std::vector<CEffect*>& active);

// The failure text of an effect: its name in quotes, and " -> " with the
// message it carried when it carried one.
std::string EffectFailureText(const std::string& name, const std::string* message);

// A substring test over an extension list; a null list is an empty one.
bool HasExtension(const char* extensions, const char* name);
