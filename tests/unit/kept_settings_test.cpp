// The kept choices' table: every row's value in force reads back as itself, and a value the
// menus do not offer is refused with the line that holds it.
#include "app/kept_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/command_dispatch.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "resources/command_ids.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

class KeptSettings : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        MakeFolder("kept-settings");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfig = old != nullptr;
        if (hadConfig) oldConfig = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        platform::ResetPlatform();
        platform::SetFrontEnd(&frontEnd);
        ResetAppState();
    }
    void TearDown() override {
        if (hadConfig) {
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        platform::ResetPlatform();
        RemoveFolder();
    }
    // What a start that reads `text` as the kept file puts in force, as the file would hold it.
    std::string Restored(const std::string& text) {
        const int made = std::system(("mkdir -p " + folder + "/movingmap").c_str());
        EXPECT_EQ(made, 0);
        WriteBytes("movingmap/" + FileName(), text);
        ResetAppState();
        UseKeptSettings();
        RestoreKeptSettings(nullptr);
        return KeptSettingsText();
    }
    static std::string FileName() {
#if EDITION_ROVINA2
        return "rovina2.settings";
#else
        return "vela5.settings";
#endif
    }

    testing_support::FakeFrontEnd frontEnd;
    bool hadConfig = false;
    std::string oldConfig;
};

TEST_F(KeptSettings, EveryChoiceOffTheDefaultsReadsBackAsItself) {
    const std::string defaults = KeptSettingsText();
    appState.serial = {115200, 7, ODDPARITY, 1};
    appState.view.zoom = 2.0f;
    appState.smallCursor = 1;
    appState.view.invertView = 1;
    appState.view.nightView = 1;
    appState.statusStripOn = 1;
    appState.statusUnits = kUnitsNautical;
    appState.trackOn = 1;
    appState.autologOn = 0;
    appState.autologInterval = 1000;
    appState.track.intervalSeconds = 10;
    appState.track.minimumMetres = 50;
    appState.track.hdopGate = 5.0;
    appState.penSize = 5;
    appState.penRed = 100;
    appState.penGreen = 100;
    appState.penBlue = 100;
    appState.penIntensity = 1.5f;
    appState.autoColor = 0;
    appState.labelsOn = 0;
    appState.surfaceScale = 0.5f;
    const std::string chosen = KeptSettingsText();
    // Each choice is on a line of its own, and none of those lines is as the defaults have it.
    std::string bad;
    ASSERT_TRUE(CheckKeptSettingsText(chosen, &bad)) << bad;
    size_t lines = 0;
    for (size_t at = chosen.find('\n'); at != std::string::npos; at = chosen.find('\n', at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 25u);  // the header and 24 choices; no port, map or layer in force
    EXPECT_EQ(Restored(chosen), chosen);
    EXPECT_EQ(appState.keepSettings, 1);
    // A kept Force is armed as the menu arms it, with its four warnings.
    ASSERT_EQ(frontEnd.boxes.size(), 4u);
    for (const auto& box : frontEnd.boxes) EXPECT_EQ(box.caption, "WARNING");
    frontEnd.boxes.clear();
    EXPECT_EQ(Restored(defaults), defaults);
    EXPECT_TRUE(frontEnd.boxes.empty());
}

TEST_F(KeptSettings, AValueTheMenusDoNotOfferIsRefusedWithItsLine) {
    const char* const bad[] = {
        "baud 4801",    "databits 6", "parity 3",         "force 2",       "zoom 0.25",
        "zoom 1.0",     "invert -1",  "autolog.every 11", "track.every 2", "track.move 5",
        "track.hdop 3", "pen.size 0", "pen.red 254",      "labels yes",    "surface 4",
        "port 0",       "map",        "nothing 1",        "baud  9600",    "baud 9600 ",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        std::string named;
        EXPECT_FALSE(CheckKeptSettingsText(std::string("pen.size 3\n") + line + "\n", &named));
        EXPECT_EQ(named, line);
    }
    std::string named;
    EXPECT_TRUE(
        CheckKeptSettingsText("# a comment\n\nport 9\nlayer /a.shp\nlayer /b.shp\n", &named));
    EXPECT_TRUE(named.empty());
}

// The menus check the choice in force and only it, and Set > Com names each port's source.
TEST_F(KeptSettings, TheMenusCheckTheChoicesInForce) {
    ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
    NamePortsInMenu();
    const platform::ShellState& shell = platform::Shell();
    const auto checked = [&shell](int command) {
        const auto found = shell.checks.find(static_cast<UINT>(command));
        return found != shell.checks.end() && found->second;
    };
    MarkChoicesInForce();
    EXPECT_TRUE(checked(IDM_BAUD4800));
    EXPECT_TRUE(checked(IDM_8N1));
    EXPECT_TRUE(checked(IDM_ZOOM_X1));
    EXPECT_TRUE(checked(IDM_AUTOLOG_ON));
    EXPECT_FALSE(checked(IDM_KEEP_SETTINGS));
    EXPECT_FALSE(checked(IDM_COM3));

    appState.serial.baudRate = 9600;
    appState.serial.dataBits = 7;
    appState.serial.parity = EVENPARITY;
    appState.view.zoom = 0.5f;
    appState.gpsPort = 3;
    appState.keepSettings = 1;
    MarkChoicesInForce();
    for (int command : {IDM_BAUD9600, IDM_7E1, IDM_ZOOM_X2, IDM_COM3, IDM_KEEP_SETTINGS}) {
        EXPECT_TRUE(checked(command)) << command;
    }
    for (int command : {IDM_BAUD4800, IDM_8N1, IDM_8E1, IDM_7N1, IDM_ZOOM_X1, IDM_COM1}) {
        EXPECT_FALSE(checked(command)) << command;
    }

    WCHAR source[100];
    ASSERT_GT(GetPortSourceText(3, source, 100), 0u);
    const auto named = shell.texts.find(IDM_COM3);
    ASSERT_NE(named, shell.texts.end());
    EXPECT_EQ(named->second, u"3 " + std::u16string(source));
}

}  // namespace
