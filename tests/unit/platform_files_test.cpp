// Files and serial handles through the device operations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

using testing_support::FakePortData;

// Exercises the Win32-style calls for files and serial ports: open, read, write, close, size and
// line settings. File tests work in a scratch folder made for each test; serial tests use fake
// ports whose data the test shares, so it can queue input and look at what was written. Handles,
// ports and the front end are state of the whole platform, so it is reset both before and after
// each test, and before the folder is removed.
class PlatformFiles : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        MakeFolder("platform-files");
    }
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(PlatformFiles, WriteThenReadWholeFile) {
    std::u16string path = Path("log.txt");
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out, "4:1,2,3", 7, &written, nullptr));
    EXPECT_EQ(written, 7u);
    EXPECT_TRUE(CloseHandle(out));
    EXPECT_FALSE(CloseHandle(out));  // a stale handle is refused

    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(in, nullptr), 7u);
    // Zeroed and longer than the 7 bytes read, so the text has a terminator for the string
    // comparison below.
    char buffer[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(in, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 7u);
    EXPECT_STREQ(buffer, "4:1,2,3");
    CloseHandle(in);
}

// A positioned read starts at its offset and leaves the file's own position alone; one at or
// past the end reads nothing, and one across it reads up to it.
TEST_F(PlatformFiles, PositionedReadsTakeTheirOffsetAndLeaveThePosition) {
    const std::u16string path = Path("bytes");
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out, "abcdefgh", 8, &written, nullptr));
    CloseHandle(out);
    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    struct Case {
        DWORD offset, count;
        std::string read;
    };
    const Case cases[] = {{3, 4, "defg"}, {6, 5, "gh"}, {8, 1, ""}, {100, 1, ""}, {0, 2, "ab"}};
    for (const Case& c : cases) {
        char buffer[16] = {};
        // Starts at a value no case expects, so a read of nothing has to set the count to 0
        // itself.
        DWORD got = 99;
        // The first word is the low half of the offset, the second the high half.
        OVERLAPPED at{c.offset, 0};
        ASSERT_TRUE(ReadFile(in, buffer, c.count, &got, &at)) << c.offset;
        EXPECT_EQ(std::string(buffer, got), c.read) << c.offset;
    }
    char buffer[4] = {};
    DWORD got = 0;
    // With no offset given the read uses the file's own position, still 0 after the positioned
    // reads above, so it gets "abc".
    ASSERT_TRUE(ReadFile(in, buffer, 3, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "abc") << "the position moved";
    // The top bit of the high word makes the offset 2^63, more than a signed 64-bit offset can
    // hold, so the read fails instead of succeeding with nothing as at offset 100.
    OVERLAPPED far{0, 0x80000000u};  // past any offset a file has
    EXPECT_FALSE(ReadFile(in, buffer, 1, &got, &far));
    CloseHandle(in);
}

// A file past 4 GiB (sparse: no disk used) opens on a 32-bit target too, and its size comes
// in two words. truncate64 makes it whole in a build with 32-bit offsets as well.
TEST_F(PlatformFiles, AFilePastFourGibibytesOpensAndGivesItsHighWord) {
    const std::string name = folder + "/big.log";
    // This splits into a high word of 1 and a low word of 5; the low word alone would pass for a
    // 5-byte file.
    const int64_t size = (int64_t{1} << 32) + 5;
    // truncate64 only resizes a file that exists, so an empty one is made first.
    FILE* made = std::fopen(name.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    ASSERT_EQ(truncate64(name.c_str(), size), 0) << std::strerror(errno);

    std::u16string path = Path("big.log");
    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(in, &high), 5u);
    EXPECT_EQ(high, 1u);
    CloseHandle(in);
}

