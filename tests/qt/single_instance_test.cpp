// A second start of the built vela5 while the program runs: it finds the running window, asks
// it to come to the front and ends with 0, without a window of its own.
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::Steps;
using qt_testing::VisibleWindow;

class RaiseCountingFrontEnd : public qtfront::QtFrontEnd {
  public:
    using QtFrontEnd::QtFrontEnd;
    void RaiseWindow(HWND window) override {
        if (window == platform::MainWindow()) ++raises;
        QtFrontEnd::RaiseWindow(window);
    }
    int raises = 0;
};

TEST(SingleInstance, ASecondStartRaisesTheRunningWindowAndEndsWithZero) {
    // The sockets of shared windows live in the user's runtime folder: one of the test's own.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    platform::ResetPlatform();
    ResetAppState();
    platform::SetScreenSize(240, 320);
    platform::ShareWindowsAcrossProcesses(true);
    RaiseCountingFrontEnd frontEnd(QSize(240, 320));
    frontEnd.Start();

    QProcess second;
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    Steps person({
        {"the warning", [] { return VisibleWindow<QMessageBox>() != nullptr; },
         [&] { second.start(VELA5_PROGRAM, {}); }},
        {"the second start ended and raised the window",
         [&] { return second.state() == QProcess::NotRunning && frontEnd.raises > 0; },
         [&] {
             EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
             EXPECT_EQ(second.exitCode(), 0);
             VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click();
         }},
        {"the map", [] { return platform::ModalDepth() == 0; },
         [&] { frontEnd.Window()->close(); }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_TRUE(person.Done()) << person.Waiting();
    EXPECT_EQ(frontEnd.raises, 1);
    platform::ResetPlatform();
    if (oldRuntime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
}

}  // namespace
