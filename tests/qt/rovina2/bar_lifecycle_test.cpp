// The real rovina2 program in the Qt window: the task bar (the window out of full screen) and
// the command bar through start, the bar commands, a tap, Go, About by its key and the close
// button; and a second start opening a second window.
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/main_window.h"
#include "base/app_state.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::Steps;
using qt_testing::VisibleWindow;

QDialog* About() {
    return VisibleWindow<QDialog>([](QDialog* d) { return d->windowTitle() == "About rovina2"; });
}

class Rovina2Bars : public qt_testing::QtFrontEndTest {
  protected:
    QMenuBar* Bar() const { return qobject_cast<QMenuBar*>(frontEnd->CommandBar()); }
    // Chooses the command bar's item at a path of texts, as a click on it does.
    void Choose(const QStringList& path) const {
        QList<QAction*> level = Bar()->actions();
        QAction* found = nullptr;
        for (const QString& text : path) {
            found = nullptr;
            for (QAction* action : level) {
                if (action->text() == text) found = action;
            }
            ASSERT_NE(found, nullptr) << path.join("/").toStdString();
            if (found->menu() != nullptr) level = found->menu()->actions();
        }
        found->trigger();
    }
    // The bars as a person sees them: the command bar, and the task bar beside a window that is
    // not full screen.
    bool Bars(bool commandBar, bool taskBar) const {
        return Bar()->isVisible() == commandBar && frontEnd->Window()->isFullScreen() == !taskBar &&
               platform::Shell().taskBarVisible == taskBar;
    }
    static std::function<bool()> Box(const QString& text) {
        return [text] {
            QMessageBox* box = VisibleWindow<QMessageBox>();
            return box != nullptr && box->text() == text;
        };
    }
    static void AnswerBox() { VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click(); }
    static bool Idle() { return platform::ModalDepth() == 0; }
};

TEST_F(Rovina2Bars, ShownAtStartHiddenAndShownAsTheStateAndLifecycleSay) {
    QWidget* window = frontEnd->Window();
    auto tap = [window] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(120, 200)); };
    Steps person({
        {"the warning", Box("Do not operate this program while driving!"),
         [&] {
             EXPECT_TRUE(Bars(true, true)) << "both bars at start";
             EXPECT_EQ(Bar()->geometry().top(), 0);
             AnswerBox();
         }},
        {"the map", Idle,
         [&] {
             Choose({"Tools", "TbarOFF"});
         }},
        {"TbarOFF hid both", [&] { return Bars(false, false); },
         [&] {
             Choose({"Tools", "TbarON"});
         }},
        {"TbarON showed the task bar only", [&] { return Bars(false, true); }, tap},
        {"a tap showed both", [&] { return Bars(true, true); },
         [&] {
             EXPECT_EQ(appState.panStartX, 120);
             EXPECT_EQ(appState.panStartY, 200);
             Choose({"Track"});
         }},
        {"Track hid both", [&] { return Bars(false, false); },
         [&] {
             EXPECT_EQ(appState.trackOn, 1);
             Choose({"Tools", "Track", "off"});
         }},
        {"Track off showed the task bar only", [&] { return Bars(false, true); },
         [&] {
             EXPECT_EQ(appState.trackOn, 0);
             tap();
         }},
        {"the tap before Go", [&] { return Bars(true, true); }, [&] { Choose({"&Go"}); }},
        {"Starting GPS", Box("Starting GPS"), AnswerBox},
        {"no port", Box("COM port not responding!"),
         [&] {
             EXPECT_TRUE(Bars(false, false)) << "Go hid both";
             AnswerBox();
         }},
        {"polling nothing", Idle,
         [&] {
             EXPECT_EQ(appState.gpsRunning, 1);
             tap();
         }},
        // Accelerator table 3: Alt with the character "/" opens About beside the bar's letters.
        {"the tap after Go", [&] { return Bars(true, true); },
         [&] { QTest::keyClick(window, Qt::Key_Slash, Qt::AltModifier); }},
        {"About", [] { return About() != nullptr; },
         [] { About()->findChild<QPushButton*>("captionOk")->click(); }},
        {"About closed", [] { return About() == nullptr && Idle(); },
         [&] { Bar()->findChild<QToolButton*>("commandBarClose")->click(); }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_TRUE(person.Done()) << person.Waiting();
    EXPECT_EQ(platform::MainWindow(), nullptr);
    EXPECT_TRUE(platform::Shell().taskBarVisible) << "WM_DESTROY shows the task bar";
    EXPECT_FALSE(Bar()->isVisible());
}

TEST_F(Rovina2Bars, ASecondStartOpensASecondWindow) {
    HWND first = nullptr;
    HWND second = nullptr;
    Steps person({
        {"the warning", Box("Do not operate this program while driving!"),
         [&] {
             first = appState.mainWindow;
             AnswerBox();
         }},
        {"the map", Idle,
         [&] {
             // From a timer of its own: the steps' timer does not fire inside its own call.
             QTimer::singleShot(0, [&] {
                 EXPECT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
                 second = appState.mainWindow;
                 DestroyWindow(second);
                 DestroyWindow(first);
             });
         }},
        // Runs inside the second start.
        {"the second warning", Box("Do not operate this program while driving!"),
         [&] {
             EXPECT_NE(appState.mainWindow, first);
             EXPECT_TRUE(IsWindowVisible(first));
             EXPECT_TRUE(IsWindowVisible(appState.mainWindow));
             AnswerBox();
         }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_TRUE(person.Done()) << person.Waiting();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, first);
}

}  // namespace
