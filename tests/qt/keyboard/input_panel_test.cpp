// The input panel is the on-screen keyboard: the program's SipShowIM shows and hides it
// through Qt's input method, and a keyboard the person opened is the panel open, which the
// Track command closes.
#include <QGuiApplication>
#include <QInputMethod>
#include <QMessageBox>
#include <QPushButton>

#include "platform/shell/shell.h"
#include "resources/command_ids.h"
#include "tests/qt/keyboard/recording_keyboard.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::RecordingKeyboard;
using qt_testing::Steps;
using qt_testing::VisibleWindow;

class InputPanel : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        keyboard = RecordingKeyboard::Loaded();
        ASSERT_NE(keyboard, nullptr);
        keyboard->hideInputPanel();
        keyboard->shows = keyboard->hides = 0;
    }
    RecordingKeyboard* keyboard = nullptr;
};

TEST_F(InputPanel, SipShowImShowsAndHidesTheKeyboard) {
    SipShowIM(SIPF_ON);
    EXPECT_TRUE(QGuiApplication::inputMethod()->isVisible());
    EXPECT_TRUE(platform::Shell().inputPanelOpen);
    SipShowIM(SIPF_ON);  // already open: not shown twice
    SipShowIM(SIPF_OFF);
    EXPECT_FALSE(keyboard->visible);
    EXPECT_FALSE(platform::Shell().inputPanelOpen);
    EXPECT_EQ(keyboard->shows, 1);
    EXPECT_EQ(keyboard->hides, 1);
}

TEST_F(InputPanel, AKeyboardThePersonOpenedIsClosedByTrackOn) {
    Steps person({
        {"the warning", [] { return VisibleWindow<QMessageBox>() != nullptr; },
         [] { VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click(); }},
        {"the map", [] { return platform::ModalDepth() == 0; },
         [&] {
             // As Qt does when the person taps into a text field.
             QGuiApplication::inputMethod()->show();
             EXPECT_TRUE(platform::Shell().inputPanelOpen);
             PostMessageW(platform::MainWindow(), WM_COMMAND, IDM_TRACK_ON, 0);
         }},
        {"the keyboard closed", [&] { return !keyboard->visible; },
         [&] {
             EXPECT_FALSE(platform::Shell().inputPanelOpen);
             EXPECT_EQ(keyboard->hides, 1);
             frontEnd->Window()->close();
         }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_TRUE(person.Done()) << person.Waiting();
}

}  // namespace
