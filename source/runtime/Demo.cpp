/*
 * Starts the player, runs its frame loop and tears it down. Init reads the settings through the
 * data source, shows the options dialog, opens the log and window, and checks extensions, which
 * picks the texture target that fixes the process size. It then shows the splash and creates the
 * timer, sound, viewports, overlay and texture buffers before preloading. Play repeats message
 * handling, the clock check, rendering and key handling until finished is set. Each frame,
 * BeginFrame resets GL state, the active effects draw in turn, and EndFrame shows the process area
 * in the render viewport; a failure is logged once and its repeats are counted.
 */
#include "runtime/Demo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "effects/screen/FullFrame.h"
#include "effects/screen/System_ClearFramebuffer.h"
#include "effects/screen/System_Setviewport.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "resources/Alphabet.h"
#include "resources/BitmapTexture.h"
#include "resources/Model.h"
#include "resources/TextureBuffer.h"
#include "resources/TextureEntry.h"
#include "runtime/Common.h"
#include "runtime/DataSource.h"
#include "runtime/Effect.h"
#include "runtime/Failure.h"
#include "runtime/GLWindow.h"
#include "runtime/Infotext.h"
#include "runtime/LoadingScreen.h"
#include "runtime/Log.h"
#include "runtime/OptionsDialog.h"
#include "runtime/Sound.h"
#include "runtime/Stream.h"
#include "runtime/Timer.h"
#include "script/ScriptParser.h"
#include "script/Tokenizer.h"

namespace
{

// Written to the log's first line with two decimals.
constexpr double kVersion = 2.0;
// How far music and picture may stand apart when playing resumes.
constexpr long long kMusicDriftMs = 20;
// The frame perspective; the aspect is the single-precision 1.333.
constexpr double kFrameAspect = static_cast<double>(1.333f);

// Replaces the projection matrix with a 45-degree vertical field of view, near plane 1 and far
// plane 1000; callers switch back to the modelview matrix afterwards.
void FramePerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, kFrameAspect, 1.0, 1000.0);
}

} // namespace

// Picks the process side for 2D textures from a window side: 300 gives 256, 800 gives 512, and
// 1280 gives 1024. The result is always a power of two, capped at 1024.
uint32_t ProcessSide(uint32_t windowSide)
{
    if (windowSide < 512)
        return 256;
    if (windowSide < 1024)
        return 512;
    return 1024;
}

// Orders effects by layer alone, so effects on the same layer compare equal.
bool CompareEffectLayers(const CEffect* a, const CEffect* b)
{
    return a->layer < b->layer;
}

// Builds a throwaway timeline on every call, unlike RenderFrame, which keeps its timeline between
// frames.
void SelectActiveEffects(const std::map<std::string, CEffect*>& effects, int32_t time, std::vector<CEffect*>& active)
{
    CEffectTimeline timeline;
    timeline.Build(effects);
    timeline.Select(time, active);
}

// A failing effect named "intro" whose message is "no texture" gives: Effect name: "intro" -> no
// texture. With no message, only the name part remains.
std::string EffectFailureText(const std::string& name, const std::string* message)
{
    std::string text = "Effect name: \"" + name + "\"";
    if (message)
        text += " -> " + *message;
    return text;
}

// A null extension list counts as having no extension.
bool HasExtension(const char* extensions, const char* name)
{
    return extensions && std::strstr(extensions, name) != nullptr;
}

CDemo::CDemo()
{
    window = new CGLWindow();
}

// Destroy nulls each pointer it frees, so it can run once explicitly and again from here without
// freeing anything twice.
CDemo::~CDemo()
{
    Destroy();
}

