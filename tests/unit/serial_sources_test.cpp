// The sources behind "COM1:" to "COM9:": the port table, serial devices on a pseudo-terminal,
// TCP and gpsd on a loopback listener, file replay and the simulator.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/frontend.h"
#include "platform/serial/fd_io.h"
#include "platform/serial/read_cut.h"
#include "platform/serial/serial_source.h"
#include "platform/serial/tcp_connect.h"
#include "platform/serial/termios_line.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// The text is sized to the request before the read and cut to the reported count after it, so a
// short read gives a shorter text and a silent one gives "". A failed Read is recorded as a test
// failure, but the calling test goes on.
std::string ReadText(SerialSource& source, DWORD size) {
    std::string text(size, '\0');
    DWORD got = 0;
    EXPECT_TRUE(source.Read(reinterpret_cast<BYTE*>(text.data()), size, &got));
    text.resize(got);
    return text;
}

std::filesystem::path TempFile(const std::string& name, const std::string& content) {
    auto path = std::filesystem::path(testing::TempDir()) / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so the content can be read back by the time the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// ---- the port table ----

class PortTableTest : public testing::Test {
  protected:
    // Clears the nine variables so that the shell running the tests cannot change the results. A
    // variable that was not set is saved as nullopt, distinct from one set to an empty text, so
    // TearDown can put back either state.
    void SetUp() override {
        for (int port = 1; port <= 9; ++port) {
            const char* value = std::getenv(Name(port).c_str());
            // The value is copied into a string because the pointer from getenv need not survive
            // the unsetenv that follows.
            saved_[port - 1] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(Name(port).c_str());
        }
    }
    void TearDown() override {
        // The factory outlives a test, so it is removed here even when a failed assertion made the
        // test return early.
        SetSerialSourceFactory(nullptr);
        for (int port = 1; port <= 9; ++port) {
            if (saved_[port - 1])
                setenv(Name(port).c_str(), saved_[port - 1]->c_str(), 1);
            else
                unsetenv(Name(port).c_str());
        }
    }
    static std::string Name(int port) { return "GPS_COM" + std::to_string(port); }

  private:
    std::optional<std::string> saved_[9];
};

TEST_F(PortTableTest, DefaultsAndEnvironmentOverrides) {
    const char* defaults[] = {"/dev/ttyUSB0", "/dev/ttyUSB1",        "/dev/ttyACM0",
                              "/dev/ttyACM1", "/dev/ttyS0",          "/dev/ttyS1",
                              "/dev/rfcomm0", "gpsd:127.0.0.1:2947", "sim"};
    for (int port = 1; port <= 9; ++port) EXPECT_EQ(SerialSourceName(port), defaults[port - 1]);

    // The loop above has already asked for port 3, so this also shows that the environment is read
    // again on a later call and not remembered from the first.
    setenv("GPS_COM3", "tcp:127.0.0.1:10110", 1);
    setenv("GPS_COM9", "", 1);  // empty: the default stays
    EXPECT_EQ(SerialSourceName(3), "tcp:127.0.0.1:10110");
    EXPECT_EQ(SerialSourceName(4), "/dev/ttyACM1");
    EXPECT_EQ(SerialSourceName(9), "sim");
    // Numbers outside 1 to 9 give an empty name; they are not moved to the nearest port.
    EXPECT_EQ(SerialSourceName(0), "");
    EXPECT_EQ(SerialSourceName(10), "");
}

// A source that only says it is the factory's.
class MarkedSource final : public SerialSource {
  public:
    void Purge() override {}
    bool Read(BYTE*, DWORD, DWORD* got) override {
        *got = 0;
        return true;
    }
    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        *written = size;
        return true;
    }
};

