// The logs' journals in the state folder: every sample on the disk as it is taken, in a file
// the autolog load reads; erase, a load and the restart kept under dated names; the folder
// pruned; the slots of programs running at once; a full disk; recovery.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/autolog_commands.h"
#include "logs/autolog_file.h"
#include "logs/autolog_sampling.h"
#include "logs/autolog_save_load.h"
#include "logs/journal_folder.h"
#include "logs/journal_recovery.h"
#include "logs/manual_log_journal.h"
#include "platform/frontend.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

class Journal : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        MakeFolder("journal");
        UseAsStateHome(folder);
        Start();
    }
    void TearDown() override {
        platform::ResetPlatform();
        RestoreStateHome();
        RemoveFolder();
    }

    // A new run of the program, as far as the logs care.
    void Start() {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
        appState.autologInterval = 1;
    }

    // Sample i: a fix every ten seconds from 12:00:00 along a line.
    void TakeSamples(int32_t from, int32_t count) {
        for (int32_t i = from; i < from + count; ++i) {
            std::snprintf(appState.fix.timeText, sizeof appState.fix.timeText, "%d.000",
                          120000 + i % 6 * 10 + i / 6 * 100);
            SampleFix(13.0f + 0.0001f * static_cast<float>(i),
                      80.0f + 0.0002f * static_cast<float>(i));
        }
    }

    // The autolog file of the store as it stands, its header padded as the journal's is.
    static std::string SavedText(int32_t pad) {
        std::vector<char> text(static_cast<size_t>(AutologTextBudget(appState.logCount)));
        const int32_t length = WriteAutologFile(text.data(), static_cast<int32_t>(text.size()));
        std::string saved(text.data(), static_cast<size_t>(length));
        const size_t colon = saved.find(':');
        return std::string(static_cast<size_t>(pad) - colon, ' ') + saved;
    }

    std::string State(const std::string& name) const { return ReadBytes("movingmap/" + name); }
    void RemoveState() const {
        const int removed = std::system(("rm -rf " + folder + "/movingmap").c_str());
        (void)removed;
    }
    // The file's time of last change, "2000-01-01 00:00:00.000" in UTC.
    void SetLastWrite(const std::string& name, const char* when) const {
        std::tm parts{};
        int milliseconds = 0;
        ASSERT_EQ(
            std::sscanf(when, "%d-%d-%d %d:%d:%d.%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                        &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &milliseconds),
            7);
        parts.tm_year -= 1900;
        parts.tm_mon -= 1;
        const timespec times[2] = {{timegm(&parts), milliseconds * 1000000L},
                                   {timegm(&parts), milliseconds * 1000000L}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + name).c_str(), times, 0), 0);
    }
    // The names of the kept journals of a kind, oldest first.
    std::vector<std::string> Kept(const std::string& kind) const {
        std::vector<std::string> kept;
        for (const std::string& name : StateEntries()) {
            if (name.rfind("vela5-" + kind + "-", 0) == 0) kept.push_back(name);
        }
        return kept;
    }
    std::set<std::string> StateEntries() const { return Entries("movingmap"); }
    std::u16string StatePath(const std::string& name) const { return Path("movingmap/" + name); }

    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(Journal, EverySampleIsOnTheDiskAsItIsTakenInAFileTheLoadReads) {
    EXPECT_FALSE(GetFileFacts(StatePath("vela5-autolog.txt").c_str(), nullptr, nullptr))
        << "no journal before the first sample";
    for (int32_t n = 1; n <= 25; ++n) {
        TakeSamples(n - 1, 1);
        ASSERT_EQ(State("vela5-autolog.txt"), SavedText(5)) << "after sample " << n;
    }
    EXPECT_EQ(State("vela5-autolog.txt").substr(0, 6), "   26:");
    struct stat info {};
    ASSERT_EQ(stat((folder + "/movingmap").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::vector<float> latitudes(appState.logLatitude, appState.logLatitude + 25);
    Start();  // the program was killed: nothing closed the journal
    ASSERT_TRUE(LoadAutolog(appState.mainWindow, StatePath("vela5-autolog.txt").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"points read: 25"});
    EXPECT_EQ(std::vector<float>(appState.logLatitude, appState.logLatitude + 25), latitudes);
}

TEST_F(Journal, EraseALoadAndTheRestartKeepThePreviousJournal) {
    TakeSamples(0, 3);
    EraseLog(appState.mainWindow);
    ASSERT_EQ(Kept("autolog").size(), 1u);
    EXPECT_EQ(ReadBytes("movingmap/" + Kept("autolog")[0]).substr(0, 6), "    4:");
    EXPECT_EQ(StateEntries().count("vela5-autolog.txt"), 0u);

    TakeSamples(3, 2);
    WriteBytes("other.txt", "3:120000,80.5,13.5,120010,80.6,13.6,");
    ASSERT_TRUE(LoadAutolog(appState.mainWindow, Path("other.txt").c_str()));
    ASSERT_EQ(Kept("autolog").size(), 2u);
    EXPECT_EQ(ReadBytes("movingmap/" + Kept("autolog")[1]).substr(0, 6), "    3:");
    // The live journal holds the store the load left, and goes on from it.
    TakeSamples(5, 1);
    EXPECT_EQ(State("vela5-autolog.txt"), SavedText(5));
    EXPECT_EQ(appState.logCount, 3);

    appState.logLastIndex = 3;  // a store of four slots, to reach its restart
    TakeSamples(6, 2);          // the fourth sample, then the restart
    EXPECT_EQ(appState.logCount, 0);
    ASSERT_EQ(Kept("autolog").size(), 3u);
    EXPECT_EQ(ReadBytes("movingmap/" + Kept("autolog")[2]).substr(0, 6), "    5:");
    EXPECT_EQ(StateEntries().count("vela5-autolog.txt"), 0u);

    // A clean end keeps the last one too; an empty one leaves nothing.
    TakeSamples(8, 1);
    CloseJournals();
    EXPECT_EQ(Kept("autolog").size(), 4u);
    Start();
    CloseJournals();
    EXPECT_EQ(Kept("autolog").size(), 4u);
}

TEST_F(Journal, TheFolderKeepsTheLast20) {
    ASSERT_TRUE(OpenJournalFolder());
    for (int32_t day = 10; day < 40; ++day) {
        WriteBytes("movingmap/vela5-autolog-202611" + std::to_string(day) + "-120000.000.txt",
                   "    2:120000,80,13,");
    }
    WriteBytes("movingmap/rovina2-autolog-20261101-120000.000.txt", "    1:");
    TakeSamples(0, 1);
    EraseLog(appState.mainWindow);
    const std::vector<std::string> kept = Kept("autolog");
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept[0], "vela5-autolog-20261121-120000.000.txt");
    EXPECT_EQ(StateEntries().count("rovina2-autolog-20261101-120000.000.txt"), 1u);
}

// A second program running at once takes the next slot; the first one's files stay its own.
TEST_F(Journal, AProgramRunningAlreadyKeepsItsSlot) {
    ASSERT_EQ(mkdir((folder + "/movingmap").c_str(), 0700), 0);
    HANDLE other = LockFileExclusive(StatePath("vela5.lock").c_str());
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    WriteBytes("movingmap/vela5-autolog.txt", "    2:120000,80,13,");
    TakeSamples(0, 2);
    EXPECT_EQ(appState.journalSlot, 2);
    EXPECT_EQ(State("vela5-2-autolog.txt"), SavedText(5));
    EXPECT_EQ(State("vela5-autolog.txt"), "    2:120000,80,13,");
    EXPECT_TRUE(Kept("autolog").empty());
}

// What a run that did not end left in a slot is kept when the slot is claimed again, and is
// what "--recover" brings back, the notebook's journal with it.
TEST_F(Journal, RecoveryBringsBackTheLastJournals) {
    TakeSamples(0, 4);
    WriteBytes("movingmap/vela5-notebook.txt",
               "1) 12h00m00s, 13deg00.0000min N, 80deg00.0000min E. ");
    std::vector<float> longitudes(appState.logLongitude, appState.logLongitude + 4);

    Start();
    RecoverJournals(appState.mainWindow);  // not asked for: nothing happens
    EXPECT_EQ(appState.logCount, 0);
    EXPECT_TRUE(frontEnd.boxes.empty());

    Start();
    RequestJournalRecovery();
    RecoverJournals(appState.mainWindow);
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"points read: 4"});
    EXPECT_EQ(std::vector<float>(appState.logLongitude, appState.logLongitude + 4), longitudes);
    EXPECT_EQ(std::u16string(appState.manualLogText),
              u"1) 12h00m00s, 13deg00.0000min N, 80deg00.0000min E. ");
    EXPECT_EQ(Kept("autolog").size(), 1u);
    EXPECT_EQ(Kept("notebook").size(), 1u);
    // The recovered logs are this run's journals now.
    EXPECT_EQ(State("vela5-autolog.txt"), SavedText(5));
    EXPECT_EQ(State("vela5-notebook.txt"), "1) 12h00m00s, 13deg00.0000min N, 80deg00.0000min E. ");
}