// The order matters. Settings must exist before the dialog, log and window use them. The window
// must exist before extensions are checked. The texture target must be known before sizes, the
// splash and the texture buffers are set up.
bool CDemo::Init()
{
    dataSource = new CDataSource(kArchiveName);
    scriptParser = new CScriptParser();

    // Settings come before the log exists, so a failure here is only a box.
    bool settingsRead = false;
    int size = 0;
    void* buffer = dataSource->ReadFile(&size, kSettingsPath);
    if (buffer)
    {
        try
        {
            CMemoryStream stream;
            stream.SetBuffer(buffer, size);
            settingsRead = scriptParser->ParseSettings(&stream, this);
        }
        catch (...)
        {
            settingsRead = false;
        }
        std::free(buffer);
    }
    // Abort runs before the log exists, so only the message box reports this failure.
    if (!settingsRead)
    {
        Abort("Aborting demo: Unable to read settings");
        return false;
    }

    if (settings.ShowOptionsDialog)
    {
        COptionsDialog dialog(&settings);
        // A cancelled dialog ends start-up without a message box.
        if (!dialog.DoModal())
            return false;
    }

    log = new CLog(settings.log, settings.LogFile);
    log->WriteLine("VexlorSys version: %.2f.", kVersion);
    log->WriteLine(std::string());

    log->Write("Creating window: ");
    if (!window->Create(static_cast<int>(settings.defaultWindowSizeX), static_cast<int>(settings.defaultWindowSizeY),
                        settings.fullscreen, static_cast<int>(settings.colorDepth), kCaptionPrefix + settings.Title))
    {
        log->WriteLine("Unable to create window.");
        Abort("Aborting demo: Unable to create window");
        return false;
    }
    log->WriteLine("Ok!");

    log->Write("Loading extensions: ");
    // CheckExtensions writes the rest of this log line, either the swap control message or the
    // missing multitexture line.
    if (!CheckExtensions())
    {
        Abort("Aborting demo: Unable to load needed extensions (see log file)");
        return false;
    }

    // Runs after CheckExtensions because forcePowerOfTwoTextures can override the target chosen
    // there, and the process size depends on that target.
    SetScreenDimensions();

    std::string splashFailure;
    if (!ShowSplash(&splashFailure))
    {
        log->WriteLine("Unable to load it.\n");
        WriteReason(*log, splashFailure);
        Abort("Aborting demo: Unable to load splash screen");
        return false;
    }

    log->WriteLine("Object construction and other inits.");
    paused = false;
    scissorActive = false;
    finished = false;
    try
    {
        timer = new CTimer();
        log->WriteLine("Object CTimer created.");
        sound = new CSound();
        log->WriteLine("Object CSound created.");
        // Both viewports get the sizes that SetScreenDimensions has just computed.
        processViewport = new System_Setviewport(this, processWidth, processHeight);
        log->WriteLine("Process viewport created.");
        renderViewport = new System_Setviewport(this, renderWidth, renderHeight);
        log->WriteLine("Render viewport created.");
        framebufferManager = new System_ClearFramebuffer(this, true, false, false, CColor(0, 0, 0, 1), 0, 1.0f);
        log->WriteLine("Framebuffer manager created.");
        infotext = (new CInfotext())->Init(this);
        log->WriteLine("CInfotext created.");
        renderTexture = new CTextureBuffer(static_cast<int32_t>(processWidth), static_cast<int32_t>(processHeight),
                                           textureTarget);
        log->WriteLine("Render texture buffer created.");
        log->WriteLine("Creating %d additional texture buffers.", static_cast<int>(settings.numTextureBuffers));
        // A count from the settings file (where -1 wraps) must not start
        // billions of textures.
        if (settings.numTextureBuffers > kMaxTextureBuffers)
            throw "numTextureBuffers " + ScriptValue(settings.numTextureBuffers) + " is above the limit " +
                std::to_string(kMaxTextureBuffers);
        for (uint32_t i = 0; i < settings.numTextureBuffers; ++i)
            textureBuffers.push_back(new CTextureBuffer(static_cast<int32_t>(processWidth),
                                                        static_cast<int32_t>(processHeight), textureTarget));
    }
    catch (...)
    {
        // Strings thrown here, such as the buffer-count message, reach the log through the failure
        // text.
        const std::string reason = CurrentFailureText();
        log->WriteLine("Error while creating object..");
        WriteReason(*log, reason);
        Abort("Aborting demo: Object construction error.");
        return false;
    }

    log->WriteLine("Preloading resources..");
    // Whatever Preload returns becomes the result of Init.
    return Preload();
}