TEST_F(PortTableTest, FactoryComesFirstAndLeavesOtherPortsToTheTable) {
    setenv("GPS_COM5", TempFile("port5.nmea", "$GPGGA\r\n").c_str(), 1);
    // The return value says whether the factory handled the port, and the source says with what
    // result. Port 1 gives true and a source; port 2 gives true and no source, so the opening
    // fails without trying the table; port 5 gives false and goes on to GPS_COM5.
    SetSerialSourceFactory([](int port, std::unique_ptr<SerialSource>& source) {
        if (port == 1) source = std::make_unique<MarkedSource>();
        return port == 1 || port == 2;  // port 2: handled, but cannot be opened
    });
    auto one = OpenSerialSource(1);
    EXPECT_NE(dynamic_cast<MarkedSource*>(one.get()), nullptr);
    EXPECT_EQ(OpenSerialSource(2), nullptr);
    auto five = OpenSerialSource(5);  // from GPS_COM5: a replay of the file
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(dynamic_cast<MarkedSource*>(five.get()), nullptr);

    SetSerialSourceFactory(nullptr);
    auto again = OpenSerialSource(1);
    // Port 1 is back to its table entry, which may or may not exist on this machine. A null
    // pointer also casts to null, so the check holds either way: it asks just that the source is
    // not the factory's.
    EXPECT_EQ(dynamic_cast<MarkedSource*>(again.get()), nullptr);
    EXPECT_EQ(OpenSerialSource(0), nullptr);
    EXPECT_EQ(OpenSerialSource(10), nullptr);
}

// A port nobody listens on: bound, then closed, so a connect is refused.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the kernel picks a free one; getsockname below reads
    // back which.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(SourceNameTest, TextsThatCannotOpen) {
    const std::string closed = std::to_string(ClosedPort());
    const std::string cases[] = {
        "",
        "/dev/null",  // a character device, but no serial line
        "/dev/no-such-device",
        "/no/such/file.nmea",
        testing::TempDir(),  // a folder
        TempFile("empty.nmea", "").string(),
        "replay:/no/such/file.nmea",
        "replay:/dev/zero",  // a replay needs a regular file
        "tcp:127.0.0.1",     // no port
        "tcp:127.0.0.1:" + closed,
        "gpsd:127.0.0.1:" + closed,
        "tcp:[::1",
    };
    for (const std::string& name : cases) EXPECT_EQ(OpenSourceNamed(name), nullptr) << name;
}

// ---- serial devices, on a pseudo-terminal ----

class PtyTest : public testing::Test {
  protected:
    void SetUp() override {
        char name[128];
        int slave = -1;
        ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
        // The path stays valid while the master is open, so this end can be closed and left for
        // the source to open by name.
        close(slave);
        path_ = name;
    }
    void TearDown() override {
        // A test that closes the master itself sets it to -1, so that the descriptor is not closed
        // a second time here.
        if (master_ >= 0) close(master_);
    }
    void Send(const std::string& bytes) {
        // The whole text must go out in one write. A failed assertion returns from this helper,
        // not from the test that called it.
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int master_ = -1;
    std::string path_;
};

// One row of settings with the termios values they should turn into. Speed and flags are compared
// for accepted rows, so refused rows hold zeros there.
struct LineCase {
    LineSettings line;
    bool accepted;
    speed_t speed;
    tcflag_t flags;  // CSIZE, PARENB, PARODD, CSTOPB
};
// Parity 1 is odd and sets PARENB and PARODD, parity 2 is even and sets PARENB alone, and stopBits
// 2 sets CSTOPB. So {38400, 7, 2, 2} becomes CS7 | PARENB | CSTOPB. An accepted row stands first,
// which SpeedAndStopBitsReachTheDevice needs.
const LineCase kLineCases[] = {
    {{4800, 8, 0, 0}, true, B4800, CS8},
    {{9600, 7, 1, 0}, true, B9600, CS7 | PARENB | PARODD},
    {{19200, 8, 2, 0}, true, B19200, CS8 | PARENB},
    {{38400, 7, 2, 2}, true, B38400, CS7 | PARENB | CSTOPB},
    {{57600, 8, 1, 0}, true, B57600, CS8 | PARENB | PARODD},
    {{115200, 8, 0, 2}, true, B115200, CS8 | CSTOPB},
    {{2400, 8, 0, 0}, false, 0, 0},
    {{230400, 8, 0, 0}, false, 0, 0},
    {{4800, 6, 0, 0}, false, 0, 0},
    {{4800, 8, 3, 0}, false, 0, 0},
    {{4800, 8, 0, 1}, false, 0, 0},  // one and a half stop bits
};

std::string Describe(const LineSettings& line) {
    return std::to_string(line.baudRate) + " " + std::to_string(line.byteSize) + " " +
           std::to_string(line.parity) + " " + std::to_string(line.stopBits);
}

void ExpectSameLine(const LineSettings& a, const LineSettings& b) {
    EXPECT_EQ(a.baudRate, b.baudRate);
    EXPECT_EQ(a.byteSize, b.byteSize);
    EXPECT_EQ(a.parity, b.parity);
    EXPECT_EQ(a.stopBits, b.stopBits);
}

TEST(TermiosLineTest, SettingsBecomeFlagsAndReadBack) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(Describe(c.line));
        termios t{};
        // The starting flags hold a size that no row asks for and three flags unrelated to the
        // settings. The conversion has to replace CS6 completely and leave the other three set.
        t.c_cflag = CREAD | CLOCAL | CS6 | HUPCL;
        ASSERT_EQ(LineToTermios(c.line, t), c.accepted);
        // For refused settings the result alone is checked; what is left in t is not part of the
        // test.
        if (!c.accepted) continue;
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        // CSIZE is a field of several bits, so it is masked as a whole: a leftover bit from
        // another size would show up as a difference.
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), c.flags);
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL | HUPCL), tcflag_t{CREAD | CLOCAL | HUPCL});
        ExpectSameLine(LineFromTermios(t), c.line);
    }
}

