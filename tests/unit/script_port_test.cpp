// The scripted serial port on its virtual clock: bytes arrive at the line rate, a read takes
// the time its bytes need, and a purge discards exactly what arrived since the last read.
#include <gtest/gtest.h>

#include <string>

#include "frontends/scripting/scripted_port.h"

namespace {

using script::ScriptedPort;
using script::VirtualClock;

std::string Stream(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>('!' + i % 90);
    return bytes;
}

std::string Read(ScriptedPort& port, DWORD size) {
    std::string buffer(size, '\0');
    DWORD got = 0;
    EXPECT_TRUE(port.Read(reinterpret_cast<BYTE*>(buffer.data()), size, &got));
    buffer.resize(got);
    return buffer;
}

void SetBaud(ScriptedPort& port, DWORD baud) {
    platform::LineSettings line;
    line.baudRate = baud;
    ASSERT_TRUE(port.SetLine(line));
}

struct PurgeCase {
    DWORD baud;
    int64_t waitMs;    // virtual time between the read and the purge
    size_t discarded;  // bytes the purge must drop
};

// Ten bit times a byte: 480 bytes a second at 4800 baud, 11520 at 115200. A byte still on its
// way when the purge comes is not discarded.
const PurgeCase kPurgeCases[] = {
    {4800, 0, 0},      {4800, 1, 0},      {4800, 3, 1},        {4800, 100, 48},
    {4800, 1000, 480}, {9600, 1000, 960}, {115200, 100, 1152},
};

TEST(ScriptedPort, PurgeDiscardsExactlyTheBytesThatArrivedSinceTheLastRead) {
    const std::string stream = Stream(4000);
    for (const PurgeCase& c : kPurgeCases) {
        VirtualClock clock;
        ScriptedPort port(clock);
        SetBaud(port, c.baud);
        port.Feed(stream);
        ASSERT_EQ(Read(port, 100), stream.substr(0, 100));
        clock.AdvanceMilliseconds(c.waitMs);
        port.Purge();
        EXPECT_EQ(Read(port, 10), stream.substr(100 + c.discarded, 10))
            << c.baud << " baud, " << c.waitMs << " ms";
    }
}

TEST(ScriptedPort, PurgeLeavesTheBytesStillOnTheLine) {
    const std::string stream = Stream(100);
    VirtualClock clock;
    ScriptedPort port(clock);
    port.Feed(stream);
    clock.AdvanceMilliseconds(100);  // 48 of the 100 bytes arrive
    port.Purge();
    EXPECT_EQ(Read(port, 200), stream.substr(48));
}

TEST(ScriptedPort, ReadTakesTheTimeItsBytesNeedOrItsWholeWait) {
    VirtualClock clock;
    ScriptedPort port(clock);
    port.Feed(Stream(250));
    EXPECT_EQ(Read(port, 200).size(), 200u);
    EXPECT_EQ(clock.micros, 416'667);  // 200 bytes at 480 a second, to the next microsecond
    EXPECT_EQ(Read(port, 200).size(), 50u);
    EXPECT_EQ(clock.micros, 416'667 + ScriptedPort::kReadWaitMicros);
    EXPECT_EQ(Read(port, 200), "");
    EXPECT_EQ(clock.micros, 416'667 + 2 * ScriptedPort::kReadWaitMicros);
}

// Bytes fed to an idle line start arriving when they are fed, not when the line last sent.
TEST(ScriptedPort, FedBytesArriveFromTheMomentTheyAreFed) {
    const std::string stream = Stream(10);
    VirtualClock clock;
    ScriptedPort port(clock);
    port.Feed("x");
    EXPECT_EQ(Read(port, 200), "x");  // waits out its second
    port.Feed(stream);
    clock.AdvanceMilliseconds(10);  // 4.8 byte times
    port.Purge();
    EXPECT_EQ(Read(port, 10), stream.substr(4));
}

TEST(ScriptedPort, RepeatedBytesComeRoundWithoutEnd) {
    VirtualClock clock;
    ScriptedPort port(clock);
    port.Repeat("abc");
    EXPECT_EQ(Read(port, 7), "abcabca");
    EXPECT_EQ(Read(port, 2), "bc");
    clock.AdvanceMilliseconds(60'000);
    port.Purge();
    EXPECT_EQ(Read(port, 300).size(), 300u);
}

// 115 days at 4 Mbaud: the byte count times the rate no longer fits in 64 bits.
TEST(ScriptedPort, LongRunAtAHighRateKeepsItsPlace) {
    VirtualClock clock;
    ScriptedPort port(clock);
    port.Repeat("abc");
    SetBaud(port, 4'000'000);
    clock.AdvanceMilliseconds(10'000'000'000);  // 4e12 bytes, one past a whole number of "abc"
    port.Purge();
    EXPECT_EQ(Read(port, 6), "bcabca");
    EXPECT_EQ(clock.micros, 10'000'000'000'000 + 15);  // six bytes at 2.5 microseconds each
}

TEST(ScriptedPort, UnpluggedPortFailsEveryOperation) {
    VirtualClock clock;
    ScriptedPort port(clock);
    port.Feed("$GPGGA");
    port.Unplug();
    BYTE buffer[8];
    DWORD count = 0;
    platform::LineSettings line;
    EXPECT_FALSE(port.Read(buffer, sizeof buffer, &count));
    EXPECT_FALSE(port.Write(buffer, 1, &count));
    EXPECT_FALSE(port.GetLine(line));
    EXPECT_FALSE(port.SetLine(line));
}

}  // namespace
