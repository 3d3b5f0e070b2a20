// The real program in the Qt window: the driving warning, a tap bringing up the menu bar, an
// accelerator opening About with its caption OK button, and closing the window ending it.
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "base/app_state.h"
#include "frontends/qt/screen_widget.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/resources/resources.h"
#include "resources/vela5/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::Steps;
using qt_testing::VisibleWindow;

// Runs the real AppMain under Qt while a Steps timer plays the person, so its checks and clicks
// happen inside the program's own loops. In those tests the script is built first, AppMain then
// blocks until the script's last step closes the window, and the checks after it see the ended
// state. The input tests leave the program out: they put a recording window behind the same front
// end, send Qt events and read back the queued messages. The key tables are checked by direct
// calls. The fixture resets the global platform and `appState` before each of its tests.
class ProgramWindow : public qt_testing::QtFrontEndTest {};

// Null both before the dialog opens and after it closes, so the steps poll it for either change.
QDialog* About() {
    return VisibleWindow<QDialog>([](QDialog* d) { return d->windowTitle() == "About vela5"; });
}

TEST_F(ProgramWindow, WarnsShowsTheBarOnATapOpensAboutByItsKeyAndEndsOnClose) {
    QWidget* window = frontEnd->Window();
    QWidget* bar = frontEnd->MenuBar();
    // Must exist before AppMain is called, since its timer can only fire once a loop is running.
    // Its tick limit covers the whole script, not one step.
    Steps person({
        {"the warning", [] { return VisibleWindow<QMessageBox>() != nullptr; },
         [&] {
             QMessageBox* box = VisibleWindow<QMessageBox>();
             EXPECT_EQ(box->windowTitle(), "Warning!");
             EXPECT_EQ(box->text(), "Do not operate this program while driving!");
             EXPECT_TRUE(window->isVisible());
             // Ends the warning's modal loop, which brings ModalDepth back to 0, the condition the
             // next step waits for.
             box->button(QMessageBox::Ok)->click();
         }},
        {"the map", [] { return platform::ModalDepth() == 0; },
         [&] {
             EXPECT_TRUE(platform::Shell().menuBarExists);
             EXPECT_FALSE(bar->isVisible());       // hidden at start
             EXPECT_TRUE(window->isFullScreen());  // the task bar is hidden
             QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(120, 160));
         }},
        {"the bar", [&] { return bar->isVisible(); },
         [&] {
             EXPECT_TRUE(platform::Shell().menuBarVisible);
             // Over the bottom of the program's screen, whatever the full-screen window's size.
             EXPECT_EQ(bar->geometry().bottom(), kHeight - 1);
             EXPECT_EQ(bar->width(), kWidth);
             // Left by the tap of the step before: the press that shows the bar also records where
             // it landed.
             EXPECT_EQ(appState.panStartX, 120);
             EXPECT_EQ(appState.panStartY, 160);
             QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
         }},
        {"About", [] { return About() != nullptr; },
         [] {
             auto* ok = About()->findChild<QPushButton*>("captionOk");
             // A failed ASSERT here leaves only this lambda; About then stays open and the tick
             // limit ends the run.
             ASSERT_NE(ok, nullptr);
             ok->click();
         }},
        {"About closed", [] { return About() == nullptr && platform::ModalDepth() == 0; },
         [&] { window->close(); }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    // Catches a program that ended before its script did, and names the step it was at. A script
    // that ran out of ticks has already reported its own failure.
    EXPECT_TRUE(person.Done()) << person.Waiting();
    EXPECT_EQ(platform::MainWindow(), nullptr);
}

TEST_F(ProgramWindow, AboutShowsItsTextsAndTheIconInsideIt) {
    // The expected texts are read from the edition's own template, so rewording the dialog needs
    // no change here, apart from the version line below.
    auto* about = static_cast<const DialogTemplate*>(
        LoadResource(&editionResources,
                     FindResourceW(&editionResources, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG)));
    ASSERT_NE(about, nullptr);
    QWidget* window = frontEnd->Window();
    Steps person({
        {"the warning", [] { return VisibleWindow<QMessageBox>() != nullptr; },
         [] { VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click(); }},
        {"the map", [] { return platform::ModalDepth() == 0; },
         [&] { QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); }},
        {"About", [] { return About() != nullptr; },
         [&] {
             QDialog* shown = About();
             QStringList texts;
             for (const QLabel* label : shown->findChildren<QLabel*>()) {
                 // A label's geometry is in its parent's coordinates, so this comparison holds for
                 // labels placed directly on the dialog.
                 EXPECT_TRUE(shown->rect().contains(label->geometry()))
                     << qPrintable(label->text());
                 // The icon's label has a pixmap and no text; its place is checked above, but it
                 // must not enter the list of texts.
                 if (label->text().isEmpty()) continue;
                 texts << label->text();
                 // Whole, not cut off at the label's edge.
                 QRect box = label->contentsRect();
                 // The height of 1000 leaves room to wrap freely, so the result is what the text
                 // needs: three lines in a label two lines high come out taller than the box and
                 // fail.
                 QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 1000),
                                                                  Qt::TextWordWrap, label->text());
                 EXPECT_LE(needed.width(), box.width()) << qPrintable(label->text());
                 EXPECT_LE(needed.height(), box.height()) << qPrintable(label->text());
             }
             QStringList expected;
             int icons = 0;
             for (const DialogControl& control : about->controls) {
                 // An empty Static control would be listed here but skipped among the labels, so
                 // the template must have none.
                 if (control.kind == DialogControlKind::Static)
                     expected << QString::fromUtf16(control.text);
                 icons += control.kind == DialogControlKind::Icon ? 1 : 0;
             }
             // Compares order as well as content: the labels must be created in the order of the
             // template's controls.
             EXPECT_EQ(texts, expected);
             // A fixed text, because two empty lists would also compare equal.
             EXPECT_TRUE(expected.contains("ROVINA Version 0.1"));
             // The icon's place shows the edition's icon, painted.
             ASSERT_EQ(icons, 1);
             // Grabbing renders the dialog with its children into an image, so the check sees
             // painted pixels and not just a pixmap that was set.
             QImage drawn = shown->grab().toImage();
             int iconPixels = 0;
             for (const QLabel* label : shown->findChildren<QLabel*>()) {
                 if (label->pixmap().isNull()) continue;
                 QRect place = label->geometry();
                 // QRect's bottom and right are the last pixels inside, hence `<=`: a place at 10
                 // and 32 wide ends at 41.
                 for (int y = place.top(); y <= place.bottom(); ++y)
                     for (int x = place.left(); x <= place.right(); ++x)
                         iconPixels += drawn.pixel(x, y) != drawn.pixel(0, 0) ? 1 : 0;
             }
             // The corner pixel stands for the background; a blank place counts 0, and a few stray
             // pixels are not enough.
             EXPECT_GT(iconPixels, 100);
             shown->findChild<QPushButton*>("captionOk")->click();
         }},
        {"About closed", [] { return About() == nullptr && platform::ModalDepth() == 0; },
         [&] { window->close(); }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_TRUE(person.Done()) << person.Waiting();
}

class WindowInput : public qt_testing::QtFrontEndTest {
  protected:
    // The base goes first because it resets the platform, which the new window must come after. If
    // the creation fails, the test body does not run.
    void SetUp() override {
        QtFrontEndTest::SetUp();
        ASSERT_NE(qt_testing::RecordingWindow::Create(), nullptr);
    }
    // The messages the input queued, in order.
    static std::vector<MSG> Queued() {
        // Posted first so that the loop ends by itself: the quit is handed out after the messages
        // already queued. They are only collected, never dispatched.
        PostQuitMessage(0);
        std::vector<MSG> queued;
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0)) {
            if (message.message != WM_PAINT) queued.push_back(message);
        }
        return queued;
    }
};

