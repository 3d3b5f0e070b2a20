// Message boxes, file dialogs and template dialogs shown by the Qt front end and answered by
// the test while the platform's modal loop keeps the window painting underneath.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "frontends/qt/modal_widgets.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::RecordingWindow;
using qt_testing::Steps;
using qt_testing::VisibleWindow;

// Commands of these tests alone. Each test's onCommand handler decides what they open, so they
// only have to differ from each other.
constexpr WORD kOpenBox = 100;
constexpr WORD kOpenFile = 101;

// Each test installs a handler that makes a blocking modal call, then lets Run post the command
// that reaches it. The steps do their work while that call is still waiting, and the results are
// checked after Run returns.
class ModalWindows : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        window = RecordingWindow::Create();
        ASSERT_NE(window, nullptr);
    }

    // Runs the loop with `steps`, after the window was sent `command`; the last step quits.
    void Run(WORD command, std::vector<Steps::Step> steps) {
        // The quit waits until no modal loop is left, so a box that is still open shows up as a
        // step that never became ready instead of being cut off by the quit.
        steps.push_back(
            {"quit", [] { return platform::ModalDepth() == 0; }, [] { PostQuitMessage(0); }});
        Steps person(std::move(steps));
        // Posted, not sent: the handler blocks in its modal call, so it must start from inside the
        // loop, with the steps already in place to answer it.
        PostMessageW(window, WM_COMMAND, command, 0);
        qt_testing::RunLoop();
        // A step whose condition never came true leaves Done() false, and Waiting() names it in
        // the failure.
        EXPECT_TRUE(person.Done()) << person.Waiting();
    }

    HWND window = nullptr;
};

QMessageBox* OpenBox() {
    return VisibleWindow<QMessageBox>();
}

TEST_F(ModalWindows, AMessageBoxIsAnsweredWhileTheWindowKeepsPainting) {
    struct Case {
        UINT type;
        QMessageBox::StandardButton pressed;
        int result;
        QMessageBox::StandardButtons shown;
    };
    // Each row presses a button whose result differs from the other rows', so an answer that is
    // fixed or left over from an earlier row fails.
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::Ok},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL, QMessageBox::Ok | QMessageBox::Cancel},
        {MB_YESNO, QMessageBox::No, IDNO, QMessageBox::Yes | QMessageBox::No},
        {3, QMessageBox::Yes, IDYES, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // None of the expected results is -1, so a box that never opened cannot pass.
        int result = -1;
        // The handler refers to this round's `result` and `c`, so it has to be set anew in each
        // round before Run posts the command.
        RecordingWindow::onCommand = [&](WORD id) {
            if (id == kOpenBox)
                result = MessageBoxW(window, u"Line one\nline two", u"Note", c.type);
        };
        int paintsAtOpen = 0;
        int updatesAtOpen = 0;
        Run(kOpenBox, {{"the box", [] { return OpenBox() != nullptr; },
                        [&] {
                            // The counts are taken once the box is up, so that paints made before
                            // it opened don't count. With 4 paints here, the next step waits for
                            // the 7th, and for three more screen updates as well.
                            paintsAtOpen = RecordingWindow::paints;
                            updatesAtOpen = frontEnd->screenUpdates;
                            QMessageBox* box = OpenBox();
                            EXPECT_EQ(box->windowTitle(), "Note");
                            EXPECT_EQ(box->text(), "Line one\nline two");
                            EXPECT_EQ(box->standardButtons(), c.shown);
                            EXPECT_EQ(platform::ModalDepth(), 1);
                        }},
                       {"paints under the box",
                        [&] {
                            return RecordingWindow::paints >= paintsAtOpen + 3 &&
                                   frontEnd->screenUpdates >= updatesAtOpen + 3;
                        },
                        [&] { OpenBox()->button(c.pressed)->click(); }}});
        // Run has returned, so the handler's MessageBoxW has too, and `result` is final.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(OpenBox(), nullptr);
    }
}