// Fills failure only when a pointer is given. The data buffer is freed on both the success and the
// failure path.
bool CDemo::ShowSplash(std::string* failure)
{
    log->Write("Loading splash screen: ");
    void* buffer = nullptr;
    try
    {
        // The splash is not one of the script's textures: only the loading
        // screen refers to it.
        auto splash = std::make_unique<CTextureEntry>(CTextureEntry::kBitmap, textureTarget);
        splash->SetName("loading");
        splash->SetFile(settings.loadingTexture);
        int size = 0;
        buffer = dataSource->ReadFile(&size, settings.loadingTexture);
        CMemoryStream stream;
        stream.SetBuffer(buffer, size);
        // An image that does not decode leaves the bars over the clear colour.
        splash->bitmap->Load(&stream, nullptr);
        // Until this release, the unique_ptr deletes the entry if anything throws. From here on,
        // Destroy frees it through the loading screen's pointer.
        loadingScreen = new CLoadingScreen(this, splash.release());
        loadingScreen->Draw(0.0f);
        window->SwapBuffers();
    }
    catch (...)
    {
        if (failure)
        {
            const std::string reason = CurrentFailureText();
            *failure = "Splash image \"" + settings.loadingTexture + "\": " +
                (reason.empty() ? std::string("Unknown cause") : reason);
        }
        std::free(buffer);
        return false;
    }
    std::free(buffer);
    log->WriteLine("Ok!");
    return true;
}

bool CDemo::CheckExtensions()
{
    return CheckExtensions(platform::GlExtensions(), CSwapInterval::ExtensionPresent());
}

// Takes the extension list and the swap control flag as arguments so the checks do not depend on
// the live context. Multitexture is the only requirement whose absence fails start-up.
bool CDemo::CheckExtensions(const char* extensions, bool swapControl)
{
    // The window system's swap control stands for WGL_EXT_swap_control; the
    // log keeps the same words.
    if (swapControl)
    {
        swapInterval.SetAvailable(true);
        swapInterval.Init(swapInterval.control);
        swapInterval.SaveCurrent();
        swapInterval.SetVSync(true);
        log->WriteLine("VerticalSync enabled using WGL_EXT_swap_control extension");
    }
    else
    {
        swapInterval.SetAvailable(false);
        log->WriteLine("Unable to load WGL_EXT_swap_control extension");
    }

    if (!HasExtension(extensions, "GL_ARB_multitexture"))
    {
        log->WriteLine("Unable to load GL_ARB_multitexture extension");
        return false;
    }

    // Any one of the three vendor names for rectangle textures selects the rectangle target;
    // otherwise 2D is used.
    if (HasExtension(extensions, "GL_ARB_texture_rectangle") || HasExtension(extensions, "GL_EXT_texture_rectangle") ||
        HasExtension(extensions, "GL_NV_texture_rectangle"))
        textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    else
        textureTarget = GL_TEXTURE_2D;
    return true;
}

// With rectangle textures the process area equals the window. With 2D textures each side is
// rounded by ProcessSide, so an 800 x 600 window gives a 512 x 512 process area.
void CDemo::SetScreenDimensions()
{
    log->Write("Setting screen dimensions: ");
    renderWidth = settings.defaultWindowSizeX;
    renderHeight = settings.defaultWindowSizeY;
    if (settings.forcePowerOfTwoTextures)
    {
        log->WriteLine("Forcing Power Of Two Textures.");
        textureTarget = GL_TEXTURE_2D;
    }
    if (textureTarget != GL_TEXTURE_2D)
    {
        log->WriteLine("Using GL_*_TEXTURE_RECTANGLE targets.");
        log->WriteLine("Process and render window: %d x %d.", static_cast<int>(renderWidth),
                       static_cast<int>(renderHeight));
        processWidth = renderWidth;
        processHeight = renderHeight;
    }
    else
    {
        log->WriteLine("Using GL_TEXTURE_2D targets.");
        log->WriteLine("Render window: %d x %d.", static_cast<int>(renderWidth), static_cast<int>(renderHeight));
        processWidth = ProcessSide(renderWidth);
        processHeight = ProcessSide(renderHeight);
        log->WriteLine("Process window: %d\xD7%d.", static_cast<int>(processWidth), static_cast<int>(processHeight));
    }
}

