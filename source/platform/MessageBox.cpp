/*
 * Shows modal message boxes and Yes/No questions through GTK, or through boxes that a test
 * installs with SetMessageBoxes. Each system box first echoes its caption and text to stderr, so
 * the message is kept when EnsureGtk finds no display; a question then answers No. Texts are
 * converted from Windows-1252 to UTF-8 before they reach GTK. Pending events are drained after
 * each dialog so it vanishes before the caller goes on.
 */
#include "platform/MessageBox.h"

#include <cstdio>

#include <gtk/gtk.h>

#include "platform/Text.h"

namespace platform
{

namespace
{

GtkMessageType MessageType(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return GTK_MESSAGE_INFO;
    case BoxIcon::Stop:
        return GTK_MESSAGE_ERROR;
    // Exclamation and any value not listed show as a warning.
    case BoxIcon::Exclamation:
    default:
        return GTK_MESSAGE_WARNING;
    }
}

void Echo(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

void Flush()
{
    // Runs GTK iterations until no events remain, so the destroyed dialog is actually unmapped.
    while (gtk_events_pending())
        gtk_main_iteration();
}

// Runs one modal GTK dialog; focus starts on the default button so Return
// answers it, and Escape (a close) counts as No.
bool RunDialog(const std::string& caption, const std::string& text, BoxIcon icon, bool question)
{
    const std::string utf8Text = Cp1252ToUtf8(text);
    const std::string utf8Caption = Cp1252ToUtf8(caption);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(icon),
                                               question ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK,
                                               "%s", utf8Text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), utf8Caption.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    const int defaultResponse = question ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultResponse);
    // Focus goes to the default button, if GTK finds it, so Return answers the box.
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), defaultResponse))
        gtk_widget_grab_focus(button);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    Flush();
    // A window close or Escape gives neither response and counts as false.
    return response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
}

class GtkMessageBoxes : public MessageBoxes
{
public:
    void ShowOk(const std::string& caption, const std::string& text, BoxIcon icon) override
    {
        Echo(caption, text);
        if (EnsureGtk())
            RunDialog(caption, text, icon, false);
    }

    bool AskYesNo(const std::string& caption, const std::string& text, BoxIcon icon) override
    {
        Echo(caption, text);
        if (!EnsureGtk())
            return false;
        return RunDialog(caption, text, icon, true);
    }
};

GtkMessageBoxes g_systemBoxes;
MessageBoxes* g_boxes = nullptr;

} // namespace

bool EnsureGtk()
{
    // The outcome is cached, so a failed initialisation is never retried.
    static int state = 0; // 0 untried, 1 ready, -1 no display
    if (state == 0) {
        // This must run before gtk_init_check, which would otherwise take the locale from the
        // environment.
        gtk_disable_setlocale();
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    }
    return state == 1;
}

MessageBoxes& CurrentMessageBoxes()
{
    return g_boxes ? *g_boxes : g_systemBoxes;
}

void SetMessageBoxes(MessageBoxes* boxes)
{
    g_boxes = boxes;
}

void ShowMessage(const std::string& caption, const std::string& text, BoxIcon icon)
{
    CurrentMessageBoxes().ShowOk(caption, text, icon);
}

bool AskQuestion(const std::string& caption, const std::string& text, BoxIcon icon)
{
    return CurrentMessageBoxes().AskYesNo(caption, text, icon);
}

} // namespace platform
