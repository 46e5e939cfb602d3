#pragma once

#include <cstdint>

#include "platform/OptionsDialogView.h"

class CSettings;

// One entry of the dialog's resolution list; the list index is the selection.
struct COptionsResolution
{
    uint32_t width;
    uint32_t height;
    const char* text; // Windows-1252
};

extern const COptionsResolution optionsResolutions[4];

// Binds the options dialog to the settings: the controls start from them and
// Start writes them back; Quit leaves them as they are.
class COptionsDialog
{
public:
    COptionsDialog();
    explicit COptionsDialog(CSettings* settings);
    ~COptionsDialog();

    // True exactly when the viewer pressed Start.
    bool DoModal();

    // The controls' state when the dialog opens.
    platform::OptionsDialogChoices InitialChoices() const;
    // Start: the settings take the controls' state.
    void Start(const platform::OptionsDialogChoices& choices);

    // 0 for 640x480, 1 for 800x600, 3 for 1280x1024, 2 for any other size.
    static int SelectionForSize(uint32_t width, uint32_t height);

    CSettings* settings = nullptr;
};