// Clock, music and frame-rate counters all start from StartTime. With music off the sound still
// plays, at volume lowered by 100.
bool CDemo::Play()
{
    fps = 0;
    frameCounter = 0;
    timeMark = 0;
    timer->Start();
    timer->SetTime(static_cast<int>(settings.StartTime));
    sound->Play();
    sound->SetPosition(static_cast<int>(settings.StartTime));
    if (!settings.music)
        sound->ChangeVolume(-100);
    log->WriteLine("Playing demo...");

    // A frame that throws is logged and the loop goes on; only Escape, a quit message, a failed
    // window toggle or the end without looping stops it.
    while (!finished)
    {
        bool drawn = false;
        try
        {
            ProcessMessagesAndKeys();
            currentTime = timer->GetTime();
            bool restarted = false;
            // The comparison is unsigned: with EndTime 60000, a time of 60001 either restarts the
            // loop or finishes the run.
            if (static_cast<uint32_t>(currentTime) > settings.EndTime)
            {
                if (settings.loop)
                {
                    RestartLoop();
                    restarted = true;
                }
                else
                    finished = true;
            }
            // Nothing is drawn once a failed re-create has left no window.
            if (!paused && window->IsOpen())
            {
                drawn = true;
                RenderFrame();
                // The frame past the end belongs to no measure: the next one
                // starts afresh at StartTime.
                if (!restarted)
                {
                    // With timeMark 2000 and a current time of 3010, the frames counted since then
                    // become the fps, and the measure restarts at 3010.
                    if (static_cast<int64_t>(currentTime) - timeMark >= 1000)
                    {
                        fps = frameCounter;
                        log->WriteLine("   \xB7 time %6dms : %3d fps", currentTime, frameCounter);
                        timeMark = currentTime;
                        frameCounter = 0;
                    }
                    ++frameCounter;
                }
            }
        }
        catch (const std::string& message)
        {
            LogPlaybackError(message);
        }
        catch (...)
        {
            LogPlaybackError("Unknown cause");
        }
        // Frames that draw nothing, such as paused ones, neither end nor continue a run of
        // repeats.
        if (drawn)
            EndFrameFailures();
    }

    // Repeats still being counted when playback stops are written here.
    EndPlaybackErrorRepeats();
    log->WriteLine("Demo finished.");
    return true;
}

// Resets the clock, music and frame-rate measure to StartTime without changing the paused state.
void CDemo::RestartLoop()
{
    timer->Start();
    timer->SetTime(static_cast<int>(settings.StartTime));
    // The music may have ended before EndTime: the seek brings it back, and
    // it sounds unless the player paused it (with music off it plays muted).
    sound->SetPosition(static_cast<int>(settings.StartTime));
    if (!paused || !settings.music)
        sound->Play();
    frameCounter = 0;
    // The first frame-rate line after the restart covers one second from StartTime.
    timeMark = static_cast<int32_t>(settings.StartTime);
}

// Repeats are counted on an existing entry up to the largest int32 value. The frame, first and
// last times and write order are kept for the summary line.
void CDemo::LogPlaybackError(const std::string& message)
{
    // A failure that comes back frame after frame is written once; its
    // repeats are counted until a frame goes by without it or playback ends.
    const auto found = repeatingFailures.find(message);
    if (found != repeatingFailures.end())
    {
        SRepeatingFailure& failure = found->second;
        if (failure.repeats < std::numeric_limits<int32_t>::max())
            ++failure.repeats;
        failure.lastTime = currentTime;
        failure.inFrame = true;
        return;
    }
    log->WriteLine(" Error while playing demo (%dms): %s", currentTime, message.c_str());
    SRepeatingFailure failure;
    failure.firstTime = currentTime;
    failure.lastTime = currentTime;
    failure.order = failuresWritten++;
    repeatingFailures.emplace(message, failure);
}

