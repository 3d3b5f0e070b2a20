// The manual log: the entries each opening of its dialog adds, its buttons, its file both ways,
// the limits of the notebook, and saves that fail without harming the file that was there.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/manual_log_dialog.h"
#include "logs/manual_log_file.h"
#include "logs/manual_log_text.h"
#include "platform/frontend.h"
#include "platform/text/text_encoding.h"
#include "resources/command_ids.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

// Drives the manual log dialog through a fake front end and checks the notebook text and counter
// in appState, the message boxes and the files on disk. A test lines up steps, Open adds "OK"
// after them, and the front end runs one step at each idle call of the modal loop. File dialogs
// are answered from fileAnswers, which has to be filled before the step that opens one. Some tests
// call WriteManualLog or ReadManualLog directly, without the notebook's dialog. The last test
// needs no window and checks the byte appender on small arrays.
constexpr int kField = IDC_MANUAL_LOG_TEXT;
// The space at the end belongs to the line: it is all that keeps one entry apart from the number
// of the next.
const std::u16string kFirstFix = u"12:35:19 12 58.8239 N 80 13.2349 E. ";
const std::u16string kSecondFix = u"12:40:02 12 58.9001 N 80 13.3012 E. ";

using Step = std::function<void(HWND dialog)>;

// Acts on the open dialog with the steps a test lines up, one each time the loop is idle, and
// keeps what the edit field showed when the dialog opened and when it closed.
class ManualLogFrontEnd : public testing_support::FakeFrontEnd {
  public:
    std::deque<Step> steps;
    // This list and the three after it grow by one element per dialog, so once the dialogs are
    // closed the same index means the same dialog in each.
    std::vector<std::u16string> shownAtOpen;
    std::vector<std::u16string> shownAtClose;
    std::vector<RECT> rects;
    std::vector<int> results;
    // Null outside an open dialog, which keeps Idle from running a step then.
    HWND dialog = nullptr;

    platform::IdleAction Idle(bool paintPending) override {
        if (platform::ModalDepth() > 0 && dialog != nullptr && !steps.empty()) {
            // The step is copied and taken off the queue before it runs. An idle call from inside
            // the step, for example while it has another dialog open, would then go on with the
            // next step instead of repeating this one.
            Step step = steps.front();
            steps.pop_front();
            step(dialog);
            return platform::IdleAction::Continue;
        }
        return FakeFrontEnd::Idle(paintPending);
    }
    void OpenDialog(HWND opened, const DialogTemplate&) override {
        dialog = opened;
        // Read before any step can run, so this is the text the program itself put into the field.
        shownAtOpen.push_back(FieldText(opened));
        RECT rect{};
        GetWindowRect(opened, &rect);
        rects.push_back(rect);
    }
    void CloseDialog(HWND closed, const DialogTemplate&, int result) override {
        shownAtClose.push_back(FieldText(closed));
        results.push_back(result);
        dialog = nullptr;
    }
    static std::u16string FieldText(HWND dialog) {
        std::u16string text;
        EXPECT_TRUE(platform::DialogControlText(dialog, kField, text));
        return text;
    }
};

// Only builds the step; the press happens when Idle runs it. The control is captured by value
// because the step outlives this call.
Step Press(int control) {
    return [control](HWND dialog) {
        EXPECT_TRUE(platform::PressDialogControl(dialog, control)) << control;
    };
}

// Replaces the whole field instead of adding to it, so a test that wants to keep the entry passes
// it along with the new text.
Step Type(std::u16string text) {
    return
        [text](HWND dialog) { EXPECT_TRUE(platform::SetDialogControlText(dialog, kField, text)); };
}

// Holds a reference to the caller's string, which therefore has to live until the dialog has
// closed. It receives the field's text as it is at this place in the order of steps.
Step Look(std::u16string& seen) {
    return [&seen](HWND dialog) { seen = ManualLogFrontEnd::FieldText(dialog); };
}

std::u16string Notebook() {
    return appState.manualLogText;
}

