// The screen-saver inhibit over D-Bus, by QtDBus.
#include "frontends/qt/screen_saver_inhibit.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace qtfront {
namespace {

constexpr int kCallTimeoutMs = 1000;
constexpr char kApplication[] = "movingmap";
constexpr char kReason[] = "GPS running";

constexpr char kScreenSaver[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalInhibit[] = "org.freedesktop.portal.Inhibit";
constexpr char kPortalRequest[] = "org.freedesktop.portal.Request";
constexpr uint32_t kInhibitIdle = 8;  // the portal's flag: the session is not to go idle

}  // namespace

// The session bus is looked for when the display is first to stay on, not at start.
ScreenSaverInhibit::ScreenSaverInhibit() : bus_(QString()) {}

ScreenSaverInhibit::~ScreenSaverInhibit() {
    wanted_ = false;
    closing_ = true;
    if (QDBusPendingCallWatcher* call = asking_) {
        // Its answer may hold an inhibit that must not outlive the program.
        call->waitForFinished();
        if (asking_ == call) Answered(call, askingBy_);
    }
    Release(true);
}

void ScreenSaverInhibit::Want(bool on) {
    wanted_ = on;
    if (on && !looked_) {
        looked_ = true;
        bus_ = QDBusConnection::sessionBus();
    }
    if (!bus_.isConnected()) return;
    if (!on) {
        Release(false);
    } else if (held_ == Held::None && asking_ == nullptr) {
        AskScreenSaver();
    }
}

void ScreenSaverInhibit::AskScreenSaver() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit");
    call << QString(kApplication) << QString(kReason);
    Ask(call, Held::ScreenSaver);
}

void ScreenSaverInhibit::AskPortal() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortal, kPortalPath, kPortalInhibit, "Inhibit");
    QVariantMap options{{"reason", QString(kReason)}};
    call << QString() << kInhibitIdle << options;
    Ask(call, Held::Portal);
}

void ScreenSaverInhibit::Ask(const QDBusMessage& call, Held by) {
    asking_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    askingBy_ = by;
    connect(asking_, &QDBusPendingCallWatcher::finished, this,
            [this, by](QDBusPendingCallWatcher* answer) { Answered(answer, by); });
}

void ScreenSaverInhibit::Answered(QDBusPendingCallWatcher* answer, Held by) {
    if (answer != asking_) return;  // handled already, by the destructor
    asking_ = nullptr;
    answer->deleteLater();
    if (answer->isError()) {
        // No screen saver service: the portal next; after that there is nothing to ask.
        if (by == Held::ScreenSaver && wanted_) AskPortal();
        return;
    }
    if (by == Held::ScreenSaver) {
        cookie_ = QDBusPendingReply<uint32_t>(*answer).value();
    } else {
        request_ = QDBusPendingReply<QDBusObjectPath>(*answer).value().path();
    }
    held_ = by;
    if (!wanted_) Release(closing_);
}

void ScreenSaverInhibit::Release(bool wait) {
    QDBusMessage call;
    switch (held_) {
        case Held::None:
            return;
        case Held::ScreenSaver:
            call = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver,
                                                  "UnInhibit");
            call << cookie_;
            break;
        case Held::Portal:
            call = QDBusMessage::createMethodCall(kPortal, request_, kPortalRequest, "Close");
            break;
    }
    held_ = Held::None;
    if (wait) {
        bus_.call(call, QDBus::Block, kCallTimeoutMs);
    } else {
        // The answer is of no use: the service drops the inhibit or it was gone already.
        call.setAutoStartService(false);
        bus_.asyncCall(call, kCallTimeoutMs);
    }
}

}  // namespace qtfront