// Sorts the ended failures by the order their first lines were written, then writes a summary for
// those that repeated and removes each entry. One repeat reads "1 time" and more read "times".
void CDemo::WriteFailureCounts(std::vector<FailureEntry>& ended)
{
    std::sort(ended.begin(), ended.end(),
              [](FailureEntry a, FailureEntry b) { return a->second.order < b->second.order; });
    for (FailureEntry failure : ended)
    {
        if (failure->second.repeats > 0)
            log->WriteLine(" Error while playing demo (%dms) came again %d %s, the last at %dms: %s",
                           failure->second.firstTime, failure->second.repeats,
                           failure->second.repeats == 1 ? "time" : "times", failure->second.lastTime,
                           failure->first.c_str());
        repeatingFailures.erase(failure);
    }
}

// An entry not marked during this frame has ended its run and is summarised. The marks of all
// entries are then cleared for the next frame.
void CDemo::EndFrameFailures()
{
    if (repeatingFailures.empty())
        return;
    std::vector<FailureEntry> ended;
    for (auto it = repeatingFailures.begin(); it != repeatingFailures.end(); ++it)
    {
        if (!it->second.inFrame)
            ended.push_back(it);
        it->second.inFrame = false;
    }
    WriteFailureCounts(ended);
}

void CDemo::EndPlaybackErrorRepeats()
{
    std::vector<FailureEntry> ended;
    for (auto it = repeatingFailures.begin(); it != repeatingFailures.end(); ++it)
        ended.push_back(it);
    WriteFailureCounts(ended);
}

// Keys are read only when the message pump handled no message on this pass.
void CDemo::ProcessMessagesAndKeys()
{
    switch (window->ProcessMessage())
    {
    case platform::PumpResult::Quit:
        finished = true;
        return;
    case platform::PumpResult::Handled:
        return;
    case platform::PumpResult::None:
        ProcessKeys();
        return;
    }
}

void CDemo::ProcessKeys()
{
    if (window->TestKey(platform::Key_F1))
    {
        window->ClearKey(platform::Key_F1);
        log->WriteLine("Toggle fullscreen");
        ToggleFullscreen();
    }
    if (window->TestKey(platform::Key_Space))
    {
        if (paused)
        {
            log->WriteLine("Resume demo.");
            timer->Resume();
            if (settings.music)
            {
                // A seek or a loop restart while paused moved the clock's
                // reference; the music goes where the picture resumes.
                const int32_t t = timer->GetTime();
                // If the music stands at 12000 and the clock at 15000, the gap of 3000 is over 20,
                // so the music seeks to 15000. A gap of 20 or less is left alone.
                if (std::llabs(static_cast<long long>(sound->GetPosition()) - t) > kMusicDriftMs)
                    sound->SetPosition(t);
                sound->Play();
            }
        }
        else
        {
            log->WriteLine("Pause demo.");
            timer->Pause();
            if (settings.music)
                sound->Pause();
        }
        // Flipped after both branches, so each branch sees the state from before the key.
        paused = !paused;
        window->ClearKey(platform::Key_Space);
    }
    if (window->TestKey(platform::Key_F2))
    {
        log->WriteLine("Toggle infotext.");
        settings.InfoText = !settings.InfoText;
        window->ClearKey(platform::Key_F2);
    }
    if (window->TestKey(platform::Key_F3))
    {
        log->WriteLine("Volume down.");
        sound->ChangeVolume(-10);
        window->ClearKey(platform::Key_F3);
    }
    if (window->TestKey(platform::Key_F4))
    {
        log->WriteLine("Volume up.");
        sound->ChangeVolume(10);
        window->ClearKey(platform::Key_F4);
    }
    if (window->TestKey(platform::Key_Left))
    {
        log->WriteLine("REW.");
        // Rewinding from 3000 would give -2000, so the seek goes to 0.
        const int64_t t = static_cast<int64_t>(currentTime) - 5000;
        Seek(t < 0 ? 0 : static_cast<int32_t>(t));
        window->ClearKey(platform::Key_Left);
    }
    if (window->TestKey(platform::Key_Right))
    {
        log->WriteLine("FF.");
        // With EndTime 60000, fast-forward from 58000 would reach 63000, which is not below the
        // end, so nothing happens.
        const uint32_t t = static_cast<uint32_t>(currentTime) + 5000u;
        if (t < settings.EndTime)
            Seek(static_cast<int32_t>(t));
        window->ClearKey(platform::Key_Right);
    }
    // Home and End keep their flags: held down, they seek on every pass.
    if (window->TestKey(platform::Key_Home))
        Seek(0);
    if (window->TestKey(platform::Key_End))
    {
        // With EndTime 60000, End seeks to 55000. An EndTime of 5000 or less makes End do nothing.
        if (settings.EndTime > 5000u)
            Seek(static_cast<int32_t>(settings.EndTime - 5000u));
    }
    if (window->TestKey(platform::Key_Escape))
    {
        log->WriteLine("Pressed escape.");
        finished = true;
    }
}