// The pseudo-terminal driver keeps speed and stop bits (it forces 8 data bits, no parity).
TEST_F(PtyTest, SpeedAndStopBitsReachTheDevice) {
    auto source = OpenSourceNamed(path_);
    ASSERT_NE(source, nullptr);
    // The settings the device should hold now. A refused row must change nothing: after {115200,
    // 8, 0, 2} is accepted, the refused 2400 still leaves 115200 with two stop bits.
    LineSettings last{};
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(Describe(c.line));
        EXPECT_EQ(source->SetLine(c.line), c.accepted);
        if (c.accepted) last = c.line;
        termios t;
        // On a pseudo-terminal the master reports the settings of the other end, so the test sees
        // what the source set without going through the source.
        ASSERT_EQ(tcgetattr(master_, &t), 0);
        LineSettings device = LineFromTermios(t);
        EXPECT_EQ(device.baudRate, last.baudRate);
        EXPECT_EQ(device.stopBits, last.stopBits);
        LineSettings back;
        ASSERT_TRUE(source->GetLine(back));
        // GetLine is compared with the device and not with the request. For {9600, 7, 1, 0} the
        // driver keeps 8 data bits and no parity, and that is what has to come back.
        ExpectSameLine(back, device);
    }
}

TEST_F(PtyTest, PurgeDropsEarlierBytesAndReadGathersAFullBlock) {
    auto source = OpenSourceNamed(path_);
    ASSERT_NE(source, nullptr);
    Send("abcold");
    // Three of the six bytes are taken, which leaves "old" waiting. Without the purge the next
    // read would return it instead of "new".
    EXPECT_EQ(ReadText(*source, 3), "abc");
    source->Purge();
    Send("new");
    EXPECT_EQ(ReadText(*source, 3), "new");

    std::string block;
    // The letters run from A to Z over and over, so a lost or repeated piece shifts the pattern
    // and the comparison fails.
    for (int i = 0; block.size() < 200; ++i) block += static_cast<char>('A' + i % 26);
    Send(block.substr(0, 120));
    // The last 80 bytes come 100 ms after the first 120, so the read below must keep waiting for
    // the full block instead of returning what is there first.
    std::thread late([&] {
        std::this_thread::sleep_for(100ms);
        Send(block.substr(120));
    });
    EXPECT_EQ(ReadText(*source, 200), block);
    late.join();
}

