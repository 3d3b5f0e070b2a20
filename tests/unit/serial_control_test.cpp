// The serial link's commands: port, baud, line format, Force, Go, Stop and OFF.
#include "gps/serial_control.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/frontend.h"
#include "resources/command_ids.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakePortData;

// The 1 after the W is the fix quality, which is what lets a poll of this sentence set fixValid.
// The line ending belongs to the sentence here.
const std::string kGgaFix =
    "$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18\r\n";
// Has no line ending, because the program sends the carriage return and the line feed as two
// further writes.
const std::string kSirfSentence = "$PSRF100,1,4800,8,1,0*0E";

// Also notes, for each box, whether polling was on and a port open while it was shown.
class RecordingFrontEnd : public testing_support::FakeFrontEnd {
  public:
    // State as it was when a box opened. A check after the command could not tell whether polling
    // stopped or the port closed before or after the box.
    struct During {
        int32_t gpsRunning;
        bool portOpen;
    };
    std::vector<During> during;

    void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                        UINT type) override {
        DCB dcb{};
        // Sampled before the base class handles the box. GetCommState fails on a closed or invalid
        // handle, so its result tells whether the port was open.
        during.push_back({appState.gpsRunning, GetCommState(appState.portHandle, &dcb) != FALSE});
        FakeFrontEnd::OpenMessageBox(owner, text, caption, type);
    }
};

class SerialControl : public ::testing::Test {
  protected:
    // The front end and the fake ports are in place before the main window is created. The closing
    // Forget drops what startup recorded, so each test begins with empty lists.
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        // The test shares ownership of the port data with the fake ports, so it can queue input
        // and inspect results while the program holds the port. Only COM1 and COM2 get a source; a
        // test below relies on COM3 having none.
        ports[1] = std::make_shared<FakePortData>();
        ports[2] = std::make_shared<FakePortData>();
        testing_support::InstallFakePorts(ports);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        Forget();
    }
    // Runs while frontEnd and ports still exist, because GoogleTest destroys the fixture after
    // TearDown.
    void TearDown() override { platform::ResetPlatform(); }

    // SendMessageW returns after the window procedure has handled the command, so a test can check
    // the results on the next line.
    void Command(int identifier) { SendMessageW(window, WM_COMMAND, identifier, 0); }

    // Drops what the boxes so far recorded.
    void Forget() {
        frontEnd.boxes.clear();
        frontEnd.during.clear();
    }

    // Builds the form that BoxTexts returns, caption first: "Starting GPS" becomes "Message:
    // Starting GPS".
    static std::vector<std::string> Messages(const std::vector<std::string>& texts) {
        std::vector<std::string> boxes;
        for (const std::string& text : texts) boxes.push_back("Message: " + text);
        return boxes;
    }

    RecordingFrontEnd frontEnd;
    std::map<int, std::shared_ptr<FakePortData>> ports;
    HWND window = nullptr;
};

TEST_F(SerialControl, GoConfiguresTheOpenPortAndPollsAtOnce) {
    Command(IDM_COM1);
    Command(IDM_BAUD19200);
    Command(IDM_7E1);
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(ports[1]->opens, 1);
    EXPECT_EQ(ports[1]->line.baudRate, 4800u);  // nothing applied before Go

    // Go shows the bars hidden even when they were up.
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    ShowWindow(appState.menuBarHandle, SW_SHOW);
    ports[1]->blocks.push_back(kGgaFix);
    int readsBefore = frontEnd.serialReads;
    // Calls Go directly and not through its menu command, which would add a closing poll. This way
    // exactly one read is expected below, and the single queued block serves it.
    StartGps();

    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Starting GPS"}));
    EXPECT_FALSE(platform::Shell().taskBarVisible);
    EXPECT_FALSE(platform::Shell().sipButtonVisible);
    EXPECT_FALSE(platform::Shell().menuBarVisible);
    const platform::LineSettings& line = ports[1]->line;
    EXPECT_EQ(line.baudRate, 19200u);
    EXPECT_EQ(line.byteSize, 7);
    EXPECT_EQ(line.parity, EVENPARITY);
    EXPECT_EQ(line.stopBits, ONESTOPBIT);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(appState.portHandle, &dcb));
    EXPECT_EQ(dcb.flags, 1u);  // what GetCommState gave is written back untouched

    EXPECT_EQ(appState.gpsRunning, 1);
    EXPECT_EQ(frontEnd.serialReads, readsBefore + 1);
    EXPECT_EQ(ports[1]->purges, 1);
    EXPECT_EQ(appState.fixValid, 1);
    // Force was not armed, so Go must configure and read the port without sending anything to the
    // device.
    EXPECT_TRUE(ports[1]->writes.empty());
}

