#pragma once

#include <string>
#include <vector>

namespace platform
{

// What the options dialog shows and, after Start, what the viewer chose.
struct OptionsDialogChoices
{
    std::vector<std::string> resolutions; // Windows-1252 texts, in list order
    int selection = -1;                   // index into resolutions; -1 for none
    bool fullscreen = false;
    bool music = false;
    bool loop = false;
    bool log = false;
    bool forcePowerOfTwoTextures = false;
};

// Runs the modal options dialog. True for Start, with choices updated from the
// controls; false for Quit or Escape, and without a display (said on standard
// error), choices untouched.
bool RunOptionsDialog(OptionsDialogChoices& choices);

} // namespace platform
