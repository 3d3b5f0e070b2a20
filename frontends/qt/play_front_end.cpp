#include "frontends/qt/play_front_end.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace qtfront {
namespace {

class InputBlocker : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::ContextMenu:
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

script::RunnerOptions OnStage(script::RunnerOptions options, script::Stage* stage,
                              platform::FrontEnd* frontEnd) {
    options.stage = stage;
    options.frontEnd = frontEnd;
    return options;
}

}  // namespace

PlayFrontEnd::PlayFrontEnd(script::Script script, script::RunnerOptions options)
    : QtFrontEnd(QSize(script.screenWidth, script.screenHeight)),
      runner_(std::move(script), OnStage(std::move(options), this, this)),
      inputBlocker_(std::make_unique<InputBlocker>()) {
    QApplication::instance()->installEventFilter(inputBlocker_.get());
}

PlayFrontEnd::~PlayFrontEnd() {
    QApplication::instance()->removeEventFilter(inputBlocker_.get());
}

void PlayFrontEnd::Start() {
    runner_.Start();
    QtFrontEnd::Start();
}

platform::IdleAction PlayFrontEnd::Idle(bool paintPending) {
    // The window's own events are handled at every turn, also while the script gives its
    // inputs back to back (pace 0): else they pile up unhandled for the whole run.
    QCoreApplication::processEvents();
    // The windows of the modals the script answered go before anything else shows.
    CloseEndedModals();
    return runner_.Idle(paintPending);
}

void PlayFrontEnd::OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                                  UINT type) {
    runner_.OpenMessageBox(owner, text, caption, type);
    QtFrontEnd::OpenMessageBox(owner, text, caption, type);
}

void PlayFrontEnd::OpenFileDialog(const platform::FileDialogRequest& request) {
    // The window first: an answer the script gave beforehand may end the dialog at once.
    QtFrontEnd::OpenFileDialog(request);
    runner_.OpenFileDialog(request);
}

void PlayFrontEnd::OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) {
    QtFrontEnd::OpenDialog(dialog, dialogTemplate);
    runner_.OpenDialog(dialog, dialogTemplate);
}

void PlayFrontEnd::CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) {
    runner_.CloseDialog(dialog, dialogTemplate, result);
    QtFrontEnd::CloseDialog(dialog, dialogTemplate, result);
}

void PlayFrontEnd::SerialRead(std::string_view port, bool ok, DWORD bytes) {
    runner_.SerialRead(port, ok, bytes);
    QtFrontEnd::SerialRead(port, ok, bytes);
}

platform::IdleAction PlayFrontEnd::ScriptedPaint() {
    // The window's own pacing: the paint when its frame is due.
    return QtFrontEnd::Idle(true);
}

platform::IdleAction PlayFrontEnd::PassTime(Clock::time_point until, bool paintPending) {
    // The window waits for the person or the next frame; this timer ends the wait in time.
    QTimer due;
    due.setSingleShot(true);
    due.setTimerType(Qt::PreciseTimer);
    due.start(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()));
    return QtFrontEnd::Idle(paintPending);
}

void PlayFrontEnd::Typed(HWND dialog, int control) {
    DialogTextChanged(dialog, control);
}

bool PlayFrontEnd::Screenshot(const std::string& path) {
    // Layouts and paints that are due first, so that the bars show as they are now.
    QCoreApplication::processEvents();
    // The program's screen with the bars over it, at the screen size as the script front
    // end's: a window in full screen may be larger, and shows nothing of the program beyond.
    platform::ScreenImage screen = platform::Screen();
    return Window()
        ->grab(QRect(0, 0, screen.width, screen.height))
        .save(QString::fromStdString(path), "PNG");
}

}  // namespace qtfront