void SetNotebook(const std::u16string& text) {
    // Strictly less, because one element is needed for the terminator, which copy does not write.
    ASSERT_LT(text.size(), std::size(appState.manualLogText));
    text.copy(appState.manualLogText, text.size());
    appState.manualLogText[text.size()] = 0;
}

// The line and its terminator must fit positionText; the length is not checked here.
void SetPosition(const std::u16string& line) {
    line.copy(appState.fix.positionText, line.size());
    appState.fix.positionText[line.size()] = 0;
}

// The program started with its main window, a fix's position line and a scratch folder.
class ManualLog : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
        SetPosition(kFirstFix);
        MakeFolder("manual-log");
    }
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    // Opens the dialog, runs `steps` in it and presses "OK"; returns what it showed on opening.
    std::u16string Open(std::vector<Step> steps = {}) {
        frontEnd.steps.assign(steps.begin(), steps.end());
        // Runs after the caller's steps and closes the dialog, which lets RunManualLogDialog
        // return.
        frontEnd.steps.push_back(Press(IDOK));
        // Counted before the run, so that a dialog that fails to open gives "(not shown)" and not
        // the text of an earlier opening.
        const size_t opened = frontEnd.shownAtOpen.size();
        RunManualLogDialog(appState.mainWindow);
        EXPECT_TRUE(frontEnd.steps.empty()) << "the dialog closed before its last step";
        EXPECT_EQ(frontEnd.results.back(), IDOK);
        return frontEnd.shownAtOpen.size() > opened ? frontEnd.shownAtOpen.back() : u"(not shown)";
    }

    ManualLogFrontEnd frontEnd;
};

// Open returns the text read before "OK" was pressed, so these checks show that opening the dialog
// is what adds the entry, with the position line of that moment.
TEST_F(ManualLog, EachOpeningAddsTheNextNumberedEntryRightAfterTheLast) {
    EXPECT_EQ(Open(), u"1) " + kFirstFix);
    SetPosition(kSecondFix);
    EXPECT_EQ(Open(), u"1) " + kFirstFix + u"2) " + kSecondFix);
    EXPECT_EQ(Notebook(), u"1) " + kFirstFix + u"2) " + kSecondFix);
    EXPECT_EQ(appState.manualLogCounter, 2);
    EXPECT_TRUE(frontEnd.boxes.empty());

    // 125 x 137 dialog units are 188 x 206 pixels, in the middle of the 240 x 320 screen.
    const RECT centred = frontEnd.rects.back();
    // (240 - 188) / 2 = 26 from the left and (320 - 206) / 2 = 57 from the top.
    EXPECT_EQ(centred.left, 26);
    EXPECT_EQ(centred.top, 57);
    EXPECT_EQ(centred.right - centred.left, 188);
}

TEST_F(ManualLog, ClearEmptiesTheNotebookAndTheNumberingStartsAgain) {
    Open();
    Open();
    // Differs from the expected empty text, so the test also fails if the Look step never runs.
    std::u16string afterClear = u"unread";
    SetPosition(kSecondFix);
    // This third opening adds entry 3 before "Clear" runs, so three entries go. The "OK" after it
    // brings none of them back.
    Open({Press(IDC_MANUAL_LOG_CLEAR), Look(afterClear)});
    EXPECT_EQ(afterClear, u"");
    EXPECT_EQ(Notebook(), u"");
    EXPECT_EQ(appState.manualLogCounter, 0);
    EXPECT_EQ(Open(), u"1) " + kSecondFix);
}