TEST_F(PtyTest, SilentLineGivesAnEmptyReadAndAClosedOneFails) {
    auto source = OpenSourceNamed(path_);
    ASSERT_NE(source, nullptr);
    // Silence is a success with no bytes, whereas the closed line below is a failure. A caller
    // tells the two apart by the result, since the count is 0 in both.
    EXPECT_EQ(ReadText(*source, 200), "");

    close(master_);
    master_ = -1;
    BYTE buffer[200];
    // Starts at a value that no outcome here gives, so the check for 0 proves that a failing read
    // also sets the count.
    DWORD got = 99;
    EXPECT_FALSE(source->Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
}

TEST_F(PtyTest, DeviceOpensOnlyOnce) {
    auto first = OpenSourceNamed(path_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenSourceNamed(path_), nullptr);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, 1 meaning that the device was refused. It leaves
    // with _exit so that it does not run the test program's own exit handlers or flush its copied
    // output buffers.
    if (child == 0) _exit(OpenSourceNamed(path_) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "another process opened it";

    // Destroying the source gives the device up, after which the same path opens again.
    first.reset();
    EXPECT_NE(OpenSourceNamed(path_), nullptr);
}

// Receivers send once a second: a read that ends inside a burst leaves its rest to the purge,
// and the next read starts with the next burst, not with that rest.
TEST_F(PtyTest, AReadAfterOneThatEndedInsideABurstStartsWithTheNextBurst) {
    auto source = OpenSourceNamed(path_);
    ASSERT_NE(source, nullptr);
    auto Burst = [](char letter) { return std::string(500, letter); };
    // Plays the receiver: 500 bytes in ten pieces of 50, about 5 ms apart, after a pause of 300
    // ms. The read of 200 ends after four pieces, so most of the other 300 bytes have not arrived
    // when the purge starts.
    std::thread receiver([&] {
        for (char letter : {'a', 'b'}) {
            std::this_thread::sleep_for(300ms);  // the pause between bursts
            const std::string burst = Burst(letter);
            for (size_t at = 0; at < burst.size(); at += 50) {
                Send(burst.substr(at, 50));
                std::this_thread::sleep_for(5ms);
            }
        }
    });
    EXPECT_EQ(ReadText(*source, 200), Burst('a').substr(0, 200));
    source->Purge();
    // A single 'a' in front would mean that the purge returned before the burst had ended.
    EXPECT_EQ(ReadText(*source, 200), Burst('b').substr(0, 200));
    receiver.join();

    // A line that never pauses keeps its purge as it was: only what has arrived is dropped.
    auto steady = OpenSourceNamed(path_);
    ASSERT_EQ(steady, nullptr);  // still held by the first
    // The device opens for one source at a time, so the first must be gone before the second can
    // be made.
    source.reset();
    steady = OpenSourceNamed(path_);
    ASSERT_NE(steady, nullptr);
    steady->Purge();  // the rest of the last burst
    // The burst goes out in one write, so the 300 bytes left after the read are already there for
    // the purge, and "next" is sent after it.
    Send(Burst('c'));
    EXPECT_EQ(ReadText(*steady, 200), Burst('c').substr(0, 200));
    steady->Purge();
    Send("next");
    EXPECT_EQ(ReadText(*steady, 4), "next");
}

// The USB receiver unplugged and plugged in again, under its stable name: a symbolic link
// that first stands for one pseudo-terminal and then for another.
TEST_F(PtyTest, AnUnpluggedDeviceIsOpenedAgainWhenItsNameComesBack) {
    const auto link = std::filesystem::path(testing::TempDir()) / "gps-by-id";
    // A link left by an interrupted run would make create_symlink throw.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(path_, link);
    auto source = OpenSourceNamed(link.string());
    ASSERT_NE(source, nullptr);
    LineSettings line{9600, 8, 0, 0};
    // Set before the unplugging so that the end of the test can see whether the new device gets
    // the same settings.
    ASSERT_TRUE(source->SetLine(line));
    Send("first");
    EXPECT_EQ(ReadText(*source, 5), "first");

    close(master_);  // unplugged
    master_ = -1;
    std::filesystem::remove(link);
    BYTE buffer[200];
    DWORD got = 99;
    // While the name is gone, reads go on failing with a count of 0, and the source object stays
    // usable for a later reopening.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(source->Read(buffer, sizeof buffer, &got)) << i;
        EXPECT_EQ(got, 0u);
    }

    char name[128];
    int slave = -1;
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    close(slave);
    std::filesystem::create_symlink(name, link);
    // Attempts come at most a couple of seconds apart; each failing read waits a tenth.
    int reads = 0;
    while (!source->Read(buffer, sizeof buffer, &got) && reads < 50) ++reads;
    // The loop ends with a read that succeeds without bytes, as nothing has been sent on the new
    // device yet. Fifty failing reads of a tenth of a second make about five seconds, longer than
    // the gap between attempts.
    ASSERT_LT(reads, 50) << "the device was not opened again";
    LineSettings back;
    ASSERT_TRUE(source->GetLine(back));
    EXPECT_EQ(back.baudRate, 9600u);  // the settings asked for, on the new device
    Send("again");
    EXPECT_EQ(ReadText(*source, 5), "again");
    std::filesystem::remove(link);
}

TEST(LineRhythmTest, ASilentLineIsReadWithTheShortBoundUntilBytesCome) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    LineRhythm rhythm;
    // One empty read short of the limit, so the next silent read is the one that changes the
    // bound.
    rhythm.emptyReads = kSilentReads - 1;
    EXPECT_EQ(NextReadBound(rhythm), kReadBound);
    BYTE buffer[200];
    DWORD got = 99;
    EXPECT_TRUE(ReadBounded(ends[0], buffer, sizeof buffer, &got, rhythm));  // silent
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(NextReadBound(rhythm), kSilentBound);
    EXPECT_TRUE(ReadBounded(ends[0], buffer, sizeof buffer, &got, rhythm));
    EXPECT_EQ(NextReadBound(rhythm), kSilentBound);

    // One byte out of the 200 asked for is enough to end the silent state.
    ASSERT_EQ(write(ends[1], "$", 1), 1);
    EXPECT_TRUE(ReadBounded(ends[0], buffer, sizeof buffer, &got, rhythm));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(NextReadBound(rhythm), kReadBound);  // bytes again: the full wait
    close(ends[0]);
    close(ends[1]);
}

