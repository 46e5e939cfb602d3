#pragma once

#include <cstdint>
#include <string>

#include "math/Color.h"

// The 27 settings of a run, named like their keys in data/settings.txt.
// Declaration order is the order the settings reader tries the keys.
class CSettings
{
public:
    std::string Title = "VexlorSystem";
    std::string MusicFile;
    uint32_t StartTime = 0;
    uint32_t EndTime = 0;
    bool ShowOptionsDialog = false;
    bool log = false;
    bool loop = false;
    bool InfoText = false;
    bool music = false;
    bool fullscreen = false;
    std::string ScriptFile = "script.txt";
    std::string LogFile = "demoLog.txt";
    uint32_t defaultWindowSizeX = 1024;
    uint32_t defaultWindowSizeY = 768;
    uint32_t colorDepth = 32;
    uint32_t numTextureBuffers = 4;
    bool forcePowerOfTwoTextures = false;
    float loadingBarTop = 0.035f;
    float loadingBarLeft = 0.47f;
    float loadingBarBottom = 0.583f;
    float loadingBarRight = 0.04f;
    std::string loadingTexture;
    CColor loadingBarColorTop = CColor(0, 0, 0, 1);
    CColor loadingBarColorBottom = CColor(0, 0, 0, 1);
    CColor loadingBarBckColorTop = CColor(1, 1, 1, 1);
    CColor loadingBarBckColorBottom = CColor(1, 1, 1, 1);
    CColor loadingScreenColor = CColor(0, 0, 0, 1);
};