TEST_F(ManualLog, WhatIsTypedJoinsTheNotebookOnlyThroughSave) {
    const std::u16string entry = u"1) " + kFirstFix;
    Open({Type(entry + u"a remark")});
    EXPECT_EQ(Notebook(), entry) << "\"OK\" leaves the remark out";
    EXPECT_EQ(Open(), entry + u"2) " + kFirstFix);

    // Deleting the first entry and adding a line: "Save" keeps both changes.
    const std::u16string edited = u"2) " + kFirstFix + u"kept\r\n";
    frontEnd.fileAnswers = {Path("log.txt")};
    // This is the third opening, so the counter is at 3 and the field shows a third entry until
    // Type replaces it. "Save" takes over the typed text but leaves the counter, which is why the
    // next entry is number 4 after number 2.
    Open({Type(edited), Press(IDC_MANUAL_LOG_SAVE)});
    EXPECT_EQ(Notebook(), edited);
    // The text is plain ASCII, so its UTF-8 form equals the file's one byte per character.
    EXPECT_EQ(ReadBytes("log.txt"), platform::ToUtf8(edited));
    EXPECT_EQ(Open(), edited + u"4) " + kFirstFix) << "the numbering goes on";
}

TEST_F(ManualLog, SaveThenReadCarriesEachCharacterAsOneByte) {
    // The low 8 bits of each character: é is the byte 233, Ł (U+0141) loses its high byte.
    const std::u16string typed = u"caf\u00e9 \u0141\r\n";
    // The first answer goes to "Save" and the second to "Read", in the order of the steps.
    frontEnd.fileAnswers = {Path("log.txt"), Path("log.txt")};
    std::u16string afterRead;
    Open({Type(typed), Press(IDC_MANUAL_LOG_SAVE), Press(IDC_MANUAL_LOG_CLEAR),
          Press(IDC_MANUAL_LOG_READ), Look(afterRead)});
    EXPECT_EQ(ReadBytes("log.txt"), std::string("caf\xE9 A\r\n"));
    EXPECT_EQ(afterRead, u"caf\u00e9 A\r\n");
    EXPECT_EQ(Notebook(), u"caf\u00e9 A\r\n");
    // Compared as a number to catch sign extension: the byte 0xE9 taken as a signed char would
    // become 0xFFE9 instead of 233.
    ASSERT_EQ(Notebook()[3], char16_t{233});
    EXPECT_TRUE(frontEnd.boxes.empty());

    // A file read after a clear shows exactly its characters; reading again appends it.
    WriteBytes("ten.txt", "0123456789");
    frontEnd.fileAnswers = {Path("ten.txt"), Path("ten.txt")};
    std::u16string once, twice;
    Open({Press(IDC_MANUAL_LOG_CLEAR), Press(IDC_MANUAL_LOG_READ), Look(once),
          Press(IDC_MANUAL_LOG_READ), Look(twice)});
    EXPECT_EQ(once, u"0123456789");
    EXPECT_EQ(twice, u"01234567890123456789");
    EXPECT_EQ(appState.manualLogCounter, 0) << "reading does not number anything";
}

// The notebook's journal follows every change as the notebook's "Read" would take it back;
// "Clear" keeps the notebook so far under a dated name. Saved and read as GPX, the notebook
// comes back as it was, characters above 255 too, which the text file cannot keep.
TEST_F(ManualLog, TheJournalFollowsTheNotebookAndGpxKeepsItWhole) {
    // Has to come before the first opening, which already writes the journal.
    UseAsStateHome(folder + "/state");
    const std::string journal = "state/movingmap/vela5-notebook.txt";
    Open();
    EXPECT_EQ(ReadBytes(journal), platform::ToUtf8(u"1) " + kFirstFix));
    const std::u16string remark = u"1) " + kFirstFix + u"\u0141\u00f3d\u017a\r\n";
    frontEnd.fileAnswers = {Path("notes.GPX"), Path("notes.GPX")};
    std::u16string afterRead;
    Open({Type(remark), Press(IDC_MANUAL_LOG_SAVE), Press(IDC_MANUAL_LOG_CLEAR),
          Press(IDC_MANUAL_LOG_READ), Look(afterRead)});
    EXPECT_EQ(afterRead, remark);
    // With start position 0, rfind can match only at the beginning, so this tests a prefix. It
    // also shows that the extension in capitals selects GPX.
    EXPECT_EQ(ReadBytes("notes.GPX").rfind("<?xml", 0), 0u);
    // The journal keeps the low 8 bits of each character: U+0141 becomes 0x41, "A", U+00F3 stays
    // 0xF3 and U+017A becomes 0x7A, "z". The literal is split after \xF3 because a hex escape
    // takes in every hex digit that follows, and "d" is one.
    EXPECT_EQ(ReadBytes(journal), std::string("1) ") + platform::ToUtf8(kFirstFix) +
                                      "A\xF3"
                                      "dz\r\n");
    DIR* dir = opendir((folder + "/state/movingmap").c_str());
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> kept;
    while (dirent* entry = readdir(dir)) {
        // The rest of the name is not known in advance, so the copy is found by its prefix. The
        // hyphen at the end of the prefix leaves out the journal itself, vela5-notebook.txt.
        if (std::string(entry->d_name).rfind("vela5-notebook-", 0) == 0)
            kept.push_back(entry->d_name);
    }
    closedir(dir);
    ASSERT_EQ(kept.size(), 1u) << "the clear kept the notebook before it";
    // The remark is in the copy because "Save" had moved it from the field into the notebook
    // before "Clear" ran.
    EXPECT_EQ(ReadBytes("state/movingmap/" + kept[0]), std::string("1) ") +
                                                           platform::ToUtf8(kFirstFix) +
                                                           "A\xF3"
                                                           "dz\r\n");
    RestoreStateHome();
}