TEST_F(WindowInput, TheStylusMovesOnlyWhileItTouches) {
    QWidget* window = frontEnd->Window();
    // A drag with the other button is no stylus, before or after the stylus's own.
    auto rightDrag = [window](QPoint from, QPoint to) {
        QTest::mousePress(window, Qt::RightButton, {}, from);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::RightButton, {}, to);
    };
    // If this press counted as a touch, its move would show up as a WM_MOUSEMOVE at 6, 6 ahead of
    // the expected three.
    rightDrag(QPoint(5, 5), QPoint(6, 6));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(window, QPoint(30, 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(31, 41));
    // Repeated after the release to show that the touch has really ended and a later move sends
    // nothing.
    rightDrag(QPoint(50, 60), QPoint(51, 61));
    struct Expected {
        UINT message;
        WPARAM wParam;
        int x;
        int y;
    };
    const Expected expected[] = {
        {WM_LBUTTONDOWN, 1, 10, 20},
        {WM_MOUSEMOVE, 1, 30, 40},
        {WM_LBUTTONUP, 0, 31, 41},
    };
    std::vector<MSG> queued = Queued();
    // Fatal, because the loop below indexes `expected` by the size of `queued`.
    ASSERT_EQ(queued.size(), std::size(expected));
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[i].message, expected[i].message);
        EXPECT_EQ(queued[i].wParam, expected[i].wParam);
        // Both coordinates share lParam, x in the low word and y in the high one: 10, 20 travels
        // as 0x0014000A.
        EXPECT_EQ(LOWORD(static_cast<uintptr_t>(queued[i].lParam)), expected[i].x);
        EXPECT_EQ(HIWORD(static_cast<uintptr_t>(queued[i].lParam)), expected[i].y);
    }
}

