// The input panel's tests: the Qt front end on the offscreen platform with the recording
// keyboard loaded, as a phone's keyboard would be.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtPlugin>

#include "frontends/qt/window_style.h"

Q_IMPORT_PLUGIN(RecordingKeyboardPlugin)

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_IM_MODULE", "recording");
    qputenv("XDG_STATE_HOME", TEST_BINARY_DIR "/test-state/qt");  // the journals' scratch folder
    QApplication application(argc, argv);
    qtfront::UseWindowStyle();  // as the program's own main
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
