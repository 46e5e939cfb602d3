#pragma once

#include <string>

namespace platform
{

enum class BoxIcon
{
    Information,
    Exclamation,
    Stop,
};

// Modal message boxes without an owner window. Texts are Windows-1252 bytes.
// The system boxes are GTK dialogs; tests install their own.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // A box with one OK button.
    virtual void ShowOk(const std::string& caption, const std::string& text, BoxIcon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text, BoxIcon icon) = 0;
};

// The boxes in use: the ones installed with SetMessageBoxes, else the system's.
MessageBoxes& CurrentMessageBoxes();
// Installs boxes (not owned); nullptr goes back to the system boxes.
void SetMessageBoxes(MessageBoxes* boxes);

// Shortcuts through the current boxes.
void ShowMessage(const std::string& caption, const std::string& text, BoxIcon icon);
bool AskQuestion(const std::string& caption, const std::string& text, BoxIcon icon);

// Initialises GTK once (numbers keep the "C" locale); false without a display.
bool EnsureGtk();

} // namespace platform