TEST_F(WindowInput, KeysCarryTheirModifiersAndAltMakesSystemKeys) {
    QWidget* window = frontEnd->Window();
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
    // Shift alone has no virtual key, so four clicks give three key-down messages.
    QTest::keyClick(window, Qt::Key_Shift);
    std::vector<MSG> keys;
    for (const MSG& message : Queued()) {
        // Both kinds must pass, or the Alt+F4 press would be dropped; other messages of a click
        // are ignored.
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
            keys.push_back(message);
    }
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(keys[0].wParam, VK_LEFT);
    EXPECT_EQ(keys[0].keyModifiers, 0u);
    EXPECT_EQ(keys[1].message, WM_KEYDOWN);
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('Q'));
    EXPECT_EQ(keys[1].keyModifiers, MOD_CONTROL);
    EXPECT_EQ(keys[2].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[2].wParam, VK_F4);
    EXPECT_EQ(keys[2].keyModifiers, MOD_ALT);
}

TEST(KeyCodes, QtKeysBecomeTheProgramsVirtualKeys) {
    struct Case {
        int qtKey;
        UINT virtualKey;
    };
    // Letters and digits map to their character codes, both Enter keys to one code, and lone
    // modifiers or unknown keys to 0, meaning no key.
    const Case cases[] = {
        {Qt::Key_Left, VK_LEFT},    {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},  {Qt::Key_Down, VK_DOWN},
        {Qt::Key_A, 'A'},           {Qt::Key_Q, 'Q'},
        {Qt::Key_Z, 'Z'},           {Qt::Key_0, '0'},
        {Qt::Key_9, '9'},           {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_F1, 0x70},         {Qt::Key_F4, VK_F4},
        {Qt::Key_Shift, 0},         {Qt::Key_Control, 0},
        {Qt::Key_unknown, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtfront::VirtualKeyOf(c.qtKey), c.virtualKey) << std::hex << c.qtKey;
    }
    EXPECT_EQ(qtfront::KeyModifiersOf(Qt::ControlModifier | Qt::AltModifier),
              MOD_CONTROL | MOD_ALT);
    // The keypad flag has no counterpart and must vanish without disturbing Shift.
    EXPECT_EQ(qtfront::KeyModifiersOf(Qt::ShiftModifier | Qt::KeypadModifier), MOD_SHIFT);
}

}  // namespace
