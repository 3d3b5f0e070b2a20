#include "frontends/qt/qt_frontend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "frontends/qt/command_bar_widget.h"
#include "frontends/qt/edition_icon.h"
#include "frontends/qt/menu_bar_widget.h"
#include "frontends/qt/modal_widgets.h"
#include "frontends/qt/on_screen.h"
#include "frontends/qt/screen_widget.h"

namespace qtfront {
namespace {

// A display frame: synthetic paints come no closer together than this.
constexpr std::chrono::milliseconds kFrame{16};
// While paints show nothing new and no port is read (a still map, the GPS stopped), only
// input can change the screen, and input is handled at once: paints may come this far apart.
constexpr std::chrono::milliseconds kStillFrame{100};

// One side of "WIDTHxHEIGHT": one to five digits, above zero. By hand rather than by
// QRegularExpression, whose engine would be loaded and compiled for this alone at every start.
int ScreenSide(QStringView text) {
    if (text.isEmpty() || text.size() > 5) return 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return 0;
    }
    return text.toInt();
}

}  // namespace

QSize ChosenScreenSize() {
    const QString chosen = qEnvironmentVariable("VELA5_SCREEN");
    const qsizetype cross = chosen.indexOf(u'x');
    if (cross >= 0) {
        const QSize size(ScreenSide(QStringView(chosen).left(cross)),
                         ScreenSide(QStringView(chosen).mid(cross + 1)));
        if (size.width() > 0 && size.height() > 0) return size;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().size() : QSize(240, 320);
}

QtFrontEnd::QtFrontEnd(QSize screenSize)
    : window_(std::make_unique<ScreenWidget>(*this, screenSize)),
      readEnded_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // The executable's name: the edition's.
    window_->setWindowTitle(QCoreApplication::applicationName());
    SetEditionIconAfterFirstPaint(*window_);
    menuBar_ = new MenuBarWidget(*this, window_.get());
    commandBar_ = new CommandBarWidget(*this, window_.get());
    window_->SetBars(menuBar_, commandBar_);
}

QtFrontEnd::~QtFrontEnd() {
    if (window_ != nullptr) window_->hide();
    platform::SetFrontEnd(nullptr);
    if (readEnded_ >= 0) close(readEnded_);
}

void QtFrontEnd::Start() {
    platform::SetFrontEnd(this);
    window_->show();
}

void QtFrontEnd::SetZoomCommands(UINT in, UINT out) {
    window_->SetZoomCommands(in, out);
}

QWidget* QtFrontEnd::Window() const {
    return window_.get();
}
QRect QtFrontEnd::ScreenArea() const {
    // A full-screen window may be larger than the program's screen, which it shows at its
    // top-left corner.
    platform::ScreenImage screen = platform::Screen();
    return QRect(window_->mapToGlobal(QPoint(0, 0)),
                 QSize(std::min(screen.width, window_->width()),
                       std::min(screen.height, window_->height())));
}

void QtFrontEnd::KeepModalsOnScreen() {
    QRect area = ScreenArea();
    for (const ShownModal& shown : modals_) {
        if (shown.widget == nullptr || !shown.widget->isVisible()) continue;
        if (auto* files = qobject_cast<QFileDialog*>(shown.widget.data())) {
            PlaceFileDialog(*files, area);
        } else {
            KeepInside(*shown.widget, area);
        }
    }
}

QWidget* QtFrontEnd::MenuBar() const {
    return menuBar_;
}
QWidget* QtFrontEnd::CommandBar() const {
    return commandBar_;
}

platform::IdleAction QtFrontEnd::Idle(bool paintPending) {
    CloseEndedModals();
    delivered_ = false;
    // Input that is already there goes first, a due paint does not wait for more.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (delivered_) return platform::IdleAction::Continue;

    auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds frame = changed_ ? kFrame : kStillFrame;
    if (paintPending && now - lastPaint_ >= frame) {
        lastPaint_ = now;
        changed_ = false;
        return platform::IdleAction::Paint;
    }
    // Wait for the person; while a paint waits, no longer than until its frame is due.
    QTimer frameDue;
    if (paintPending) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(lastPaint_ + frame - now);
        frameDue.setSingleShot(true);
        frameDue.setTimerType(Qt::PreciseTimer);
        frameDue.start(left);
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (delivered_ || !paintPending) return platform::IdleAction::Continue;
    if (std::chrono::steady_clock::now() - lastPaint_ < frame) {
        return platform::IdleAction::Continue;
    }
    lastPaint_ = std::chrono::steady_clock::now();
    changed_ = false;
    return platform::IdleAction::Paint;
}

