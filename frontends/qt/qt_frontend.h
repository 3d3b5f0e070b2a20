// The Qt 6 Widgets front end: one window covering the screen that shows the screen surface at
// 1:1, turns mouse, touch and keys into the program's input, shows its modal windows without
// blocking the platform's modal loop, and shows the menu bar or the command bar from the shell
// state.
//
// In this folder: qt_main (the executable's main), qt_frontend (the platform's FrontEnd),
// screen_widget, menu_bar_widget, command_bar_widget, the modal widgets (message_box_widget,
// file_dialog_widget, template_dialog), input_panel, edition_icon, window_requests (single
// instance), screen_saver_inhibit (the display kept on while the GPS runs), and play mode
// (play_command, play_front_end), which plays a script in the window.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "frontends/qt/input_panel.h"
#include "frontends/qt/screen_saver_inhibit.h"
#include "platform/frontend.h"

class QDialog;
class QSocketNotifier;
class QWidget;

namespace qtfront {

class ScreenWidget;
class MenuBarWidget;
class CommandBarWidget;

// The size the window takes: VELA5_SCREEN=WxH when set and valid, else the primary screen's
// available size. Needs the QApplication.
QSize ChosenScreenSize();

class QtFrontEnd : public platform::FrontEnd {
  public:
    // Makes the window for a screen of `screenSize`; the caller gives the same size to
    // platform::SetScreenSize. A QApplication must exist.
    explicit QtFrontEnd(QSize screenSize);
    ~QtFrontEnd() override;
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    // Installs the front end and shows the window.
    void Start();

    platform::IdleAction Idle(bool paintPending) override;
    void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                        UINT type) override;
    void OpenFileDialog(const platform::FileDialogRequest& request) override;
    void OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) override;
    void DialogTextChanged(HWND dialog, int control) override;
    void CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) override;
    void ScreenUpdated() override;
    void ShellChanged() override;
    void KeepScreenOn(bool on) override { screenSaver_.Want(on); }
    void WatchRequests(int fd, bool watch) override;
    void RaiseWindow(HWND window) override;
    void SerialRead(std::string_view port, bool ok, DWORD bytes) override;
    // The read runs on a thread of its own while the window's events are handled here; input
    // cuts it short.
    void WhileReading(const std::function<void()>& read) override;

    // The commands the mouse wheel and a pinch post (ScreenWidget::SetZoomCommands).
    void SetZoomCommands(UINT in, UINT out);
    // For tests and the executable: the top-level window and the bars over it.
    QWidget* Window() const;
    // Where the program's screen lies on the display: the windows it opens stay inside.
    QRect ScreenArea() const;
    // The window moved or took another size (full screen, say): the modal windows follow.
    void KeepModalsOnScreen();
    QWidget* MenuBar() const;
    QWidget* CommandBar() const;

    // Called by the widgets whenever they delivered input or closed a modal window, so that
    // Idle lets the program look at its queue.
    void NoteDelivered() { delivered_ = changed_ = true; }

    // What the widgets do to the program (input posted, a modal answered, a dialog typed
    // into): at once, or while a port is read, once the read is cut short, in the order given.
    void Deliver(std::function<void()> act);

  protected:
    // Closes the windows of modal loops that ended without them, and deletes the windows
    // closed since the last turn of the loop.
    void CloseEndedModals();
    // Shows the window of the modal loop just opened (the innermost): windows still shown
    // for that level or deeper belong to loops that ended, and go first. Returns the parent
    // the new window takes.
    QWidget* BeginModal();
    void AddModal(QWidget* shown);

  private:
    // Closes the windows of modal loops deeper than `depth`.
    void CloseModalsBelow(int depth);
    // The widget a new modal window belongs to: the innermost one shown, else the window.
    QWidget* ModalParent() const;

    std::unique_ptr<ScreenWidget> window_;
    MenuBarWidget* menuBar_ = nullptr;        // owned by window_
    CommandBarWidget* commandBar_ = nullptr;  // owned by window_
    // The window of each open modal loop, with the loop's depth, innermost last.
    struct ShownModal {
        QPointer<QWidget> widget;
        int depth;
    };
    std::vector<ShownModal> modals_;
    std::map<HWND, QPointer<QDialog>> dialogs_;
    std::map<int, std::unique_ptr<QSocketNotifier>> requestWatches_;
    InputPanel inputPanel_;
    ScreenSaverInhibit screenSaver_;
    bool delivered_ = false;
    bool reading_ = false;
    int readEnded_;                            // eventfd: a read's thread tells its end here
    std::vector<std::function<void()>> held_;  // what Deliver got during the read
    std::vector<uint32_t> shown_;              // the screen as last handed to the window
    // Since the last paint the screen changed, a port was read or input came: the next paint
    // comes a frame after it, else a still frame after it.
    bool changed_ = true;
    std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace qtfront
