/*
 * Runs the launcher options dialog: an undecorated, modal GTK window laid out in dialog units on a
 * fixed container. It shows a title picture, a resolution list, toggles, and Start and Quit
 * buttons. RunOptionsDialog builds the widgets into a DialogView on its stack and runs a nested
 * gtk_main. The button, key and delete handlers end that loop through Finish, which records
 * whether Start was chosen. The widget states are copied into the caller's choices only on Start;
 * the window is destroyed either way and pending events are drained. The window is dragged by
 * presses on its background.
 */
#include "platform/OptionsDialogView.h"

#include <cstddef>
#include <cstdio>

#include <gtk/gtk.h>

#include "platform/MessageBox.h"
#include "platform/Text.h"

// Encoded picture bytes that TitlePicture feeds to the pixbuf loader; title_size is their count.
extern const unsigned char title_data[];
extern const std::size_t title_size;

namespace platform
{

namespace
{

// The layout is kept in dialog units of an 8-point dialog font, as designed.
int DluX(int x) { return x * 3 / 2; }
// Integer division rounds down. For example, a width of 58 becomes 87 pixels and a height of 14
// becomes 22.
int DluY(int y) { return y * 13 / 8; }

constexpr int dialogWidth = 294;
constexpr int dialogHeight = 195;

// The selectors apply only under the "vexlor-options" class that ApplyStyle adds. The rules cut
// button and checkbox padding and minimum sizes so the controls fit their small dialog-unit
// rectangles.
const char* const dialogCss =
    "window.vexlor-options { border: 1px solid #303030; }"
    ".vexlor-options * { font-family: Sans; font-size: 8pt; }"
    ".vexlor-options button { min-height: 0; min-width: 0; padding: 1px 4px; }"
    ".vexlor-options checkbutton { min-height: 0; padding: 0; }"
    ".vexlor-options check { min-width: 11px; min-height: 11px; margin: 0 4px 0 0; }"
    ".vexlor-options combobox button { padding: 0 4px; }";

// Widgets and outcome shared by all handlers through the user-data pointer. It must outlive
// gtk_main, since every signal holds its address.
struct DialogView
{
    GtkWidget* window = nullptr;
    GtkWidget* start = nullptr;
    GtkWidget* quit = nullptr;
    GtkWidget* combo = nullptr;
    GtkWidget* fullscreen = nullptr;
    GtkWidget* music = nullptr;
    GtkWidget* loop = nullptr;
    GtkWidget* log = nullptr;
    GtkWidget* powerOfTwo = nullptr;
    // Meaningful only once finished is set; RunOptionsDialog reads the controls only when it is
    // true.
    bool started = false;
    bool finished = false;
    bool dragging = false;
    // The pointer's offset from the window's top-left corner when the drag began.
    int dragX = 0;
    int dragY = 0;
};

void Finish(DialogView& view, bool started)
{
    // Several handlers can fire for one action, so only the first call counts and gtk_main_quit
    // runs once.
    if (view.finished)
        return;
    view.finished = true;
    view.started = started;
    gtk_main_quit();
}

GtkWidget* Place(GtkWidget* fixed, GtkWidget* widget, int x, int y, int width, int height)
{
    // Converts positions and sizes from dialog units to pixels, and returns the widget so callers
    // can keep it.
    gtk_widget_set_size_request(widget, DluX(width), DluY(height));
    gtk_fixed_put(GTK_FIXED(fixed), widget, DluX(x), DluY(y));
    return widget;
}

GtkWidget* CheckBox(GtkWidget* fixed, const char* text, bool ticked, int x, int y, int width, int height)
{
    GtkWidget* box = gtk_check_button_new_with_label(text);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), ticked);
    return Place(fixed, box, x, y, width, height);
}

bool Ticked(GtkWidget* box)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box)) != FALSE;
}

GtkWidget* TitlePicture()
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GdkPixbuf* pixbuf = nullptr;
    // The loader must be closed before its pixbuf is complete. If writing or closing fails, an
    // empty image keeps the layout.
    if (gdk_pixbuf_loader_write(loader, title_data, title_size, nullptr)
        && gdk_pixbuf_loader_close(loader, nullptr))
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The image takes its own reference to the pixbuf, so unreferencing the loader below leaves
    // the picture intact.
    GtkWidget* image = pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : gtk_image_new();
    if (!pixbuf)
        gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return image;
}

void OnStart(GtkButton*, gpointer data)
{
    Finish(*static_cast<DialogView*>(data), true);
}

void OnQuit(GtkButton*, gpointer data)
{
    Finish(*static_cast<DialogView*>(data), false);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    Finish(*static_cast<DialogView*>(data), false);
    // TRUE stops the default handler from destroying the window; RunOptionsDialog destroys it
    // after reading the controls.
    return TRUE;
}

// Escape is Quit. Return presses the focused push button, and Start from any
// other control (the list would otherwise open on Return).
gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    DialogView& view = *static_cast<DialogView*>(data);
    if (event->keyval == GDK_KEY_Escape) {
        Finish(view, false);
        return TRUE;
    }
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter
                       || event->keyval == GDK_KEY_ISO_Enter;
    if (!enter)
        return FALSE;
    // Focus on Start, or on any control other than Quit, falls through to Start.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (focus == view.quit) {
        Finish(view, false);
        return TRUE;
    }
    Finish(view, true);
    return TRUE;
}

