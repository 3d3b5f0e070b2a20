// Requests of the user's other processes to the program's window: a second start asking the
// running one to come to the front.
#include <QSocketNotifier>
#include <QWidget>

#include "frontends/qt/qt_frontend.h"
#include "frontends/qt/screen_widget.h"

namespace qtfront {

void QtFrontEnd::WatchRequests(int fd, bool watch) {
    if (!watch) {
        requestWatches_.erase(fd);
        return;
    }
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                     [] { platform::ServeWindowRequests(); });
    requestWatches_[fd] = std::move(notifier);
}

void QtFrontEnd::RaiseWindow(HWND window) {
    if (window != platform::MainWindow()) return;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
    // The modal window open over it comes first, as it would have before.
    QWidget* modal = ModalParent();
    if (modal != window_.get()) {
        modal->raise();
        modal->activateWindow();
    }
}

}  // namespace qtfront