TEST(LineRhythmTest, ACutReadOrPurgeLeavesTheLinesPaceAsItWas) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    BYTE buffer[200];
    DWORD got = 99;
    // A silent read cut short is no silent read: the line keeps its full wait.
    LineRhythm rhythm;
    rhythm.emptyReads = kSilentReads - 1;
    // BeginRead and EndRead enclose the stretch that CutRead can cut short, and EndRead tells
    // whether a cut came. The cut is made before the read here, so the read finds it waiting and
    // no second thread is needed.
    BeginRead(nullptr);
    platform::CutRead();
    // A cut read still succeeds with no bytes, like a silent one; what differs is that emptyReads
    // does not go up.
    EXPECT_TRUE(ReadBounded(ends[0], buffer, sizeof buffer, &got, rhythm));
    EXPECT_TRUE(EndRead());
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(rhythm.emptyReads, kSilentReads - 1);
    EXPECT_EQ(NextReadBound(rhythm), kReadBound);

    // A purge cut inside a burst leaves the burst to the next purge, which drops it.
    rhythm = LineRhythm{0, true, true};
    ASSERT_EQ(write(ends[1], "$GPGSV", 6), 6);
    std::string dropped;
    // Gathers what both purges drop in one text, so the final "$GPGSV,3,1" shows that nothing was
    // lost or reported twice between them.
    const auto drop = [&](BYTE* bytes, size_t n) { dropped.append(bytes, bytes + n); };
    BeginRead(nullptr);
    platform::CutRead();
    DropRestOfBurst(ends[0], rhythm, drop);
    EXPECT_TRUE(EndRead());
    EXPECT_TRUE(rhythm.inBurst);
    EXPECT_EQ(dropped, "$GPGSV");  // what was there already
    ASSERT_EQ(write(ends[1], ",3,1", 4), 4);
    // A new BeginRead starts without the earlier cut, so this purge runs until the line pauses and
    // then leaves the burst.
    BeginRead(nullptr);
    DropRestOfBurst(ends[0], rhythm, drop);
    EXPECT_FALSE(EndRead());
    EXPECT_FALSE(rhythm.inBurst);
    EXPECT_EQ(dropped, "$GPGSV,3,1");
    close(ends[0]);
    close(ends[1]);
}

// ---- TCP and gpsd, on a loopback listener ----

