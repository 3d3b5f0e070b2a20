// The demo map in the real window: the window's grab in play mode shows the same pixels as the
// script front end's screenshot after the same steps.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "frontends/qt/play_front_end.h"
#include "frontends/scripting/script_parser.h"
#include "frontends/scripting/script_runner.h"
#include "platform/frontend.h"

namespace {

const char* const kShots[] = {"loaded", "zoomed"};

// The demo map and its calibration loaded while the demo track comes in on COM1, then the view
// at x2.
std::string DemoMapScript(const QString& folder) {
    const std::string demo = TEST_SOURCE_DIR "/data/demo/";
    const std::string out = folder.toStdString() + "/";
    return "screen 480 640\n"
           "port 1 file \"" +
           demo +
           "track.nmea\"\n"
           "answer ok\n"
           "command 40017\n"  // Set > "1", "4800", "8N1", "Go"
           "command 40026\n"
           "command 40036\n"
           "command 40042\n"
           "answer ok\n"
           "command 40006\n"  // File > "Load"
           "file \"" +
           demo +
           "home.bmp\"\n"
           "file \"" +
           demo +
           "home.ndx\"\n"
           "run 10\n"
           "expect mapLoaded=1\n"
           "dump positionText viewCenterX viewCenterY\n"
           "screenshot \"" +
           out + kShots[0] +
           ".png\"\n"
           "command 40056\n"  // Tools > "x2"
           "run 3\n"
           "screenshot \"" +
           out + kShots[1] + ".png\"\n";
}

// Runs the script the way vela5-script does, or the way `vela5 --play` does with no pause; the
// transcript names the run's folder FOLDER.
int RunDemoMap(const QString& folder, bool inWindow, std::string& transcript) {
    std::vector<script::ScriptError> errors;
    script::Script parsed = script::ParseScript(DemoMapScript(folder), errors);
    EXPECT_TRUE(errors.empty()) << errors.front().message;
    platform::ResetPlatform();
    ResetAppState();
    platform::SetScreenSize(parsed.screenWidth, parsed.screenHeight);
    std::ostringstream out;
    script::RunnerOptions options;
    options.scriptName = inWindow ? "window" : "script";
    options.formatField = FormatAppStateField;
    options.transcript = &out;
    options.errors = &std::cerr;
    int code;
    if (inWindow) {
        qtfront::PlayFrontEnd frontEnd(std::move(parsed), options);
        frontEnd.Start();
        code = frontEnd.Finish(AppMain(&editionResources, SW_SHOW));
    } else {
        script::ScriptRunner runner(std::move(parsed), options);
        runner.Start();
        code = runner.Finish(AppMain(&editionResources, SW_SHOW));
    }
    platform::ResetPlatform();
    transcript = QString::fromStdString(out.str()).replace(folder, "FOLDER").toStdString();
    return code;
}

// The screenshots of a run, by kShots.
std::vector<QImage> Shots(const QTemporaryDir& folder) {
    std::vector<QImage> shots;
    for (const char* shot : kShots) {
        shots.push_back(
            QImage(folder.filePath(QString(shot) + ".png")).convertToFormat(QImage::Format_RGB32));
    }
    return shots;
}

TEST(DemoMap, TheWindowsGrabIsTheScriptFrontEndsScreenshot) {
    // A folder for each run, so that the window's shots cannot be the script run's left over.
    QTemporaryDir scriptFolder;
    QTemporaryDir windowFolder;
    ASSERT_TRUE(scriptFolder.isValid() && windowFolder.isValid());
    std::string scriptTranscript;
    std::string windowTranscript;
    ASSERT_EQ(RunDemoMap(scriptFolder.path(), false, scriptTranscript), 0) << scriptTranscript;
    ASSERT_EQ(RunDemoMap(windowFolder.path(), true, windowTranscript), 0) << windowTranscript;
    std::vector<QImage> expected = Shots(scriptFolder);
    std::vector<QImage> grabbed = Shots(windowFolder);
    EXPECT_EQ(windowTranscript, scriptTranscript);
    for (size_t i = 0; i < std::size(kShots); ++i) {
        SCOPED_TRACE(kShots[i]);
        ASSERT_EQ(expected[i].size(), QSize(480, 640));
        ASSERT_EQ(grabbed[i].size(), expected[i].size());
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < expected[i].height(); ++y) {
            for (int x = 0; x < expected[i].width(); ++x) {
                if (expected[i].pixel(x, y) == grabbed[i].pixel(x, y)) continue;
                if (differing++ == 0) first = QPoint(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex
                                << grabbed[i].pixel(first) << " for " << expected[i].pixel(first);
    }
}

}  // namespace