TEST_F(ManualLog, TheFileDialogsAskAsTheProgramAlwaysHasAndKeepTheirOwnNames) {
    WriteBytes("in.txt", "x");
    frontEnd.fileAnswers = {Path("out.txt"), Path("in.txt"), Path("out2.txt")};
    ASSERT_TRUE(WriteManualLog(appState.mainWindow));
    ASSERT_TRUE(ReadManualLog(appState.mainWindow));
    ASSERT_TRUE(WriteManualLog(appState.mainWindow));
    // Fatal, because the loop below indexes three requests.
    ASSERT_EQ(frontEnd.fileDialogs.size(), 3u);

    const std::vector<platform::FileFilter> filters = {{u"(*.txt)", u"*.txt"},
                                                       {u"(*.TXT)", u"*.TXT"},
                                                       {u"(*.ndx)", u"*.ndx"},
                                                       {u"(*.gpx)", u"*.gpx"},
                                                       {u"All files", u"*"}};
    struct Expected {
        std::u16string offered;
        DWORD flags;
    };
    // Reading and saving remember their paths separately: the third request offers out.txt
    // although in.txt was chosen after it. Only reading demands a file that exists.
    const Expected expected[] = {
        {u"log.txt", OFN_EXPLORER | OFN_CREATEPROMPT},
        {u"log.txt", OFN_EXPLORER | OFN_FILEMUSTEXIST},  // not the name "Save" chose
        {Path("out.txt"), OFN_EXPLORER | OFN_CREATEPROMPT},
    };
    for (size_t i = 0; i < 3; ++i) {
        const platform::FileDialogRequest& request = frontEnd.fileDialogs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(request.title, u"Open File");
        EXPECT_EQ(request.name, expected[i].offered);
        EXPECT_EQ(request.flags, expected[i].flags);
        EXPECT_EQ(request.maxName, 259u);
        EXPECT_EQ(request.defaultExtension, u"");
        EXPECT_EQ(request.initialDirectory, u"");
        ASSERT_EQ(request.filters.size(), filters.size());
        for (size_t f = 0; f < filters.size(); ++f) {
            EXPECT_EQ(request.filters[f].label, filters[f].label);
            EXPECT_EQ(request.filters[f].pattern, filters[f].pattern);
        }
    }
    EXPECT_EQ(std::u16string(appState.logReadPath), Path("in.txt"));
    EXPECT_EQ(std::u16string(appState.logWritePath), Path("out2.txt"));
}

