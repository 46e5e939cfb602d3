#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Gl.h"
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

    bool Init();
    bool CheckExtensions();
    bool Preload();
    bool Play();
    void ProcessMessagesAndKeys();
    void RenderFrame();
    void BeginFrame();
    void EndFrame();
    void Abort(const std::string& message);
    void Destroy();

    std::map<std::string, CEffect*> effects;
    std::map<std::string, CTextureEntry*> textures;
    std::map<std::string, CModel*> models;
    std::map<std::string, CAlphabet*> alphabets;
    std::vector<CEffect*> activeEffects;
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
};