class Listener {
  public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 1);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        address_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~Listener() {
        if (peer_ >= 0) close(peer_);
        close(fd_);
    }
    const std::string& address() const { return address_; }

    // Waits two seconds at most, so a source that does not connect fails the test instead of
    // hanging it. The new peer replaces the old one, which ClosePeer must have closed before.
    bool Accept() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 2000) != 1) return false;
        peer_ = accept(fd_, nullptr, nullptr);
        return peer_ >= 0;
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(send(peer_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    // Receives until `size` bytes came or two seconds passed.
    std::string Receive(size_t size) {
        std::string text;
        char buffer[256];
        pollfd p{peer_, POLLIN, 0};
        while (text.size() < size && poll(&p, 1, 2000) == 1) {
            // Asks for no more than is still missing, so later bytes stay in the socket for the
            // next call.
            ssize_t n = recv(peer_, buffer, std::min(sizeof buffer, size - text.size()), 0);
            if (n <= 0) break;
            text.append(buffer, n);
        }
        return text;
    }
    // Ends the connection but keeps listening, so the source can connect to the same address
    // again.
    void ClosePeer() {
        close(peer_);
        peer_ = -1;
    }

  private:
    int fd_ = -1;
    int peer_ = -1;
    std::string address_;
};

TEST(TcpSourceTest, ReadsPurgesWritesAndNoticesTheClose) {
    Listener server;
    auto source = OpenSourceNamed("tcp:" + server.address());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(server.Accept());

    server.Send("abcold");
    EXPECT_EQ(ReadText(*source, 3), "abc");
    source->Purge();
    server.Send("new");
    EXPECT_EQ(ReadText(*source, 3), "new");

    const std::string command = "$PSRF100,1,4800,8,1,0*0E\r\n";
    DWORD written = 0;
    EXPECT_TRUE(source->Write(reinterpret_cast<const BYTE*>(command.data()),
                              static_cast<DWORD>(command.size()), &written));
    EXPECT_EQ(written, command.size());
    // The command arrives byte for byte, with its line end included.
    EXPECT_EQ(server.Receive(command.size()), command);

    server.ClosePeer();
    BYTE buffer[200];
    DWORD got = 0;
    EXPECT_FALSE(source->Read(buffer, sizeof buffer, &got));
}

TEST(GpsdSourceTest, AsksForRawNmeaAndDropsJsonLines) {
    Listener server;
    auto source = OpenSourceNamed("gpsd:" + server.address());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(server.Accept());
    const std::string watch = "?WATCH={\"enable\":true,\"nmea\":true,\"raw\":1}\n";
    EXPECT_EQ(server.Receive(watch.size()), watch);

    const std::string gga = "$GPGGA,063000.000,1259.0700,N,08013.5600,E,1,08,0.9,12.0,M,,*61\r\n";
    const std::string rmc =
        "$GPRMC,063000.000,A,1259.0700,N,08013.5600,E,0.0,45.3,150324,,,A*59\r\n";
    server.Send("{\"class\":\"VERSION\",\"release\":\"3.25\"}\r\n" + gga +
                "{\"class\":\"DEVICES\",\"devices\":[]}\r\n" + rmc);
    // The read asks for exactly the two sentences and gets them whole, so the JSON bytes between
    // and before them do not count towards the size asked for.
    EXPECT_EQ(ReadText(*source, static_cast<DWORD>(gga.size() + rmc.size())), gga + rmc);

    // A purge that cuts a JSON line leaves its rest to be dropped when it comes.
    server.Send(gga + "{\"class\":\"TPV\",");
    EXPECT_EQ(ReadText(*source, static_cast<DWORD>(gga.size())), gga);
    source->Purge();
    // The source has to remember across the purge that it is inside a JSON line. Otherwise this
    // tail would be taken for receiver data and come before the RMC sentence.
    server.Send("\"lat\":12.98}\r\n" + rmc);
    EXPECT_EQ(ReadText(*source, static_cast<DWORD>(rmc.size())), rmc);
}

// gpsd restarted, or a TCP feed's server back: the source connects again by itself, gpsd
// being asked for its sentences again.
TEST(TcpSourceTest, AClosedConnectionIsMadeAgain) {
    const std::string watch = "?WATCH={\"enable\":true,\"nmea\":true,\"raw\":1}\n";
    for (const std::string kind : {"tcp:", "gpsd:"}) {
        SCOPED_TRACE(kind);
        Listener server;
        auto source = OpenSourceNamed(kind + server.address());
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(server.Accept());
        if (kind == "gpsd:") {
            EXPECT_EQ(server.Receive(watch.size()), watch);
        }
        server.Send("one");
        EXPECT_EQ(ReadText(*source, 3), "one");

        server.ClosePeer();
        BYTE buffer[200];
        DWORD got = 0;
        // The first read after the close reports the failure; the loop below gives the source the
        // time to connect again.
        EXPECT_FALSE(source->Read(buffer, sizeof buffer, &got));
        int reads = 0;
        while (!source->Read(buffer, sizeof buffer, &got) && reads < 50) ++reads;
        ASSERT_LT(reads, 50) << "no new connection";
        // The connection is already complete in the listen queue, so a read can succeed before the
        // server accepts it.
        ASSERT_TRUE(server.Accept());
        if (kind == "gpsd:") {
            // The request belongs to a connection, so the new one needs it again before any
            // sentences come.
            EXPECT_EQ(server.Receive(watch.size()), watch);
        }
        server.Send("two");
        EXPECT_EQ(ReadText(*source, 3), "two");
    }
}

// A resolver that answers (the loopback) only once the test lets it, counting the lookups
// asked of it and those still running.
class HeldResolver {
  public:
    // Takes the arguments of getaddrinfo and stands in for it. The host is ignored and the real
    // call is made with a numeric loopback address, so no name service is asked.
    int Resolve(const char*, const char* port, const addrinfo*, addrinfo** found) {
        {
            std::unique_lock lock(mutex_);
            ++asked_;
            ++running_;
            // Waiting releases the mutex, so Asked and Running can be called while a lookup is
            // held. Once Answer has been called the condition stays true, and later lookups pass
            // straight through.
            changed_.wait(lock, [this] { return answering_; });
        }
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST;
        const int result = getaddrinfo("127.0.0.1", port, &hints, found);
        std::lock_guard lock(mutex_);
        // Counted down after the lookup has its result, so a count of zero means that none is
        // still waiting or looking up.
        --running_;
        changed_.notify_all();
        return result;
    }
    void Answer() {
        std::lock_guard lock(mutex_);
        answering_ = true;
        changed_.notify_all();
    }
    void WaitUntilNoneRuns() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return running_ == 0; });
    }
    int Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    int Running() {
        std::lock_guard lock(mutex_);
        return running_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool answering_ = false;
    int asked_ = 0;
    int running_ = 0;
};