// Kept names follow the order in which the journals were kept, whatever the clock said when
// they were written, and "--recover" brings back what the run that did not end left: on a
// handheld whose clock was behind, not the journal kept before it.
TEST_F(Journal, KeptNamesFollowTheOrderTheyWereKeptIn) {
    struct Case {
        const char* name;
        const char* lastWrite;  // of the journal the run that did not end left, UTC
        std::vector<std::string> kept;
        std::string keptAs;
    };
    const Case cases[] = {
        {"AClockBehind",
         "2000-01-01 00:00:00.000",
         {"vela5-autolog-20270103-100000.000.txt"},
         "vela5-autolog-20270103-100000.001.txt"},
        {"TheSameMillisecond",
         "2027-01-03 10:00:00.000",
         {"vela5-autolog-20270103-100000.000.txt"},
         "vela5-autolog-20270103-100000.001.txt"},
        {"AfterTheLastMillisecondOfAYear",
         "2026-06-01 12:00:00.000",
         {"vela5-autolog-20261224-153000.123.txt", "vela5-autolog-20271231-235959.999.txt"},
         "vela5-autolog-20280101-000000.000.txt"},
        {"AClockAhead",
         "2027-01-03 10:00:05.250",
         {"vela5-autolog-20270103-100000.000.txt"},
         "vela5-autolog-20270103-100005.250.txt"},
        {"NoneKeptBefore", "2026-12-24 15:30:00.123", {}, "vela5-autolog-20261224-153000.123.txt"},
        {"ANameOfAnotherForm",
         "2026-12-24 15:30:00.123",
         {"vela5-autolog-notes.txt"},
         "vela5-autolog-20261224-153000.123.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        for (const std::string& name : StateEntries())
            std::remove((folder + "/movingmap/" + name).c_str());
        mkdir((folder + "/movingmap").c_str(), 0700);
        for (const std::string& name : c.kept)
            WriteBytes("movingmap/" + name, "    2:120000,80,13,");
        WriteBytes("movingmap/vela5-autolog.txt",
                   "    4:120000,80,13,120010,80.1,13.1,120020,80.2,13.2,");
        SetLastWrite("movingmap/vela5-autolog.txt", c.lastWrite);

        RequestJournalRecovery();
        RecoverJournals(appState.mainWindow);
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"points read: 3"});
        std::vector<std::string> kept = c.kept;
        kept.push_back(c.keptAs);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Kept("autolog"), kept);
        EXPECT_EQ(ReadBytes("movingmap/" + c.keptAs).substr(0, 6), "    4:");
        CloseJournals();
    }
}