// Clock and music move to the same millisecond.
void CDemo::Seek(int32_t ms)
{
    timer->SetTime(ms);
    sound->SetPosition(ms);
    timer->Start();
    // The next frame-rate line covers one second from here, not the jump.
    frameCounter = 0;
    timeMark = ms;
}

// The window is destroyed and re-created with the flipped fullscreen flag; if that fails, playback
// stops.
void CDemo::ToggleFullscreen()
{
    window->Kill();
    settings.fullscreen = !settings.fullscreen;
    if (!window->Create(static_cast<int>(settings.defaultWindowSizeX), static_cast<int>(settings.defaultWindowSizeY),
                        settings.fullscreen, static_cast<int>(settings.colorDepth), settings.Title))
    {
        Abort("Error while toggling fullscreen");
        finished = true;
        // Without a window there is nothing to build the overlay for.
        return;
    }
    // The overlay made before the toggle is released and a new one is initialised against the
    // re-created window.
    if (infotext)
    {
        infotext->Release();
        delete infotext;
        infotext = nullptr;
    }
    infotext = (new CInfotext())->Init(this);
}

void CDemo::RenderFrame()
{
    // The effects are fixed once the script is read: the timeline is built at
    // the first frame, and again only if the number of effects changes.
    if (timeline.Size() != effects.size())
        timeline.Build(effects);
    timeline.Select(currentTime, activeEffects);
    BeginFrame();
    // The size is read on every step: an effect may not change the list, but
    // the loop must not run past it if it did.
    for (std::size_t i = 0; i < activeEffects.size(); ++i)
    {
        CEffect* effect = activeEffects[i];
        try
        {
            effect->Render(currentTime);
        }
        catch (const std::string& message)
        {
            // The effect's own message is wrapped with its name and rethrown, so Play logs it and
            // the remaining effects of this frame are skipped.
            throw EffectFailureText(effect->name, &message);
        }
        catch (...)
        {
            throw EffectFailureText(effect->name, nullptr);
        }
    }
    EndFrame();
    if (settings.InfoText && infotext)
        infotext->Draw(fps, currentTime);
    // The frame is finished on the GPU before the buffers swap.
    glFlush();
    glFinish();
    window->SwapBuffers();
}