// Reconnects to a host whose resolver does not answer: each attempt gives up at its bound,
// and they all wait on the one lookup; its late answer serves the next attempt.
TEST(TcpConnectTest, ReconnectsWaitOnTheOneLookupInFlight) {
    HeldResolver resolver;
    Listener server;
    const std::string address =
        "gps.example:" + server.address().substr(server.address().rfind(':') + 1);
    {
        HostLookup lookup(
            [&](const char* host, const char* port, const addrinfo* hints, addrinfo** found) {
                return resolver.Resolve(host, port, hints, found);
            });
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Each attempt gives up after a millisecond and returns -1 while the lookup goes on
            // elsewhere. Five attempts that had each started their own would make Asked return 5.
            EXPECT_EQ(ConnectTcp(address, nullptr, 1ms, lookup), -1);
        }
        EXPECT_EQ(resolver.Asked(), 1);
        EXPECT_EQ(resolver.Running(), 1);

        resolver.Answer();
        // The bound is long so that a slow machine does not fail the test. Asked stays at 1
        // afterwards because the attempt takes the answer of the lookup already begun.
        int fd = ConnectTcp(address, nullptr, 20s, lookup);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(resolver.Asked(), 1);
        EXPECT_TRUE(server.Accept());
        if (fd >= 0) close(fd);

        // That answer was taken: the next connection looks the name up again.
        fd = ConnectTcp(address, nullptr, 20s, lookup);
        // The server does not accept this connection; it is enough that it completes in the listen
        // queue.
        EXPECT_GE(fd, 0);
        EXPECT_EQ(resolver.Asked(), 2);
        if (fd >= 0) close(fd);
    }
    // The callback refers to the resolver, and a lookup may still be running on another thread.
    // The resolver must not be destroyed before that one has ended.
    resolver.WaitUntilNoneRuns();
}

// ---- replay and the simulator ----

