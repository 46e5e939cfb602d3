/*
 * Connects CSettings to the platform options dialog. DoModal fills the controls from the settings
 * and runs the platform dialog. Only when that reports Start does Start copy the controls back.
 * The resolution list and every selection index come from the fixed four-entry table below.
 */
#include "runtime/OptionsDialog.h"

#include "runtime/Settings.h"

const COptionsResolution optionsResolutions[4] = {
    {640, 480, "640\xD7" "480"},
    {800, 600, "800\xD7" "600"},
    {1024, 768, "1024\xD7" "768"},
    {1280, 1024, "1280\xD7" "1024"},
};

namespace
{
constexpr int resolutionCount = sizeof(optionsResolutions) / sizeof(optionsResolutions[0]);
constexpr int fallbackSelection = 2; // 1024x768
}

COptionsDialog::COptionsDialog() = default;

COptionsDialog::COptionsDialog(CSettings* boundSettings) : settings(boundSettings)
{
}

COptionsDialog::~COptionsDialog() = default;

bool COptionsDialog::DoModal()
{
    // A dialog made with the default constructor has no settings and returns as if Quit was
    // pressed.
    if (settings == nullptr)
        return false;
    platform::OptionsDialogChoices choices = InitialChoices();
    if (!platform::RunOptionsDialog(choices))
        return false;
    Start(choices);
    return true;
}

platform::OptionsDialogChoices COptionsDialog::InitialChoices() const
{
    platform::OptionsDialogChoices choices;
    for (const COptionsResolution& resolution : optionsResolutions)
        choices.resolutions.push_back(resolution.text);
    // A size outside the table, such as 1920x1080, opens on entry 2, which is 1024x768.
    choices.selection = SelectionForSize(settings->defaultWindowSizeX, settings->defaultWindowSizeY);
    choices.fullscreen = settings->fullscreen;
    choices.music = settings->music;
    choices.loop = settings->loop;
    choices.log = settings->log;
    choices.forcePowerOfTwoTextures = settings->forcePowerOfTwoTextures;
    return choices;
}

void COptionsDialog::Start(const platform::OptionsDialogChoices& choices)
{
    settings->fullscreen = choices.fullscreen;
    settings->music = choices.music;
    settings->loop = choices.loop;
    settings->log = choices.log;
    settings->forcePowerOfTwoTextures = choices.forcePowerOfTwoTextures;
    // An index outside 0..3 coming back from the platform, such as -1, falls back to 1024x768.
    const int selection = choices.selection >= 0 && choices.selection < resolutionCount
                              ? choices.selection
                              : fallbackSelection;
    settings->defaultWindowSizeX = optionsResolutions[selection].width;
    settings->defaultWindowSizeY = optionsResolutions[selection].height;
}

int COptionsDialog::SelectionForSize(uint32_t width, uint32_t height)
{
    // 1024x768 has no test of its own because it is the fallback.
    if (width == 640 && height == 480)
        return 0;
    if (width == 800 && height == 600)
        return 1;
    if (width == 1280 && height == 1024)
        return 3;
    return fallbackSelection;
}
