// The Qt front end's tests: one QApplication for the whole run, on the offscreen platform
// unless the environment names another, with the logs' journals in a scratch state folder and
// no ports file of the user's.
#include <gtest/gtest.h>

#include <QApplication>

#include "frontends/qt/window_style.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_STATE_HOME", TEST_BINARY_DIR "/test-state/qt");
    qputenv("XDG_CONFIG_HOME", TEST_BINARY_DIR "/test-config/qt");
    QApplication application(argc, argv);
    qtfront::UseWindowStyle();  // as the program's own main
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