// Puts projection, process viewport, colour, texturing, blending and depth testing back to fixed
// values, whatever the previous frame's last effect left on.
void CDemo::BeginFrame()
{
    FramePerspective();
    glMatrixMode(GL_MODELVIEW);
    processViewport->Render(currentTime);
    scissorActive = false;
    glColor4f(1, 1, 1, 1);
    glDisable(textureTarget);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

namespace
{

// Checks only the currently active texture unit; the rectangle target counts only when asked.
bool AnyTextureEnabled(bool rectangleToo)
{
    const GLenum targets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
    for (const GLenum target : targets)
        if (glIsEnabled(target))
            return true;
    return rectangleToo && glIsEnabled(GL_TEXTURE_RECTANGLE_ARB);
}

// True when drawing the process area's copy over the window would give back
// the very pixels it copied: the area is the whole window, and nothing the
// last effect left on (lighting, fog, logic ops, other texture units, an
// environment other than modulate or replace, generated coordinates, a
// blend equation other than adding) changes a texel on its way to the frame
// buffer. The quad's colour and alpha are 1 and the texels' alpha is 1.
bool FrameCopyGivesThePixelsBack(uint32_t renderWidth, uint32_t renderHeight, uint32_t processWidth,
                                 uint32_t processHeight, GLenum textureTarget)
{
    // Any size difference means the process area must be scaled through the texture, so the copy
    // is needed.
    if (renderWidth != processWidth || renderHeight != processHeight)
        return false;
    GLint drawBuffer = 0, readBuffer = 0, activeUnit = 0, units = 1;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &activeUnit);
    if (drawBuffer != GL_BACK || readBuffer != GL_BACK || activeUnit != GL_TEXTURE0_ARB)
        return false;
    for (const GLenum cap : {GLenum(GL_LIGHTING), GLenum(GL_FOG), GLenum(GL_COLOR_LOGIC_OP), GLenum(GL_ALPHA_TEST),
                             GLenum(GL_TEXTURE_GEN_S), GLenum(GL_TEXTURE_GEN_T), GLenum(GL_TEXTURE_GEN_R),
                             GLenum(GL_TEXTURE_GEN_Q), GLenum(GL_TEXTURE_3D), GLenum(GL_TEXTURE_CUBE_MAP)})
        if (glIsEnabled(cap))
            return false;
    // The rectangle target outranks the others; a 2D render texture does not.
    if (textureTarget == GL_TEXTURE_2D && glIsEnabled(GL_TEXTURE_RECTANGLE_ARB))
        return false;
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    if (environment != GL_MODULATE && environment != GL_REPLACE)
        return false;
    if (glIsEnabled(GL_BLEND))
    {
        GLint equation = GL_FUNC_ADD;
        glGetIntegerv(GL_BLEND_EQUATION, &equation);
        if (equation != GL_FUNC_ADD)
            return false;
    }
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    bool othersOff = true;
    // Stops at the first unit with texturing on, then makes unit 0 active again so callers find
    // the unit this function started with.
    for (GLint unit = 1; unit < units && othersOff; ++unit)
    {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        othersOff = !AnyTextureEnabled(true);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return othersOff;
}

} // namespace

// When the copy would reproduce the frame unchanged, it is skipped. Otherwise the process area is
// copied into the render texture and drawn as a full-window quad in the render viewport.
void CDemo::EndFrame()
{
    const bool inPlace =
        FrameCopyGivesThePixelsBack(renderWidth, renderHeight, processWidth, processHeight, textureTarget);
    if (!inPlace)
        renderTexture->CopyFramebuffer();
    renderViewport->Render(currentTime);
    const int w = static_cast<int>(renderWidth);
    const int h = static_cast<int>(renderHeight);
    BeginOrtho(w, h);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (inPlace)
    {
        // The pixels stay; what the quad leaves besides them is done here:
        // its depth where the depth test writes, the binding, colour and
        // coordinates, and the unbound texture's state.
        glBindTexture(renderTexture->target, renderTexture->textureId);
        glColor4f(1, 1, 1, 1);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        // The quad is drawn with colour writes off, so only its depth reaches the buffer; the
        // saved colour mask is then put back.
        if (glIsEnabled(GL_DEPTH_TEST) && depthWrites)
        {
            GLboolean mask[4];
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            DrawFullQuad(w, h);
            glColorMask(mask[0], mask[1], mask[2], mask[3]);
        }
        else
            glTexCoord2i(1, 0);
    }
    else
    {
        renderTexture->Bind();
        glColor4f(1, 1, 1, 1);
        DrawFullQuad(w, h);
    }
    // Both paths end with the texture unbound and the orthographic view ended, so the overlay
    // drawn next starts from the perspective view.
    renderTexture->Unbind();
    EndOrtho();
    FramePerspective();
    glMatrixMode(GL_MODELVIEW);
}

// Marks the run aborted, shows the message box and closes the log if it exists; the objects
// themselves are freed later by Destroy.
void CDemo::Abort(const std::string& message)
{
    aborted = true;
    platform::ShowMessage("VexlorSys Error", message, platform::BoxIcon::Exclamation);
    if (log)
    {
        log->WriteLine("Demo aborted.");
        log->Close();
    }
}

// Frees everything Init and the script loading created and writes the steps to the log. It returns
// false if something throws partway; in that case the log is closed but kept.
bool CDemo::Destroy()
{
    // Start-up may have ended before the log existed: release quietly then.
    if (!log)
        log = new CLog(false, std::string());
    try
    {
        log->WriteLine("Demo destructor.");
        log->Indent();
        if (swapInterval.IsAvailable())
        {
            swapInterval.Restore();
            // Put back once: a second teardown leaves it alone.
            swapInterval.SetAvailable(false);
        }

        log->WriteLine("Killing window");
        if (window && window->active)
            window->Kill();

        log->WriteLine("Free objects.");
        delete timer;
        timer = nullptr;
        delete sound;
        sound = nullptr;
        delete scriptParser;
        scriptParser = nullptr;
        // The splash entry is taken before the loading screen is deleted and is freed further
        // down.
        CTextureEntry* splash = loadingScreen ? loadingScreen->splash : nullptr;
        delete loadingScreen;
        loadingScreen = nullptr;

        log->WriteLine("Freeing textures.");
        for (auto& [name, texture] : textures)
            delete texture;
        textures.clear();
        log->WriteLine("Freeing models.");
        for (auto& [name, model] : models)
            delete model;
        models.clear();
        log->WriteLine("Freeing alphabets.");
        for (auto& [name, alphabet] : alphabets)
            delete alphabet;
        alphabets.clear();
        log->WriteLine("Freeing effects.");
        for (auto& [name, effect] : effects)
            delete effect;
        effects.clear();
        activeEffects.clear();
        // Rebuilding from the empty map keeps the timeline's size equal to the effect count, so a
        // later RenderFrame rebuilds it.
        timeline.Build(effects);

        // The music player is gone, so nothing plays from the buffer any more.
        std::free(musicBuffer);
        musicBuffer = nullptr;
        delete splash;
        if (infotext)
            infotext->Release();
        delete infotext;
        infotext = nullptr;
        delete processViewport;
        processViewport = nullptr;
        delete renderViewport;
        renderViewport = nullptr;
        delete framebufferManager;
        framebufferManager = nullptr;
        delete renderTexture;
        renderTexture = nullptr;
        for (CTextureBuffer* buffer : textureBuffers)
            delete buffer;
        textureBuffers.clear();
        for (auto& [name, texture] : modelTextures)
            delete texture;
        modelTextures.clear();
        delete dataSource;
        dataSource = nullptr;
        // Whatever way the run ended, the desktop's display mode comes back.
        if (window)
            window->Kill();
        delete window;
        window = nullptr;

        log->Unindent();
        log->WriteLine("End of destruction.");
        log->Close();
        delete log;
        log = nullptr;
        return true;
    }
    catch (...)
    {
        // The log object survives this path, so a later Destroy writes to it again instead of
        // making a quiet one.
        log->Unindent();
        log->WriteLine("Error while freeing objects.");
        log->Close();
        return false;
    }
}