TEST_F(ManualLog, A30000CharacterNotebookTakesNoEntryButStillShowsInTheField) {
    struct Case {
        int length;
        bool entryAdded;
    };
    // What counts is the length before the entry. At 29999 the entry still goes in, and its 3 + 36
    // characters bring the notebook to 30038; at 30000 it is refused.
    for (const Case c : {Case{29999, true}, Case{30000, false}, Case{39999, false}}) {
        SCOPED_TRACE(c.length);
        frontEnd.boxes.clear();
        const std::u16string before(static_cast<size_t>(c.length), u'x');
        SetNotebook(before);
        // Any value but 0 would do: an added entry must then be number 8, and a refused one must
        // leave 7.
        appState.manualLogCounter = 7;
        const std::u16string shown = Open();
        if (c.entryAdded) {
            EXPECT_EQ(shown, before + u"8) " + kFirstFix);
            EXPECT_EQ(appState.manualLogCounter, 8);
            EXPECT_TRUE(frontEnd.boxes.empty());
        } else {
            EXPECT_EQ(shown, before);
            EXPECT_EQ(Notebook(), before);
            EXPECT_EQ(appState.manualLogCounter, 7);
            EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: Buffer full, Clear!"});
        }
    }

    // So "Save" in a full notebook writes the notebook, not an empty field over it.
    const std::u16string full = u"1) " + std::u16string(29997, u'y');
    SetNotebook(full);
    frontEnd.fileAnswers = {Path("full.txt")};
    Open({Press(IDC_MANUAL_LOG_SAVE)});
    EXPECT_EQ(Notebook(), full);
    EXPECT_EQ(ReadBytes("full.txt"), platform::ToUtf8(full));
}

TEST_F(ManualLog, AFileLargerThanTheRoomLeftIsRefusedWhole) {
    struct Case {
        const char* name;
        int notebook;  // characters already in it
        std::string file;
        bool read;
        std::u16string appended;
    };
    // The notebook holds at most 39999 characters: 30000 + 9999 fits and 30000 + 10000 does not.
    // The strings with a NUL need their explicit lengths, or they would end at it. In the last
    // case the text "ab" would fit after 39995 characters, but the 6 bytes of the file do not.
    const Case cases[] = {
        {"FillsAnEmptyNotebook", 0, std::string(39999, 'a'), true, std::u16string(39999, u'a')},
        {"OneByteTooManyForAnEmptyNotebook", 0, std::string(40000, 'a'), false, u""},
        {"FillsTheRoomLeft", 30000, std::string(9999, 'a'), true, std::u16string(9999, u'a')},
        {"OneByteTooManyForTheRoomLeft", 30000, std::string(10000, 'a'), false, u""},
        {"AFullNotebookTakesAnEmptyFile", 39999, "", true, u""},
        {"AFullNotebookTakesNoByte", 39999, "a", false, u""},
        // The text ends at the first NUL, but the file's size is what has to fit.
        {"TheTextEndsAtTheFirstNul", 0, std::string("ab\0cd", 5), true, u"ab"},
        {"BytesPastANulStillCount", 39995, std::string("ab\0cde", 6), false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd.boxes.clear();
        const std::u16string before(static_cast<size_t>(c.notebook), u'n');
        SetNotebook(before);
        WriteBytes("in.txt", c.file);
        frontEnd.fileAnswers = {Path("in.txt")};
        EXPECT_EQ(ReadManualLog(appState.mainWindow), c.read ? TRUE : FALSE);
        EXPECT_EQ(Notebook(), before + c.appended);
        EXPECT_EQ(frontEnd.BoxTexts(),
                  c.read ? std::vector<std::string>{}
                         : std::vector<std::string>{"Error: can't read log file"});
    }
}

TEST_F(ManualLog, FailuresShowTheirMessageAndLeaveTheNotebook) {
    // A path that exists but is no regular file, for the case that reads a folder.
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0755), 0);
    struct Case {
        const char* name;
        BOOL (*operation)(HWND);
        std::u16string answer;  // empty: the dialog is cancelled
        std::string message;
    };
    const Case cases[] = {
        {"SaveCancelled", WriteManualLog, u"", "Error: can't open log file"},
        {"ReadCancelled", ReadManualLog, u"", "Error: can't open log file"},
        {"ReadAMissingFile", ReadManualLog, Path("missing.txt"), "Error: can't read log file"},
        {"ReadAFolder", ReadManualLog, Path("folder"), "Error: can't read log file"},
        {"SaveIntoAMissingFolder", WriteManualLog, Path("missing/log.txt"),
         "Error: can't write log file"},
    };
    const std::u16string before = u"1) " + kFirstFix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontEnd.boxes.clear();
        SetNotebook(before);
        // One answer per case, as each operation opens a single file dialog.
        frontEnd.fileAnswers = {c.answer};
        EXPECT_FALSE(c.operation(appState.mainWindow));
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Notebook(), before);
    }
    // Neither the cancelled save nor the failed one has left a file behind.
    EXPECT_EQ(Entries(), std::set<std::string>{"folder"});
}

