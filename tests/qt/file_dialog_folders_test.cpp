// The real program's file dialog in the window: a folder typed in is gone into, never taken
// for the file, and the program's keys work after the dialog.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "base/app_state.h"
#include "resources/vela5/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::Steps;
using qt_testing::VisibleWindow;

QFileDialog* FileDialog() {
    return VisibleWindow<QFileDialog>();
}

QLineEdit* NameEdit() {
    return FileDialog()->findChild<QLineEdit*>("fileNameEdit");
}

QDialog* About() {
    return VisibleWindow<QDialog>([](QDialog* d) { return d->windowTitle() == "About vela5"; });
}

// Keys as the person presses them: through the window system, so that a modal window still
// open (or thought open) over the program's window would swallow them.
void PressKeys(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key, Qt::ControlModifier);
}

enum class Answer { Enter, OpenButton };

// Types `name` into the dialog's name field and answers with Enter there or the Open button.
void Choose(const QString& name, Answer answer) {
    // The field has the focus while the person types, so the dialog keeps the text as typed.
    QApplication::setActiveWindow(FileDialog());
    NameEdit()->setFocus();
    NameEdit()->setText(name);
    if (answer == Answer::Enter) {
        QTest::keyClick(NameEdit(), Qt::Key_Return);
    } else {
        FileDialog()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    }
}

class FileDialogFolders : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        ASSERT_TRUE(QDir(scratch.path()).mkdir("maps"));
        for (const char* name : {"home.bmp", "home.ndx"}) {
            ASSERT_TRUE(QFile::copy(QString(TEST_SOURCE_DIR "/data/demo/") + name,
                                    scratch.filePath(QString("maps/") + name)));
        }
        previous = QDir::currentPath();
        QDir::setCurrent(scratch.path());
    }
    void TearDown() override {
        QDir::setCurrent(previous);
        QtFrontEndTest::TearDown();
    }
    QTemporaryDir scratch;
    QString previous;
};

TEST_F(FileDialogFolders, AFolderIsGoneIntoAndTheKeysWorkAfterTheLoad) {
    for (Answer answer : {Answer::Enter, Answer::OpenButton}) {
        SCOPED_TRACE(answer == Answer::Enter ? "Enter" : "Open");
        platform::ResetPlatform();
        ResetAppState();
        frontEnd->Start();
        QWidget* window = frontEnd->Window();
        QString maps = QDir(scratch.filePath("maps")).absolutePath();
        Steps person({
            {"the warning", [] { return VisibleWindow<QMessageBox>() != nullptr; },
             [] { VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click(); }},
            {"the map", [] { return platform::ModalDepth() == 0; },
             [] { PostMessageW(platform::MainWindow(), WM_COMMAND, IDM_LOAD, 0); }},
            {"the image's dialog", [] { return FileDialog() != nullptr; },
             [answer] { Choose("maps", answer); }},
            {"the folder's files", [&] { return FileDialog()->directory().absolutePath() == maps; },
             [answer] {
                 // Still the image's dialog: the program has no answer yet.
                 EXPECT_EQ(platform::ModalDepth(), 1);
                 EXPECT_EQ(VisibleWindow<QMessageBox>(), nullptr);
                 EXPECT_EQ(NameEdit()->text(), "");
                 EXPECT_EQ(appState.mapLoaded, 0);
                 Choose("home.bmp", answer);
             }},
            // It opens beside the image just chosen.
            {"the calibration's dialog in the image's folder",
             [&] {
                 return appState.mapLoaded == 1 && FileDialog() != nullptr &&
                        FileDialog()->directory().absolutePath() == maps;
             },
             [answer] { Choose("home.ndx", answer); }},
            {"the loaded map", [] { return platform::ModalDepth() == 0; },
             [window] {
                 EXPECT_EQ(QString::fromUtf16(appState.mapImagePath),
                           QDir::toNativeSeparators(QDir::current().filePath("maps/home.bmp")));
                 EXPECT_EQ(QString::fromUtf16(appState.calibrationPath),
                           QDir::toNativeSeparators(QDir::current().filePath("maps/home.ndx")));
                 EXPECT_EQ(VisibleWindow<QFileDialog>(), nullptr);
                 PressKeys(window, Qt::Key_A);
             }},
            {"About by Ctrl+A", [] { return About() != nullptr; },
             [] { About()->findChild<QPushButton*>("captionOk")->click(); }},
            {"About closed", [] { return About() == nullptr && platform::ModalDepth() == 0; },
             [window] { PressKeys(window, Qt::Key_Q); }},
        });
        EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
        EXPECT_TRUE(person.Done()) << person.Waiting();
        EXPECT_EQ(platform::MainWindow(), nullptr);  // Ctrl+Q ended the program
    }
}

}  // namespace