TEST(ReplaySourceTest, PlaysTheFileFromTheOpeningAndLoops) {
    auto source = OpenSourceNamed(TempFile("digits.nmea", "0123456789").string());
    ASSERT_NE(source, nullptr);
    // A replay is paced by the line's speed. With ten bits to a byte, 115200 baud gives 11520
    // bytes a second, so 25 bytes take about 2 ms.
    ASSERT_TRUE(source->SetLine({115200, 8, 0, 0}));
    // Twenty-five bytes of a ten-byte file go round twice and stop after the '4'. The next read
    // goes on from the '5' and passes the end once more.
    EXPECT_EQ(ReadText(*source, 25), "0123456789012345678901234");
    EXPECT_EQ(ReadText(*source, 7), "5678901");
}

// A path's type, not its place, makes it a device or a replay: /dev/shm holds plain files.
TEST(ReplaySourceTest, ARegularFileUnderDevIsReplayed) {
    std::string path = "/dev/shm/replay-XXXXXX";
    // mkstemp writes the chosen name over the X's in place, so path names the real file from here
    // on.
    const int fd = mkstemp(path.data());
    if (fd < 0) GTEST_SKIP() << "no /dev/shm to write into";
    close(fd);
    std::ofstream(path, std::ios::binary) << "$GPGGA,1*00\r\n";
    auto source = OpenSourceNamed(path);
    // Removed before the first read, so the replay has to work from what it took at the opening
    // and not from the name.
    std::filesystem::remove(path);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetLine({115200, 8, 0, 0}));
    EXPECT_EQ(ReadText(*source, 13), "$GPGGA,1*00\r\n");
}

TEST(ReplaySourceTest, PurgeSkipsTheBytesThatArrived) {
    // Eight-byte records that each name their own place in the file.
    std::string content;
    // Seven digits, a newline and the closing zero byte.
    char record[9];
    for (int i = 0; i < 8192; ++i) {
        std::snprintf(record, sizeof record, "%07d\n", i);
        content += record;
    }
    auto source = OpenSourceNamed("replay:" + TempFile("records.txt", content).string());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetLine({115200, 8, 0, 0}));
    // At 11520 bytes a second about 1150 bytes, some 144 records, arrive in this time. The file
    // has 65536 bytes and takes over five seconds to play, so the replay is still far from
    // looping.
    std::this_thread::sleep_for(100ms);
    source->Purge();
    const std::string first = ReadText(*source, 16);
    const std::string next = ReadText(*source, 16);
    // The purge may end inside a record, but 16 bytes in a row hold at least one whole record of
    // eight. That makes the text unique in the file, and find gives its true place.
    const size_t at = content.find(first);
    ASSERT_NE(at, std::string::npos) << first;
    EXPECT_GT(at, 0u) << "the purge kept bytes from the opening";
    EXPECT_EQ(content.substr(at + 16, 16), next);
}

// The slowest line, a byte a second: a read that waited for its whole block would take minutes,
// however slow the machine.
TEST(ReplaySourceTest, ReadIsBoundedAtASlowLine) {
    std::string content(4000, 'x');
    // Marks the start of the file, so a block taken from any other place would differ from the
    // expected text.
    content[0] = 'S';
    auto source = OpenSourceNamed(TempFile("slow.nmea", content).string());
    ASSERT_NE(source, nullptr);
    // Ten baud at ten bits a byte is one byte a second, so the 200 bytes asked for below would
    // take 200 seconds.
    ASSERT_TRUE(source->SetLine({10, 8, 0, 0}));
    const std::string block = ReadText(*source, 200);
    EXPECT_GT(block.size(), 0u);
    EXPECT_LT(block.size(), 200u);
    EXPECT_EQ(block, content.substr(0, block.size()));
    // A speed of zero is refused even though no device stands behind a replay.
    EXPECT_FALSE(source->SetLine({0, 8, 0, 0}));
}

TEST(ReplaySourceTest, SimulatorPlaysTheBundledTrack) {
    std::ifstream file(TEST_SOURCE_DIR "/data/demo/track.nmea", std::ios::binary);
    const std::string track{std::istreambuf_iterator<char>(file), {}};
    // A missing file gives an empty track and stops the test here. With more than 300 bytes the
    // read below ends before the track would loop.
    ASSERT_GT(track.size(), 300u);
    auto source = OpenSourceNamed("sim");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetLine({115200, 8, 0, 0}));
    EXPECT_EQ(ReadText(*source, 300), track.substr(0, 300));
}

}  // namespace
}  // namespace platform