// No window manager can be relied on, so the dialog moves itself: a press
// outside the controls remembers where in the dialog it was, and motion keeps
// that point under the pointer.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    // Only single left-button presses begin a drag; double and triple clicks arrive as other event
    // types and are ignored.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return FALSE;
    DialogView& view = *static_cast<DialogView*>(data);
    int x = 0;
    int y = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    // For example, with the window at (100, 50) and a press at screen (130, 60), the offset is
    // (30, 10). Moving the pointer to (200, 90) then places the window at (170, 80).
    view.dragX = static_cast<int>(event->x_root) - x;
    view.dragY = static_cast<int>(event->y_root) - y;
    view.dragging = true;
    return TRUE;
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data)
{
    DialogView& view = *static_cast<DialogView*>(data);
    if (!view.dragging)
        return FALSE;
    gtk_window_move(GTK_WINDOW(widget), static_cast<int>(event->x_root) - view.dragX,
                    static_cast<int>(event->y_root) - view.dragY);
    // Raising the window on each move keeps it above others while dragged, since no manager stacks
    // it.
    if (GdkWindow* window = gtk_widget_get_window(widget))
        gdk_window_raise(window);
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data)
{
    if (event->button != 1)
        return FALSE;
    // Any release of the left button ends the drag, even one with no press recorded.
    static_cast<DialogView*>(data)->dragging = false;
    return TRUE;
}

void ApplyStyle(GtkWidget* window)
{
    GtkCssProvider* provider = gtk_css_provider_new();
    // Load errors are ignored. The provider covers the whole screen, and the class added below
    // limits its rules to this window.
    gtk_css_provider_load_from_data(provider, dialogCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference, so dropping ours does not remove the style.
    g_object_unref(provider);
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "vexlor-options");
}

void Build(DialogView& view, const OptionsDialogChoices& choices)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view.window = window;
    gtk_window_set_title(GTK_WINDOW(window), "VexlorSys Options");
    // No title bar or frame comes from the window manager; the CSS draws a 1px border, and the
    // drag handlers supply moving.
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    ApplyStyle(window);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, DluX(dialogWidth), DluY(dialogHeight));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    // Group boxes first, so the controls draw over them.
    Place(fixed, gtk_frame_new("Options"), 91, 146, 129, 42);
    Place(fixed, gtk_frame_new("Window"), 7, 146, 75, 42);
    Place(fixed, TitlePicture(), 7, 7, 280, 135);

    view.start = Place(fixed, gtk_button_new_with_label("Start"), 229, 153, 58, 14);
    // quit is kept in a local as well, for the focus chain and its signal below.
    GtkWidget* quit = view.quit = Place(fixed, gtk_button_new_with_label("Quit"), 229, 170, 58, 14);
    view.music = CheckBox(fixed, "Music", choices.music, 100, 156, 35, 10);
    view.log = CheckBox(fixed, "Log", choices.log, 182, 156, 28, 10);
    view.combo = gtk_combo_box_text_new();
    for (const std::string& text : choices.resolutions)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(view.combo), Cp1252ToUtf8(text).c_str());
    // selection indexes choices.resolutions; -1 leaves no entry active.
    gtk_combo_box_set_active(GTK_COMBO_BOX(view.combo), choices.selection);
    Place(fixed, view.combo, 14, 155, 62, 13);
    view.loop = CheckBox(fixed, "Loop", choices.loop, 143, 156, 32, 10);
    view.fullscreen = CheckBox(fixed, "Fullscreen", choices.fullscreen, 14, 173, 48, 10);
    view.powerOfTwo = CheckBox(fixed, "Force Power Of Two Textures", choices.forcePowerOfTwoTextures,
                               100, 173, 111, 10);

    // Keyboard order as the controls are listed.
    GList* chain = nullptr;
    // The tab order differs from the placement order: Start and Quit come first.
    for (GtkWidget* widget : {view.start, quit, view.music, view.log, view.combo, view.loop,
                              view.fullscreen, view.powerOfTwo})
        chain = g_list_append(chain, widget);
    // gtk_container_set_focus_chain is deprecated in GTK 3; the macros silence only that warning.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);

    // Start becomes the window's default widget. OnKey also routes Return to Start from other
    // controls.
    gtk_widget_set_can_default(view.start, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), view.start);

    g_signal_connect(view.start, "clicked", G_CALLBACK(OnStart), &view);
    g_signal_connect(quit, "clicked", G_CALLBACK(OnQuit), &view);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), &view);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), &view);
    // Without these masks the window receives no press, release or motion events for dragging.
    gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(window, "button-press-event", G_CALLBACK(OnButtonPress), &view);
    g_signal_connect(window, "motion-notify-event", G_CALLBACK(OnMotion), &view);
    g_signal_connect(window, "button-release-event", G_CALLBACK(OnButtonRelease), &view);
}

} // namespace

bool RunOptionsDialog(OptionsDialogChoices& choices)
{
    // With no display there is no dialog; returning false tells the caller not to start.
    if (!EnsureGtk()) {
        std::fprintf(stderr, "Options dialog: no display could be opened; quitting.\n");
        return false;
    }

    DialogView view;
    Build(view, choices);
    gtk_widget_show_all(view.window);
    // Focus starts on Start, so Return begins at once.
    gtk_widget_grab_focus(view.start);
    gtk_window_present(GTK_WINDOW(view.window));
    // Blocks until Finish calls gtk_main_quit.
    gtk_main();

    if (view.started) {
        // The active index, or -1 when nothing is selected.
        choices.selection = gtk_combo_box_get_active(GTK_COMBO_BOX(view.combo));
        choices.fullscreen = Ticked(view.fullscreen);
        choices.music = Ticked(view.music);
        choices.loop = Ticked(view.loop);
        choices.log = Ticked(view.log);
        choices.forcePowerOfTwoTextures = Ticked(view.powerOfTwo);
    }
    // The widgets are read above, before this destroy frees them.
    gtk_widget_destroy(view.window);
    // Let the window disappear before the caller opens its own.
    while (gtk_events_pending())
        gtk_main_iteration();
    return view.started;
}

} // namespace platform