// Pruning goes by the names, so the journal kept last stays, however far behind its clock was.
TEST_F(Journal, PruningSparesTheJournalKeptLast) {
    ASSERT_EQ(mkdir((folder + "/movingmap").c_str(), 0700), 0);
    for (int32_t day = 10; day < 30; ++day) {
        WriteBytes("movingmap/vela5-autolog-202701" + std::to_string(day) + "-120000.000.txt",
                   "    2:120000,80,13,");
    }
    WriteBytes("movingmap/vela5-autolog.txt", "    2:120000,80.5,13.5,");
    SetLastWrite("movingmap/vela5-autolog.txt", "2000-01-01 00:00:00.000");
    ASSERT_TRUE(OpenJournalFolder());
    const std::vector<std::string> kept = Kept("autolog");
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.front(), "vela5-autolog-20270111-120000.000.txt");
    EXPECT_EQ(kept.back(), "vela5-autolog-20270129-120000.001.txt");
    EXPECT_EQ(ReadBytes("movingmap/" + kept.back()), "    2:120000,80.5,13.5,");
}

// A power cut need not keep the journal's writes in order or whole: what "--recover" brings
// back is its whole records, and the box says how many.
TEST_F(Journal, RecoveryTakesTheWholeRecordsOfATornJournal) {
    TakeSamples(0, 5);
    const std::string whole = State("vela5-autolog.txt");  // "    6:" and five records
    const size_t fourth = whole.find("120040,");           // where the fifth record starts
    ASSERT_NE(fourth, std::string::npos);
    std::vector<float> latitudes(appState.logLatitude, appState.logLatitude + 5);
    struct Case {
        const char* name;
        std::string journal;
        int32_t whole;
    };
    const Case cases[] = {
        {"TheHeaderCountsSevenMoreThanFollow", "   13:" + whole.substr(6), 5},
        {"ARecordCutAfterAComma", whole.substr(0, whole.rfind(',', whole.size() - 2) + 1), 4},
        {"ANumberCutShort", whole.substr(0, whole.size() - 4), 4},
        {"TheHeaderAheadAndARecordCut", "   13:" + whole.substr(6, fourth + 3 - 6), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        WriteBytes("movingmap/vela5-autolog.txt", c.journal);  // left by the run cut off
        RequestJournalRecovery();
        RecoverJournals(appState.mainWindow);
        EXPECT_EQ(frontEnd.BoxTexts(),
                  std::vector<std::string>{"points read: " + std::to_string(c.whole)});
        EXPECT_EQ(appState.logCount, c.whole);
        std::vector<float> expected(5, 0.0f);  // the slots past the whole records stay empty
        std::copy_n(latitudes.begin(), c.whole, expected.begin());
        EXPECT_EQ(std::vector<float>(appState.logLatitude, appState.logLatitude + 5), expected);
        CloseJournals();
    }
}

// A state folder removed while the program runs is made again at the next write, which holds
// the whole store, and at the end what it lost since is written again and kept.
TEST_F(Journal, AStateFolderRemovedIsMadeAgain) {
    const std::u16string entry = u"1) 12h00m00s, 13deg00.0000min N, 80deg00.0000min E. ";
    const std::string entryText(entry.begin(), entry.end());
    TakeSamples(0, 3);
    std::copy(entry.begin(), entry.end() + 1, appState.manualLogText);
    JournalNotebook();
    RemoveState();
    TakeSamples(3, 1);
    EXPECT_EQ(State("vela5-autolog.txt"), SavedText(5));
    EXPECT_EQ(State("vela5-notebook.txt"), entryText);
    EXPECT_EQ(StateEntries().count("vela5.lock"), 1u);

    RemoveState();  // after the last writes
    const std::string store = SavedText(5);
    CloseJournals();
    ASSERT_EQ(Kept("autolog").size(), 1u);
    EXPECT_EQ(State(Kept("autolog")[0]), store);
    ASSERT_EQ(Kept("notebook").size(), 1u);
    EXPECT_EQ(State(Kept("notebook")[0]), entryText);
    ReportJournalWriting(appState.mainWindow);
    EXPECT_TRUE(frontEnd.boxes.empty());
}

// A state folder that cannot be written is told once, not at every sample, and told again
// once the journal is written again, which then holds every sample.
TEST_F(Journal, AStateFolderThatCannotBeWrittenIsToldOnceAndAgainWhenItCan) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    std::unique_ptr<testing_support::FileSizeLimit> limit;
    const Case cases[] = {
        {"AFullDisk",
         [&] {
             limit = std::make_unique<testing_support::FileSizeLimit>(
                 State("vela5-autolog.txt").size() + 10);
         },
         [&] { limit.reset(); }},
        {"NoFolderCanBeMade",  // a file in its place
         [&] {
             RemoveState();
             WriteBytes("movingmap", "");
         },
         [&] { std::remove((folder + "/movingmap").c_str()); }},
    };
    const std::string told = "journal: can't write journal in " + folder + "/movingmap/";
    const std::string again = "journal: journal written again in " + folder + "/movingmap/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        RemoveState();
        TakeSamples(0, 2);
        c.spoil();
        for (int32_t i = 2; i < 6; ++i) {
            TakeSamples(i, 1);
            ReportJournalWriting(appState.mainWindow);
        }
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{told});
        c.mend();
        TakeSamples(6, 1);
        ReportJournalWriting(appState.mainWindow);
        TakeSamples(7, 1);
        ReportJournalWriting(appState.mainWindow);
        EXPECT_EQ(frontEnd.BoxTexts(), (std::vector<std::string>{told, again}));
        EXPECT_EQ(State("vela5-autolog.txt"), SavedText(5));
        CloseJournals();
    }
}

// A disk that fills up stops the journal between records, never inside the counted ones; once
// there is room again the samples it missed follow in order.
TEST_F(Journal, AFullDiskLeavesTheJournalWholeAndItCatchesUp) {
    TakeSamples(0, 10);
    const std::string before = State("vela5-autolog.txt");
    {
        testing_support::FileSizeLimit limit(before.size() + 30);  // room for about one record
        ASSERT_TRUE(limit.active);
        TakeSamples(10, 5);
    }
    const std::string cut = State("vela5-autolog.txt");
    const int32_t counted = std::atoi(cut.c_str()) - 1;
    EXPECT_GE(counted, 10);
    EXPECT_LT(counted, 15);
    Start();
    ASSERT_TRUE(LoadAutolog(appState.mainWindow, StatePath("vela5-autolog.txt").c_str()));
    EXPECT_EQ(appState.logCount, counted);

    Start();
    TakeSamples(0, 10);
    {
        testing_support::FileSizeLimit limit(before.size() + 30);
        TakeSamples(10, 5);
    }
    TakeSamples(15, 1);
    EXPECT_EQ(State("vela5-autolog.txt"), SavedText(5));
}

}  // namespace