// The port stays open throughout, and each row selects a setting and presses Go again. The order
// of the rows matters: the format rows expect 4800 because that is the last baud command before
// them.
TEST_F(SerialControl, BaudAndLineFormatCommandsReachTheLineAtGo) {
    struct Case {
        int command;
        DWORD baudRate;
        BYTE byteSize;
        BYTE parity;
    };
    // The baud commands keep 8N1; each format command keeps the baud set before it.
    const Case cases[] = {
        {IDM_BAUD9600, 9600, 8, NOPARITY},     {IDM_BAUD57600, 57600, 8, NOPARITY},
        {IDM_BAUD115200, 115200, 8, NOPARITY}, {IDM_BAUD4800, 4800, 8, NOPARITY},
        {IDM_8E1, 4800, 8, EVENPARITY},        {IDM_8O1, 4800, 8, ODDPARITY},
        {IDM_7O1, 4800, 7, ODDPARITY},         {IDM_7E1, 4800, 7, EVENPARITY},
        {IDM_7N1, 4800, 7, NOPARITY},          {IDM_8N1, 4800, 8, NOPARITY},
    };
    Command(IDM_COM1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Command(c.command);
        Command(IDM_GO);
        EXPECT_EQ(ports[1]->line.baudRate, c.baudRate);
        EXPECT_EQ(ports[1]->line.byteSize, c.byteSize);
        EXPECT_EQ(ports[1]->line.parity, c.parity);
        EXPECT_EQ(ports[1]->line.stopBits, ONESTOPBIT);
    }
    // Ten rows give ten "Starting GPS" boxes and nothing else, so no Go in the loop reported an
    // error.
    EXPECT_EQ(frontEnd.BoxTexts(),
              std::vector<std::string>(std::size(cases), "Message: Starting GPS"));
}

// Force itself only shows its warnings and sets forceNmea. The sentence goes out at the next Go,
// which clears the flag, so a second Go sends nothing more.
TEST_F(SerialControl, ForceWarnsFourTimesThenTheNextGoSendsTheSirfSentenceOnce) {
    Command(IDM_COM1);
    Command(IDM_FORCE);
    EXPECT_EQ(frontEnd.BoxTexts(),
              (std::vector<std::string>{
                  "WARNING: WARNING! This will configure your NMEA GPS to factory default 4800 "
                  "8N1 NMEA. SIRF not supported",
                  "WARNING: Other GPS programs may not work properly unless you use the same "
                  "setting there.",
                  "WARNING: You may not be able to set it back to your previous setting! For "
                  "Bluetooth GPS this is not needed.",
                  "WARNING: If NO or not sure, Exit program now. If YES, press Go.",
              }));
    EXPECT_EQ(appState.serial.forceNmea, 1);
    EXPECT_TRUE(ports[1]->writes.empty());

    Command(IDM_BAUD9600);
    Command(IDM_GO);
    // A reference to the port's own list, so the last check of the test sees writes made by the
    // second Go as well.
    const std::vector<testing_support::FakeWrite>& writes = ports[1]->writes;
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, kSirfSentence);
    EXPECT_EQ(writes[1].bytes, "\r");
    EXPECT_EQ(writes[2].bytes, "\n");
    for (const testing_support::FakeWrite& write : writes) {
        // Every write carries the line settings in force when it was made. Seeing 9600 here shows
        // that Go configured the line before it sent the sentence.
        EXPECT_EQ(write.line.baudRate, 9600u);  // sent on the line just set
    }
    EXPECT_EQ(appState.serial.forceNmea, 0);
    EXPECT_EQ(ports[1]->line.baudRate, 9600u);  // the program does not follow the switch

    Command(IDM_GO);
    EXPECT_EQ(writes.size(), 3u);
}