TEST_F(ModalWindows, ABoxTheProgramEndedMakesWayForTheNextOne) {
    // The first box ends from the program's side (a script's answer in play mode), and the
    // next opens at once, before the first one's window has gone.
    int first = -1;
    int second = -1;
    // Both calls are made in one handler, so the second box opens as soon as the first call
    // returns, with no turn of the outer loop between them.
    RecordingWindow::onCommand = [&](WORD id) {
        if (id != kOpenBox) return;
        first = MessageBoxW(window, u"first", u"One", MB_OK);
        second = MessageBoxW(window, u"second", u"Two", MB_OKCANCEL);
    };
    // Found by text, because the first box's widget may still exist when the second one shows.
    auto box = [](const char* text) {
        return VisibleWindow<QMessageBox>([text](QMessageBox* b) { return b->text() == text; });
    };
    Run(kOpenBox, {{"the first box", [&] { return box("first") != nullptr; },
                    [] { platform::CloseModal(IDOK); }},
                   {"the second box", [&] { return box("second") != nullptr; },
                    [&] {
                        // The first box must be out of sight by now, though nobody pressed a
                        // button in it: CloseModal ended its loop from the program's side.
                        EXPECT_EQ(box("first"), nullptr);
                        box("second")->button(QMessageBox::Cancel)->click();
                    }}});
    EXPECT_EQ(first, IDOK);
    EXPECT_EQ(second, IDCANCEL);
    EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(ModalWindows, TheWindowShowsTheScreenAtOneToOne) {
    // The recording window alternates black and white; grab between two paints.
    Run(kOpenBox,
        {{"two paints", [] { return RecordingWindow::paints >= 2; },
          [&] {
              // Both images are brought to RGB32, where QImage's comparison ignores the unused top
              // byte of each pixel.
              QImage shown =
                  frontEnd->Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
              platform::ScreenImage screen = platform::Screen();
              ASSERT_EQ(shown.size(), QSize(screen.width, screen.height));
              // This QImage only wraps the screen's own buffer and copies nothing, so it is
              // compared at once, before another paint can change the pixels. A row is width * 4
              // bytes: 1920 for a width of 480.
              QImage expected(reinterpret_cast<const uchar*>(screen.pixels->data()), screen.width,
                              screen.height, screen.width * 4, QImage::Format_RGB32);
              EXPECT_EQ(shown, expected);
          }}});
}

// A file dialog request as the program makes it, answered by `steps`.
struct FileAnswer {
    BOOL confirmed = FALSE;
    // What the caller's buffer held after the call, whether it was confirmed or cancelled.
    std::u16string name;
};

class FileDialogs : public ModalWindows {
  protected:
    // Makes the request from inside the window's command handler, as a blocking call that `steps`
    // answer. `offered` is the name already in the buffer and must be shorter than 260 characters.
    FileAnswer Ask(DWORD flags, const std::u16string& offered, std::vector<Steps::Step> steps) {
        FileAnswer answer;
        RecordingWindow::onCommand = [&](WORD id) {
            if (id != kOpenFile) return;
            // Zeroed first, because copy() writes no terminator of its own.
            WCHAR buffer[260] = {};
            offered.copy(buffer, offered.size());
            // A named string, because the request keeps only a pointer into it and the call below
            // still reads it.
            std::u16string directory = dir.path().toStdU16String();
            OPENFILENAMEW request{};
            request.lStructSize = sizeof request;
            request.hwndOwner = window;
            // Pairs of label and pattern, each ended by a null. The literal's own terminator adds
            // the second null that closes the list.
            request.lpstrFilter = u"(*.txt)\0*.txt\0Maps\0*.bmp;*.jpg\0";
            request.lpstrFile = buffer;
            // Counted in characters, not bytes.
            request.nMaxFile = 260;
            request.lpstrInitialDir = directory.c_str();
            request.lpstrTitle = u"Open File";
            request.Flags = flags;
            answer.confirmed = GetOpenFileNameW(&request);
            answer.name = buffer;
        };
        Run(kOpenFile, std::move(steps));
        return answer;
    }
    static QFileDialog* OpenDialog() { return VisibleWindow<QFileDialog>(); }
    // The dialog's Open button (QFileDialog hides accept() behind QDialog's).
    static void Accept(QFileDialog* shown) { static_cast<QDialog*>(shown)->accept(); }
    std::u16string PathOf(const char* name) const { return dir.filePath(name).toStdU16String(); }

    QTemporaryDir dir;
};

TEST_F(FileDialogs, ShowsTheRequestAndConfirmsTheChosenName) {
    // The request below demands an existing file, so the name needs a real one behind it, even if
    // empty.
    QFile existing(dir.filePath("track.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    FileAnswer answer =
        Ask(OFN_FILEMUSTEXIST, u"track.txt",
            {{"the dialog", [] { return OpenDialog() != nullptr; },
              [&] {
                  QFileDialog* shown = OpenDialog();
                  EXPECT_EQ(shown->windowTitle(), "Open File");
                  // The first label already shows its pattern and stays as it is; the second gets
                  // its patterns added, with spaces for the semicolons.
                  EXPECT_EQ(shown->nameFilters(), (QStringList{"(*.txt)", "Maps (*.bmp *.jpg)"}));
                  EXPECT_EQ(shown->fileMode(), QFileDialog::ExistingFile);
                  // The steps drive the dialog as a Qt widget, which a native dialog would not
                  // allow.
                  EXPECT_TRUE(shown->testOption(QFileDialog::DontUseNativeDialog));
                  // The bare name that was offered is resolved against the request's initial
                  // folder.
                  EXPECT_EQ(shown->selectedFiles(), QStringList{dir.filePath("track.txt")});
                  Accept(shown);
              }}});
    EXPECT_TRUE(answer.confirmed);
    // Only "track.txt" went in; the full path comes back in the same buffer.
    EXPECT_EQ(answer.name, PathOf("track.txt"));
}

TEST_F(FileDialogs, ACancelLeavesTheCallersBufferAsItWas) {
    FileAnswer answer = Ask(
        0, u"home.bmp",
        {{"the dialog", [] { return OpenDialog() != nullptr; }, [] { OpenDialog()->reject(); }}});
    EXPECT_FALSE(answer.confirmed);
    EXPECT_EQ(answer.name, u"home.bmp");
}

TEST_F(FileDialogs, AMissingFileIsRefusedOrCreatedAsTheFlagsSay) {
    // Must exist: the dialog stays open with a warning, and a cancel ends it.
    FileAnswer refused =
        Ask(OFN_FILEMUSTEXIST, u"missing.txt",
            {{"the dialog", [] { return OpenDialog() != nullptr; },
              [] {
                  // In ExistingFile mode Qt's own accept() would stop the missing name, and the
                  // check under test would never be reached.
                  OpenDialog()->setFileMode(QFileDialog::AnyFile);  // let the name through
                  Accept(OpenDialog());
              }},
             {"the warning", [] { return OpenDialog()->findChild<QMessageBox*>() != nullptr; },
              [] {
                  // The warning adds no modal loop of its own; the program is still waiting in the
                  // file dialog's.
                  EXPECT_EQ(platform::ModalDepth(), 1);
                  QFileDialog* shown = OpenDialog();
                  // The warning is closed before the dialog that owns it, so that the cancel goes
                  // to a dialog with nothing open over it.
                  shown->findChild<QMessageBox*>()->close();
                  shown->reject();
              }}});
    EXPECT_FALSE(refused.confirmed);

    // Create prompt: a yes confirms the new name.
    FileAnswer created =
        Ask(OFN_CREATEPROMPT, u"new.txt",
            {{"the dialog", [] { return OpenDialog() != nullptr; }, [] { Accept(OpenDialog()); }},
             {"the question",
              [] {
                  // The box can exist before it is shown, so the step waits for both before it
                  // presses Yes.
                  auto* ask = OpenDialog()->findChild<QMessageBox*>();
                  return ask != nullptr && ask->isVisible();
              },
              [] {
                  EXPECT_EQ(platform::ModalDepth(), 1);  // still the file dialog's loop
                  OpenDialog()->findChild<QMessageBox*>()->button(QMessageBox::Yes)->click();
              }}});
    EXPECT_TRUE(created.confirmed);
    EXPECT_EQ(created.name, PathOf("new.txt"));
}

TEST(FileDialogFilters, BecomeQtNameFilters) {
    struct Case {
        std::u16string label;
        std::u16string pattern;
        const char* filter;
    };
    const Case cases[] = {
        {u"(*.ndx)", u"*.ndx", "(*.ndx)"},
        {u"Maps", u"*.bmp;*.jpg", "Maps (*.bmp *.jpg)"},
        {u"All", u"", "All (*)"},
        {u"", u"*.txt", "(*.txt)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtfront::QtNameFilter({c.label, c.pattern}), c.filter);
    }
}

// A dialog with an edit, a read-only multi-line edit and two buttons: the first shows what was
// typed in the read-only one, the second ends the dialog.
constexpr int kTyped = 10;
constexpr int kShown = 11;
constexpr int kCopy = 12;
constexpr int kEnd = 13;
// Positions and sizes are in dialog units, so the test converts them to pixels before it compares
// them with the widgets.
constexpr DialogControl kControls[] = {
    {DialogControlKind::Static, IDC_STATIC, u"Type here:", 4, 4, 80, 10},
    {DialogControlKind::Edit, kTyped, u"first", 4, 16, 120, 30, ES_MULTILINE | WS_TABSTOP},
    {DialogControlKind::Edit, kShown, nullptr, 4, 50, 120, 30, ES_MULTILINE | ES_READONLY},
    {DialogControlKind::Button, kCopy, u"Copy", 4, 84, 40, 14},
    {DialogControlKind::Button, kEnd, u"End", 50, 84, 40, 14},
};
constexpr DialogTemplate kTemplate = {900, u"Edits", 10, 20, 130, 102, WS_POPUP | WS_CAPTION,
                                      0,   kControls};

// At file scope because EditsProc is a plain function pointer and can capture nothing. The test
// clears it before use.
std::u16string copiedText;  // what the Copy button read from the edit

BOOL EditsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Set with the program's line ends; the widget has to show it as "a\nb".
        SetDlgItemTextW(dialog, kShown, u"a\r\nb");
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    // Room for 99 characters and the terminator, far more than these tests type.
    WCHAR text[100];
    switch (LOWORD(wParam)) {
        case kCopy:
            GetDlgItemTextW(dialog, kTyped, text, 100);
            copiedText = text;
            SetDlgItemTextW(dialog, kShown, text);
            return TRUE;
        case kEnd:
            // A value other than IDCANCEL, so the test can tell this ending from a cancel.
            EndDialog(dialog, 5);
            return TRUE;
        // Closing the dialog from the keyboard arrives as this command. The dialog ends only
        // because EndDialog is called here.
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
    }
}

QDialog* EditsDialog() {
    // Matched by title, since message boxes and file dialogs are QDialogs too.
    return VisibleWindow<QDialog>([](QDialog* d) { return d->windowTitle() == "Edits"; });
}

// Finds a control's widget by the template's identifier, which the front end stores as the
// "controlId" property. The dialog must be open, as its pointer is used unchecked; null means no
// widget of type T has that identifier.
template <typename T>
T* Control(int id) {
    for (T* widget : EditsDialog()->findChildren<T*>()) {
        if (widget->property("controlId") == id) return widget;
    }
    return nullptr;
}

TEST_F(ModalWindows, TemplateDialogsKeepTheirEditsInStepWithTheProgram) {
    INT_PTR result = 0;
    copiedText.clear();
    RecordingWindow::onCommand = [&](WORD id) {
        if (id == kOpenBox)
            result = DialogBoxIndirectParamW(nullptr, &kTemplate, window, EditsProc, 0);
    };
    Run(kOpenBox,
        {{"the dialog", [] { return EditsDialog() != nullptr; },
          [] {
              QDialog* shown = EditsDialog();
              EXPECT_EQ(shown->size(), QSize(platform::DialogUnitsToPixelsX(130),
                                             platform::DialogUnitsToPixelsY(102)));
              QPlainTextEdit* readOnly = Control<QPlainTextEdit>(kShown);
              ASSERT_NE(readOnly, nullptr);
              EXPECT_TRUE(readOnly->isReadOnly());
              EXPECT_EQ(readOnly->toPlainText(), "a\nb");
              EXPECT_EQ(
                  readOnly->geometry(),
                  QRect(platform::DialogUnitsToPixelsX(4), platform::DialogUnitsToPixelsY(50),
                        platform::DialogUnitsToPixelsX(120), platform::DialogUnitsToPixelsY(30)));
              EXPECT_EQ(Control<QPlainTextEdit>(kTyped)->toPlainText(), "first");
              // The text makes a full round: "x\ny" typed in the widget is read by the program as
              // "x\r\ny", written to the read-only edit, and shown there as "x\ny" again, which
              // the next step waits for.
              Control<QPlainTextEdit>(kTyped)->setPlainText("x\ny");
              Control<QPushButton>(kCopy)->click();
          }},
         {"the copy", [] { return Control<QPlainTextEdit>(kShown)->toPlainText() == "x\ny"; },
          [] { Control<QPushButton>(kEnd)->click(); }}});
    EXPECT_EQ(copiedText, u"x\r\ny");  // the program's line ends
    EXPECT_EQ(result, 5);
    EXPECT_EQ(EditsDialog(), nullptr);
}

TEST_F(ModalWindows, EscapeOnATemplateDialogIsItsCancel) {
    INT_PTR result = 0;
    RecordingWindow::onCommand = [&](WORD id) {
        if (id == kOpenBox)
            result = DialogBoxIndirectParamW(nullptr, &kTemplate, window, EditsProc, 0);
    };
    Run(kOpenBox,
        {{"the dialog", [] { return EditsDialog() != nullptr; }, [] { EditsDialog()->reject(); }}});
    // reject() is what Qt calls for Escape. The result comes from EditsProc's IDCANCEL case.
    EXPECT_EQ(result, IDCANCEL);
}

// Every dialog, box or file dialog the front end made and that is still alive.
int LiveModalWidgets() {
    int count = 0;
    // allWidgets() also lists hidden windows, so one that was closed but not yet deleted still
    // counts. Message boxes and file dialogs pass the cast because they derive from QDialog.
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<QDialog*>(widget) ? 1 : 0;
    return count;
}

TEST_F(ModalWindows, ClosedWindowsAreDeletedHoweverTheyEnded) {
    // Later counts are compared with this one and not with zero, so dialogs that were alive before
    // the test don't matter.
    const int before = LiveModalWidgets();
    RecordingWindow::onCommand = [&](WORD id) {
        if (id == kOpenBox) DialogBoxIndirectParamW(nullptr, &kTemplate, window, EditsProc, 0);
        // In this test kOpenFile opens a message box, not a file dialog.
        if (id == kOpenFile) MessageBoxW(window, u"text", u"Box", MB_OK);
    };
    // Deletion happens at a turn of the program's loop after the modal one ended: the run
    // quits only once the loop has turned so, or fails as never ready.
    const Steps::Step deleted{"the closed windows deleted",
                              [before] { return LiveModalWidgets() == before; }, [] {}};
    // Ended by the program (EndDialog), by the program's side of the loop, by the person.
    Run(kOpenBox, {{"the dialog", [] { return EditsDialog() != nullptr; },
                    [] { Control<QPushButton>(kEnd)->click(); }},
                   deleted});
    EXPECT_EQ(LiveModalWidgets(), before);
    // Here the loop ends while the person has not touched the box, so the front end has to close
    // and delete the widget itself.
    Run(kOpenFile,
        {{"the box", [] { return OpenBox() != nullptr; }, [] { platform::CloseModal(IDOK); }},
         deleted});
    EXPECT_EQ(LiveModalWidgets(), before);
    Run(kOpenFile, {{"the box", [] { return OpenBox() != nullptr; },
                     [] { OpenBox()->button(QMessageBox::Ok)->click(); }},
                    deleted});
    EXPECT_EQ(LiveModalWidgets(), before);
    // Destroyed with its owner: its loop ends without the program closing it.
    Run(kOpenBox,
        {{"the dialog", [] { return EditsDialog() != nullptr; }, [this] { DestroyWindow(window); }},
         deleted});
    // This case comes last because it destroys the window that Run posts its commands to.
    EXPECT_EQ(EditsDialog(), nullptr);
    EXPECT_EQ(LiveModalWidgets(), before);
}

}  // namespace