void QtFrontEnd::CloseEndedModals() {
    CloseModalsBelow(platform::ModalDepth());
    std::erase_if(dialogs_, [](const auto& entry) { return entry.second == nullptr; });
    // The program's loop runs no Qt event loop, and processEvents leaves alone what was
    // deleted later from outside any (a dialog the program closed, a box closed here): those
    // go now, from the loop's turn, where no widget's handler is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtFrontEnd::CloseModalsBelow(int depth) {
    // Windows the person answered are closed already; the next box can open before they are
    // deleted, and must not be taken for one of them.
    std::erase_if(modals_, [](const ShownModal& shown) {
        return shown.widget == nullptr || !shown.widget->isVisible();
    });
    // A modal loop can end without its window's answer (a quit inside it): its window goes.
    while (!modals_.empty() && modals_.back().depth > depth) {
        QPointer<QWidget> widget = modals_.back().widget;
        modals_.pop_back();
        widget->setProperty(kClosedByProgram, true);
        widget->close();
    }
}

QWidget* QtFrontEnd::BeginModal() {
    CloseModalsBelow(platform::ModalDepth() - 1);
    return ModalParent();
}

void QtFrontEnd::AddModal(QWidget* shown) {
    modals_.push_back({shown, platform::ModalDepth()});
}

QWidget* QtFrontEnd::ModalParent() const {
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
        if (it->widget != nullptr && it->widget->isVisible()) return it->widget;
    }
    return window_.get();
}

void QtFrontEnd::OpenMessageBox(HWND, std::u16string_view text, std::u16string_view caption,
                                UINT type) {
    QWidget* parent = BeginModal();
    AddModal(ShowMessageBox(*this, parent, text, caption, type));
}

void QtFrontEnd::OpenFileDialog(const platform::FileDialogRequest& request) {
    QWidget* parent = BeginModal();
    AddModal(ShowFileDialog(*this, parent, request));
}

void QtFrontEnd::OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) {
    QWidget* parent = BeginModal();
    QDialog* shown = ShowTemplateDialog(*this, parent, window_->mapToGlobal(QPoint(0, 0)), dialog,
                                        dialogTemplate);
    AddModal(shown);
    dialogs_[dialog] = shown;
}

void QtFrontEnd::DialogTextChanged(HWND dialog, int control) {
    auto it = dialogs_.find(dialog);
    if (it != dialogs_.end() && it->second != nullptr)
        RefreshDialogControl(*it->second, dialog, control);
}

void QtFrontEnd::CloseDialog(HWND dialog, const DialogTemplate&, int) {
    auto it = dialogs_.find(dialog);
    if (it == dialogs_.end()) return;
    QPointer<QDialog> shown = it->second;
    dialogs_.erase(it);
    std::erase_if(modals_, [&](const ShownModal& modal) { return modal.widget == shown.data(); });
    if (shown != nullptr) {
        shown->hide();
        shown->deleteLater();
    }
}

void QtFrontEnd::ScreenUpdated() {
    // A paint that drew the screen as it already was (a still map, the GPS stopped) needs no
    // new frame: presenting it would cost the window more than the paint itself.
    platform::ScreenImage screen = platform::Screen();
    if (*screen.pixels == shown_) return;
    shown_ = *screen.pixels;
    changed_ = true;
    window_->update();
}

void QtFrontEnd::SerialRead(std::string_view, bool, DWORD) {
    changed_ = true;  // the GPS is polled: its reads set the pace
}

void QtFrontEnd::WhileReading(const std::function<void()>& read) {
    // The program waits for its block as on the device; the window does not: it repaints the
    // last screen and opens menus, and what the person does waits in held_ for the program
    // and cuts the read short, so that the program handles it within a frame instead of after
    // the receiver's next burst. Input already queued for the program cuts the read before it
    // starts: the person's second key of a frame does not wait behind the first key's poll.
    // The thread touches only the source and the caller's buffer, which nothing here reads.
    // It tells its end by a write to an eventfd that is read here, rather than through Qt's
    // event queue: ThreadSanitizer follows a write and a read, not Qt's uninstrumented queue.
    if (platform::InputQueued()) {
        platform::CutRead();
        return;
    }
    if (readEnded_ < 0) {
        read();
        return;
    }
    QEventLoop loop;
    QSocketNotifier ended(readEnded_, QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, [this, &loop] {
        uint64_t count = 0;
        if (::read(readEnded_, &count, sizeof count) == sizeof count) loop.quit();
    });
    reading_ = true;
    std::thread reader([&] {
        read();
        const uint64_t one = 1;
        while (::write(readEnded_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    });
    loop.exec();
    reader.join();
    reading_ = false;
    std::vector<std::function<void()>> held;
    held.swap(held_);
    for (const auto& act : held) act();
}

void QtFrontEnd::Deliver(std::function<void()> act) {
    if (reading_) {
        held_.push_back(std::move(act));
        platform::CutRead();
    } else {
        act();
    }
}

void QtFrontEnd::ShellChanged() {
    const platform::ShellState& shell = platform::Shell();
    menuBar_->Follow(shell);
    commandBar_->Follow(shell);
    inputPanel_.Follow(shell);
    // The task bar hidden is the window in full screen; shown, the window leaves it.
    if (window_->isVisible() && window_->isFullScreen() == shell.taskBarVisible) {
        if (shell.taskBarVisible) {
            window_->showNormal();
        } else {
            window_->showFullScreen();
        }
    }
}

}  // namespace qtfront
