// The track recorder through the decoder, as the poll hands it fixes: the dates of its points,
// and a folder that takes no file, said once, the points kept until it takes them.
#include "logs/track_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "gps/gga_decoder.h"
#include "gps/nmea_reader.h"
#include "platform/frontend.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/nmea_sentence.h"
#include "tests/unit/scratch_files.h"

namespace {

using testing_support::Sentence;

class TrackRecorderTest : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        MakeFolder("track");
        UseAsStateHome(folder);
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
    }
    void TearDown() override {
        if (appState.track.file != INVALID_HANDLE_VALUE) CloseHandle(appState.track.file);
        std::free(appState.track.pending);
        platform::ResetPlatform();
        RestoreStateHome();
        RemoveFolder();
    }

    // One poll's block: a GGA fix at `time` (hhmmss), with an RMC of `rmcTime` and `date`
    // (ddmmyy) after it unless `date` is empty.
    void Poll(const char* time, double lat, const std::string& date = "",
              const char* rmcTime = nullptr) {
        char body[160];
        std::snprintf(body, sizeof body, "GPGGA,%s.000,%07.4f,N,01130.0000,E,1,08,0.9,520.0,M,,,,",
                      time, 4800.0 + lat * 60.0);
        std::string block = Sentence(body);
        if (!date.empty()) {
            std::snprintf(body, sizeof body, "GPRMC,%s.000,A,%07.4f,N,01130.0000,E,10.0,90.0,%s,,",
                          rmcTime != nullptr ? rmcTime : time, 4800.0 + lat * 60.0, date.c_str());
            block += Sentence(body);
        }
        ASSERT_LE(block.size(), sizeof appState.receiveBlock);
        ClearPollState();
        std::memcpy(appState.receiveBlock, block.data(), block.size());
        DecodeReceiveBlock();
        ASSERT_EQ(appState.fixValid, 1);
    }

    std::string Track() {
        const std::set<std::string> names = Entries("movingmap/tracks");
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? "" : ReadBytes("movingmap/tracks/" + *names.begin());
    }
    std::vector<std::string> Times(const std::string& text) {
        std::vector<std::string> times;
        const std::regex time("<time>([^<]+)</time>");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), time);
             it != std::sregex_iterator(); ++it) {
            times.push_back((*it)[1]);
        }
        return times;
    }

    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(TrackRecorderTest, PointsAreDatedByTheReceiversRmcAcrossMidnight) {
    Poll("235958", 0.0, "040127");
    Poll("235959", 0.001, "040127");
    Poll("000000", 0.002);  // no RMC in this block: the last one's date, a day on
    Poll("000001", 0.003, "050127");
    // An RMC of the second before: its date, but no speed or course for this fix.
    Poll("000002", 0.004, "050127", "000001");
    const std::string track = Track();
    EXPECT_EQ(Times(track),
              (std::vector<std::string>{"2027-01-04T23:59:58Z", "2027-01-04T23:59:59Z",
                                        "2027-01-05T00:00:00Z", "2027-01-05T00:00:01Z",
                                        "2027-01-05T00:00:02Z"}));
    EXPECT_NE(track.find("<trkpt lat=\"48.00100000\" lon=\"11.50000000\"><ele>520.0</ele>"
                         "<time>2027-01-04T23:59:59Z</time><sat>8</sat><hdop>0.9</hdop>"
                         "<extensions><gpxtpx:TrackPointExtension><gpxtpx:speed>5.14"
                         "</gpxtpx:speed><gpxtpx:course>90.0</gpxtpx:course>"),
              std::string::npos)
        << track;
    EXPECT_NE(track.find("<time>2027-01-05T00:00:02Z</time><sat>8</sat><hdop>0.9</hdop></trkpt>"),
              std::string::npos)
        << track;
    EXPECT_EQ(frontEnd.boxes.size(), 0u);
}

// A replayed log names every run's file after the same first fix: runs past a hundred still
// record, into the next free copy of the name.
TEST_F(TrackRecorderTest, ARunWhoseNameIsTakenManyTimesOverTakesTheNextCopy) {
    ASSERT_EQ(std::system(("mkdir -p " + folder + "/movingmap/tracks").c_str()), 0);
    WriteBytes("movingmap/tracks/track-20270104-060000.gpx", "an earlier run");
    for (int copy = 2; copy <= 150; ++copy) {
        WriteBytes("movingmap/tracks/track-20270104-060000-" + std::to_string(copy) + ".gpx",
                   "an earlier run");
    }
    Poll("060000", 0.0, "040127");
    Poll("060001", 0.001, "040127");
    ReportTrackWriting(appState.mainWindow);
    EXPECT_EQ(frontEnd.boxes.size(), 0u);
    const std::string track = ReadBytes("movingmap/tracks/track-20270104-060000-151.gpx");
    EXPECT_EQ(Times(track),
              (std::vector<std::string>{"2027-01-04T06:00:00Z", "2027-01-04T06:00:01Z"}));
}

TEST_F(TrackRecorderTest, AFolderThatTakesNoFileIsSaidOnceAndThePointsWaitForIt) {
    // "tracks" is a file: the folder cannot be made.
    ASSERT_EQ(std::system(("mkdir -p " + folder + "/movingmap").c_str()), 0);
    WriteBytes("movingmap/tracks", "in the way");
    const char* times[] = {"060000", "060001", "060002", "060003", "060004", "060005"};
    for (int i = 0; i < 4; ++i) Poll(times[i], 0.001 * i, "040127");
    EXPECT_EQ(frontEnd.boxes.size(), 0u) << "the poll reports nothing";
    // What the main loop does after each message.
    ReportTrackWriting(appState.mainWindow);
    ReportTrackWriting(appState.mainWindow);
    ASSERT_EQ(frontEnd.boxes.size(), 1u);
    EXPECT_EQ(frontEnd.BoxTexts()[0], "Error: can't write track file, recording in memory");

    ASSERT_EQ(std::remove((folder + "/movingmap/tracks").c_str()), 0);
    for (int i = 4; i < 6; ++i) Poll(times[i], 0.001 * i, "040127");
    ReportTrackWriting(appState.mainWindow);
    EXPECT_EQ(frontEnd.boxes.size(), 1u);
    const std::string track = Track();
    EXPECT_EQ(Times(track),
              (std::vector<std::string>{"2027-01-04T06:00:00Z", "2027-01-04T06:00:01Z",
                                        "2027-01-04T06:00:02Z", "2027-01-04T06:00:03Z",
                                        "2027-01-04T06:00:04Z", "2027-01-04T06:00:05Z"}));
    EXPECT_EQ(track.substr(track.size() - 27), "  </trkseg>\n </trk>\n</gpx>\n");
}

}  // namespace
