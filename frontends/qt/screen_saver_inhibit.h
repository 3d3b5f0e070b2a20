// Keeps the display on through the desktop's screen-saver inhibit on the session bus:
// org.freedesktop.ScreenSaver where it runs, else the XDG desktop portal's Inhibit, else
// nothing. Every call is asynchronous and bounded by a timeout, so that neither a missing bus
// nor a service that never answers holds the program up; the answers come in Qt's event loop,
// which also turns while a port is read.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace qtfront {

class ScreenSaverInhibit : public QObject {
  public:
    ScreenSaverInhibit();
    // Lets go of an inhibit still held, waiting at most the call timeout for its answer.
    ~ScreenSaverInhibit() override;
    ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
    ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

    // On: ask for the inhibit, unless held or asked for already. Off: let it go.
    void Want(bool on);

  private:
    enum class Held { None, ScreenSaver, Portal };
    void AskScreenSaver();
    void AskPortal();
    void Ask(const QDBusMessage& call, Held by);
    // A request to inhibit answered (or failed): keep what it gave, and let go at once when
    // the program no longer wants it.
    void Answered(QDBusPendingCallWatcher* call, Held by);
    void Release(bool wait);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool looked_ = false;  // for the session bus
    bool closing_ = false;
    QDBusPendingCallWatcher* asking_ = nullptr;  // the inhibit request in flight
    Held askingBy_ = Held::None;
    Held held_ = Held::None;
    uint32_t cookie_ = 0;  // org.freedesktop.ScreenSaver's
    QString request_;      // the portal's request object, closed to let go
};

}  // namespace qtfront