TEST_F(SerialControl, AFailingGoSendsNothingAndKeepsForceArmed) {
    struct Case {
        const char* what;
        bool openPort;
        bool refuseLine;
        const char* message;
    };
    const Case cases[] = {
        {"no port", false, false, "opened COM port not responding!"},
        {"line refused", true, true, "can't open port!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row ends with COM1 open and polling. OFF brings the second row back to a
        // closed port and gpsRunning 0, which the checks after the failing Go depend on.
        Command(IDM_OFF);
        if (c.openPort) Command(IDM_COM1);
        // Set after the port was opened, so it is the configuring at Go that fails and not the
        // open.
        ports[1]->refuseLine = c.refuseLine;
        ports[1]->writes.clear();
        Command(IDM_FORCE);
        Forget();

        int readsBefore = frontEnd.serialReads;
        Command(IDM_GO);
        EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Starting GPS", c.message}));
        EXPECT_EQ(appState.gpsRunning, 0);
        // Not even the command's closing poll may read, since polling did not start.
        EXPECT_EQ(frontEnd.serialReads, readsBefore);
        EXPECT_EQ(appState.serial.forceNmea, 1);
        EXPECT_TRUE(ports[1]->writes.empty());

        // Mended, the next Go sends the armed sentence.
        if (!c.openPort) Command(IDM_COM1);
        ports[1]->refuseLine = false;
        Command(IDM_GO);
        // The list was cleared before the failing Go and checked to be empty after it, so its
        // first entry must come from this second Go.
        ASSERT_FALSE(ports[1]->writes.empty());
        EXPECT_EQ(ports[1]->writes[0].bytes, kSirfSentence);
        EXPECT_EQ(appState.serial.forceNmea, 0);
        EXPECT_EQ(appState.gpsRunning, 1);
    }
}

// A failed Go does not switch polling off. In the test above gpsRunning is 0 after the failure
// because it was 0 before; here it was 1 and stays so.
TEST_F(SerialControl, AFailingGoWhilePollingKeepsPolling) {
    Command(IDM_COM1);
    Command(IDM_GO);
    ports[1]->refuseLine = true;
    Forget();
    Command(IDM_GO);
    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Starting GPS", "can't open port!"}));
    EXPECT_EQ(appState.gpsRunning, 1);
}

TEST_F(SerialControl, StopEndsPollingAndTheFixButKeepsThePort) {
    Command(IDM_COM1);
    ports[1]->blocks.push_back(kGgaFix);
    StartGps();
    ASSERT_EQ(appState.fixValid, 1);
    Forget();

    int readsBefore = frontEnd.serialReads;
    Command(IDM_STOP);
    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Stopping GPS com port"}));
    ASSERT_EQ(frontEnd.during.size(), 1u);
    // Polling is already off while the box is shown, so no poll can run behind it.
    EXPECT_EQ(frontEnd.during[0].gpsRunning, 0);
    EXPECT_EQ(appState.gpsRunning, 0);
    EXPECT_EQ(appState.fixValid, 0);
    EXPECT_EQ(frontEnd.serialReads, readsBefore);
    EXPECT_NE(appState.portHandle, INVALID_HANDLE_VALUE);

    // Go resumes on the same, still configured port.
    Forget();
    // Stop cleared fixValid, so a second sentence is needed to show that polling really resumed
    // and did not just keep an old fix.
    ports[1]->blocks.push_back(kGgaFix);
    StartGps();
    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Starting GPS"}));
    EXPECT_EQ(appState.fixValid, 1);
    // Still the single open from the start: Stop kept the handle and Go reused it.
    EXPECT_EQ(ports[1]->opens, 1);
}

TEST_F(SerialControl, OffEndsPollingClearsTheFixAndClosesThePortAfterItsBox) {
    Command(IDM_COM1);
    ports[1]->blocks.push_back(kGgaFix);
    StartGps();
    ASSERT_EQ(appState.fixValid, 1);
    Forget();

    int readsBefore = frontEnd.serialReads;
    Command(IDM_OFF);
    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Power off GPS"}));
    ASSERT_EQ(frontEnd.during.size(), 1u);
    EXPECT_EQ(frontEnd.during[0].gpsRunning, 0);
    // Together with the invalid handle checked below, this fixes the order: polling ends, the box
    // is shown, and then the port is closed.
    EXPECT_TRUE(frontEnd.during[0].portOpen);
    EXPECT_EQ(appState.gpsRunning, 0);
    EXPECT_EQ(appState.fixValid, 0);
    EXPECT_EQ(appState.portHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(frontEnd.serialReads, readsBefore);

    Forget();
    Command(IDM_GO);
    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"Starting GPS", "opened COM port not responding!"}));

    // The device was released: it opens again.
    Forget();
    Command(IDM_COM1);
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(ports[1]->opens, 2);
}

TEST_F(SerialControl, APortCommandReleasesTheHeldPortFirst) {
    Command(IDM_COM1);
    // A held port cannot be opened a second time, so the reopen shows the first was closed.
    Command(IDM_COM1);
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(ports[1]->opens, 2);
    DCB dcb{};
    EXPECT_TRUE(GetCommState(appState.portHandle, &dcb));

    Command(IDM_COM1 + 1);  // COM2
    EXPECT_TRUE(frontEnd.boxes.empty());
    // Drops the ports of earlier reads, so the list compared below holds just the read made by
    // StartGps.
    frontEnd.serialReadPorts.clear();
    StartGps();
    EXPECT_EQ(frontEnd.serialReadPorts, std::vector<std::string>{"COM2"});
    EXPECT_EQ(ports[2]->line.baudRate, 4800u);

    // COM1 is free again while COM2 is held.
    HANDLE com1 =
        CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(com1, INVALID_HANDLE_VALUE);
    CloseHandle(com1);
}

// Choosing a port without a source while polling closes the old port and reports the failure once.
// gpsRunning stays 1, so later polls run without a port and must not open a box.
TEST_F(SerialControl, AMissingPortSaysNoPortAndPollingGoesOnSilently) {
    Command(IDM_COM1);
    Command(IDM_GO);
    Forget();

    Command(IDM_COM1 + 2);  // COM3 has no source
    EXPECT_EQ(frontEnd.BoxTexts(), Messages({"no port!"}));
    EXPECT_EQ(appState.portHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(appState.gpsRunning, 1);

    // The held COM1 was closed before the failed open.
    HANDLE com1 =
        CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(com1, INVALID_HANDLE_VALUE);
    CloseHandle(com1);

    // Set by hand as a marker: the poll without a port must leave it at 1.
    appState.sentenceValid = 1;
    Forget();
    Command(IDM_BAUD9600);  // its closing poll reads no port
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(frontEnd.serialReadPorts.back(), "none");
    EXPECT_EQ(appState.sentenceValid, 1);
}

}  // namespace