TEST_F(ManualLog, AFailedSaveLeavesThePreviousFileWhole) {
    const std::string previous = "1) an older notebook. ";
    WriteBytes("log.txt", previous);
    SetNotebook(std::u16string(30000, u'z'));
    {
        // Ends with this block, so the files written further down are not held to it.
        testing_support::FileSizeLimit limit(
            64);  // the write stops part-way through the 30000 bytes
        // If the limit could not be set, the save would succeed and the checks below would mean
        // nothing.
        ASSERT_TRUE(limit.active);
        frontEnd.fileAnswers = {Path("log.txt")};
        EXPECT_FALSE(WriteManualLog(appState.mainWindow));
    }
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't write log file"});
    EXPECT_EQ(ReadBytes("log.txt"), previous);
    EXPECT_EQ(Entries(), std::set<std::string>{"log.txt"}) << "the temporary file is gone";

    // A target that cannot be replaced, a folder of that name, through the dialog: the notebook
    // holds the field's content all the same.
    ASSERT_EQ(mkdir((folder + "/taken").c_str(), 0755), 0);
    // Shows afterwards that the failed save left the folder's content alone.
    WriteBytes("taken/inside.txt", previous);
    // Opening the dialog adds an entry to this empty notebook, but Type replaces it in the field,
    // so only "typed" is left to save.
    SetNotebook(u"");
    frontEnd.boxes.clear();
    frontEnd.fileAnswers = {Path("taken")};
    Open({Type(u"typed"), Press(IDC_MANUAL_LOG_SAVE)});
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't write log file"});
    EXPECT_EQ(Notebook(), u"typed");
    EXPECT_EQ(ReadBytes("taken/inside.txt"), previous);
    EXPECT_EQ(Entries(), (std::set<std::string>{"log.txt", "taken"}));
}

TEST(ManualLogText, TheReaderNeverRunsPastTheNotebook) {
    // With no terminator in the array, the search for the end of the text has to stop at the size
    // passed in. The call is refused even for 0 bytes, and the last element must not be turned
    // into a terminator.
    WCHAR notebook[8] = {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h'};  // no terminator
    const BYTE bytes[] = {0xE9, 0x80, 0xFF};
    EXPECT_FALSE(AppendManualLogBytes(notebook, 8, bytes, 0));
    EXPECT_EQ(notebook[7], u'h');

    WCHAR room[8] = u"abcd";
    // A negative count is refused before anything is appended, so the next call still finds
    // "abcd".
    EXPECT_FALSE(AppendManualLogBytes(room, 8, bytes, -1));
    EXPECT_TRUE(AppendManualLogBytes(room, 8, bytes, 3));  // 4 + 3 characters and the terminator
    // Each byte becomes the character of the same value: 0x80 gives U+0080, not the euro sign it
    // stands for in Windows-1252.
    EXPECT_EQ(std::u16string(room), u"abcd\u00e9\u0080\u00ff");
    // The array is now exactly full, 7 characters and the terminator, so one more byte is refused
    // and the text stays whole.
    EXPECT_FALSE(AppendManualLogBytes(room, 8, bytes, 1));
    EXPECT_EQ(std::u16string(room), u"abcd\u00e9\u0080\u00ff");
}

}  // namespace
