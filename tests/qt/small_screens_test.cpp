// The real program's windows on the screen sizes of handhelds (VELA5_SCREEN): message boxes,
// dialogs, the file dialog and the menus all open inside the program's screen, and on these
// small screens the file dialog takes the whole of it.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "base/app_state.h"
#include "resources/vela5/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::CountingFrontEnd;
using qt_testing::Steps;
using qt_testing::VisibleWindow;

// Keeps no state of its own: StartWithScreen swaps the inherited frontEnd, so one test can go
// through several sizes. Whatever was fetched from the old front end, its Window() above all, must
// be fetched again after each call.
class SmallScreens : public qt_testing::QtFrontEndTest {
  protected:
    // The window as the program's main makes it for VELA5_SCREEN=`size`.
    void StartWithScreen(const char* size) {
        frontEnd.reset();
        platform::ResetPlatform();
        ResetAppState();
        // The variable is set only around ChosenScreenSize, so the size does not stay in the
        // environment for whatever runs next in this process.
        qputenv("VELA5_SCREEN", size);
        QSize screen = qtfront::ChosenScreenSize();
        qunsetenv("VELA5_SCREEN");
        platform::SetScreenSize(screen.width(), screen.height());
        frontEnd = std::make_unique<CountingFrontEnd>(screen);
        frontEnd->Start();
    }
};

// Where `window` lies on the display, frame included, lies inside `area`.
void ExpectInside(const QWidget* window, const QRect& area, const char* what) {
    // ASSERT_NE returns from this helper alone and the caller goes on, so the callers use it in
    // steps whose condition has already found the window.
    ASSERT_NE(window, nullptr) << what;
    QRect placed = window->frameGeometry();
    // Touching edges count as inside: a 240x320 window exactly over a 240x320 area passes.
    EXPECT_TRUE(area.contains(placed)) << what << ": " << placed.x() << "," << placed.y() << " "
                                       << placed.width() << "x" << placed.height();
}

// Every part of the dialog shown lies inside it, none cut off by its edges.
void ExpectPartsInside(const QWidget* dialog) {
    // Direct children only, because geometry() is relative to the parent: a grandchild's numbers
    // could not be held against the dialog's own rect.
    for (const QWidget* part : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!part->isVisible() || part->isWindow()) continue;
        EXPECT_TRUE(dialog->rect().contains(part->geometry()))
            << qPrintable(part->objectName()) << " at " << part->x() << "," << part->y() << " "
            << part->width() << "x" << part->height();
    }
}

// Pop-ups are told apart by the exact text of their first item: "x1" is Tools, "load" is Shape and
// "blue" is pen color.
QMenu* ShownMenu(const QString& firstItem) {
    return VisibleWindow<QMenu>(
        [&](QMenu* menu) { return menu->actions().value(0)->text() == firstItem; });
}

// Opens the pop-up of `menu`'s item `text` as the person's pointer on it does.
void OpenSubMenu(QMenu* menu, const QString& text) {
    // A text that matches no item does nothing here; the step that waits for the sub-menu then
    // stays unmet.
    for (QAction* action : menu->actions()) {
        if (action->text() == text) menu->setActiveAction(action);
    }
}

// Found by title, since message boxes and the file dialog are QDialogs too. The null after it
// closes is what the last step waits for.
QDialog* About() {
    return VisibleWindow<QDialog>([](QDialog* d) { return d->windowTitle() == "About vela5"; });
}

TEST_F(SmallScreens, EveryWindowOpensInsideTheScreen) {
    for (const char* size : {"240x320", "480x640", "800x480"}) {
        SCOPED_TRACE(size);
        StartWithScreen(size);
        QWidget* window = frontEnd->Window();
        // Where the screen lies once the window has taken its place, full screen.
        QRect area;
        // Fills `area` for the later steps, which hold it by reference. The size comes from the
        // program's screen, not the widget, because the full-screen window covers the whole
        // display and may be larger.
        auto place = [&] {
            platform::ScreenImage screen = platform::Screen();
            area = QRect(window->mapToGlobal(QPoint(0, 0)), QSize(screen.width, screen.height));
            EXPECT_EQ(QString("%1x%2").arg(area.width()).arg(area.height()), size);
        };
        auto tools = [this]() -> QPushButton* {
            for (auto* button : frontEnd->MenuBar()->findChildren<QPushButton*>())
                if (button->text() == "Tools") return button;
            return nullptr;
        };
        // Each step has a name, a condition to wait for and an action, carried out while AppMain
        // below is running.
        Steps person({
            {"the warning in the full-screen window",
             [window] {
                 // Waiting for full screen as well as the box matters: an origin measured earlier
                 // could be that of a window still to move.
                 return VisibleWindow<QMessageBox>() != nullptr && window->isFullScreen() &&
                        window->geometry() == window->screen()->geometry();
             },
             [&] {
                 place();
                 ExpectInside(VisibleWindow<QMessageBox>(), area, "the warning");
                 VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click();
             }},
            {"the map", [] { return platform::ModalDepth() == 0; },
             [&] {
                 // mouseClick takes window coordinates, so the global origin is subtracted:
                 // 240x320 gives (119, 159). The menu bar is expected after this tap.
                 QTest::mouseClick(window, Qt::LeftButton, {}, area.center() - area.topLeft());
             }},
            {"the menu bar", [&] { return frontEnd->MenuBar()->isVisible(); },
             [&] { tools()->click(); }},
            {"Tools", [] { return ShownMenu("x1") != nullptr; },
             [&] {
                 ExpectInside(ShownMenu("x1"), area, "Tools");
                 OpenSubMenu(ShownMenu("x1"), "Shape");
             }},
            {"Shape", [] { return ShownMenu("load") != nullptr; },
             [&] {
                 ExpectInside(ShownMenu("load"), area, "Tools > Shape");
                 OpenSubMenu(ShownMenu("load"), "pen color");
             }},
            {"pen color", [] { return ShownMenu("blue") != nullptr; },
             [&] {
                 ExpectInside(ShownMenu("blue"), area, "Tools > Shape > pen color");
                 ShownMenu("x1")->hide();
                 // Posted, so the step returns before the program handles the command and opens
                 // the file dialog.
                 PostMessageW(platform::MainWindow(), WM_COMMAND, IDM_LOAD, 0);
             }},
            {"the file dialog", [] { return VisibleWindow<QFileDialog>() != nullptr; },
             [&] {
                 QFileDialog* shown = VisibleWindow<QFileDialog>();
                 EXPECT_EQ(shown->frameGeometry(), area);  // the whole screen
                 ExpectPartsInside(shown);
                 // Cancelling still leads to a message box, which the next step checks and
                 // answers.
                 shown->reject();
             }},
            {"its box", [] { return VisibleWindow<QMessageBox>() != nullptr; },
             [&] {
                 ExpectInside(VisibleWindow<QMessageBox>(), area, "can't open file");
                 VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click();
             }},
            {"the map again", [] { return platform::ModalDepth() == 0; },
             [&] { QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); }},
            {"About", [] { return About() != nullptr; },
             [&] {
                 ExpectInside(About(), area, "About");
                 About()->findChild<QPushButton*>("captionOk")->click();
             }},
            {"About closed", [] { return About() == nullptr && platform::ModalDepth() == 0; },
             [&] { window->close(); }},
        });
        // Returns once the last step has closed the window; Done() then tells a full run from one
        // that ended early, and Waiting() goes into the failure message.
        EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
        EXPECT_TRUE(person.Done()) << person.Waiting();
    }
}

}  // namespace