TEST_F(PlatformFiles, OpenFailures) {
    std::u16string missing = Path("missing.ndx");
    EXPECT_EQ(CreateFileW(missing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    std::u16string dir = platform::FromUtf8(folder);
    EXPECT_EQ(CreateFileW(dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    std::u16string path = Path("new.txt");
    HANDLE first = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // CREATE_NEW demands that the file not exist, and the call above has just made it.
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    DWORD got = 0;
    char byte;
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &got, nullptr));
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST_F(PlatformFiles, SerialPortsOpenOnceAndCarryTheirLineRecord) {
    // The test keeps its own share of each port's data, so it can see what calls on the handle
    // change.
    std::map<int, std::shared_ptr<FakePortData>> ports{{1, std::make_shared<FakePortData>()}};
    testing_support::InstallFakePorts(ports);

    // COM2 isn't in the map, so there is nothing to open.
    EXPECT_EQ(
        CreateFileW(u"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    HANDLE port =
        CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // The first handle still holds the port, so a second open fails.
    EXPECT_EQ(
        CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);

    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    // The caller states the record's size before the call, as Win32 asks.
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    EXPECT_EQ(dcb.DCBlength, 28u);
    EXPECT_EQ(dcb.BaudRate, 4800u);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetCommState(port, &dcb));
    EXPECT_EQ(ports[1]->line.baudRate, 9600u);
    EXPECT_EQ(ports[1]->line.byteSize, 7);
    EXPECT_EQ(ports[1]->line.parity, EVENPARITY);
    dcb.Parity = 3;  // mark parity: not offered
    EXPECT_FALSE(SetCommState(port, &dcb));

    ports[1]->blocks.push_back("$GPGGA");
    EXPECT_TRUE(PurgeComm(port, PURGE_RXCLEAR));
    EXPECT_EQ(ports[1]->purges, 1);
    BYTE block[200] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(port, block, 200, &got, nullptr));
    // The read asks for 200 bytes but returns with the 6 of one queued block; that block outlived
    // the purge, which the fake only counts.
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(frontEnd.serialReadPorts, (std::vector<std::string>{"COM1"}));
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(port, "\r\n", 2, &written, nullptr));
    EXPECT_EQ(ports[1]->written, "\r\n");

    // From here the old handle is refused for line settings, purge and read, and the port is free
    // again, also under its lower-case name.
    EXPECT_TRUE(CloseHandle(port));
    EXPECT_FALSE(GetCommState(port, &dcb));
    EXPECT_FALSE(PurgeComm(port, PURGE_RXCLEAR));
    EXPECT_FALSE(ReadFile(port, block, 200, &got, nullptr));
    // Closed, the port can be opened again.
    EXPECT_NE(
        CreateFileW(u"com1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
}

// A front end that, as a read ends, runs what it held back; here that closes the port and
// opens another in its place, which a held act that only posts never does. The read still
// reports what it read from the port it was asked for.
class ActingAfterReads : public testing_support::FakeFrontEnd {
  public:
    void WhileReading(const std::function<void()>& read) override {
        read();
        // Emptying held before the call makes the act run once, even if it starts another read
        // itself.
        if (held) std::exchange(held, nullptr)();
    }
    std::function<void()> held;
};

TEST_F(PlatformFiles, AReadReportsItsPortThoughWhatEndsTheReadClosesIt) {
    std::map<int, std::shared_ptr<FakePortData>> ports{{1, std::make_shared<FakePortData>()},
                                                       {2, std::make_shared<FakePortData>()}};
    testing_support::InstallFakePorts(ports);
    ActingAfterReads acting;
    platform::SetFrontEnd(&acting);
    HANDLE port =
        CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    HANDLE other = INVALID_HANDLE_VALUE;
    // Runs inside the ReadFile below, after the 6 bytes have arrived but before that call returns.
    acting.held = [&] {
        CloseHandle(port);
        other = CreateFileW(u"COM2:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    ports[1]->blocks.push_back("$GPGGA");
    BYTE block[200] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(port, block, 200, &got, nullptr));
    EXPECT_EQ(got, 6u);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    // Looking the handle up again after the read would find COM1 closed, so the name and the count
    // have to be kept from before.
    EXPECT_EQ(acting.serialReadPorts, (std::vector<std::string>{"COM1"}));
    // acting is a local, so the platform gets the fixture's front end back before it goes out of
    // scope.
    platform::SetFrontEnd(&frontEnd);
}

}  // namespace
