// The poll: one block read from the port, its first sentence framed, checked, kept and decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "gps/nmea_reader.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakePortData;

// "$" + body + "*" + the XOR of the body as two uppercase hex digits.
std::string Sentence(const std::string& body) {
    // For the body "A" the sum is 0x41 and the result is "$A*41". The "$" and the "*" are not part
    // of the sum.
    unsigned sum = 0;
    // The cast keeps the sum within 0 to 255. A negative char would set the upper bits, and "%02X"
    // would then need more than the two digits that fit.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return "$" + body + "*" + digits;
}

// A full 200-byte block of zeros with each text written at its position (cut at the end).
std::string Block(const std::vector<std::pair<size_t, std::string>>& parts) {
    // Each replace swaps equal lengths, so the size stays 200. A 65-character sentence placed at
    // 160 keeps its first 40 characters. A position may not exceed the block's size, or the
    // unsigned subtraction wraps. Where parts overlap, the later one wins.
    std::string block(kReceiveBlockSize, '\0');
    for (const auto& [position, text] : parts) {
        block.replace(position, std::min(text.size(), block.size() - position), text, 0,
                      std::min(text.size(), block.size() - position));
    }
    return block;
}

// The checksums of these two are written out, so the cases built on them do not depend on Sentence
// computing the sum as the reader does.
const std::string kGga123519 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const std::string kGga161229 =
    "$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18";
// Framed from position 0 when a block holds no "$": 'A' alone XORs to 0x41.
const std::string kPassesWithoutDollar = "XA*41\r\n";

// Each test gets fresh application state and a fake COM1 that is already open. The tests put bytes
// in through `port` and read the outcome of PollGps from `appState`.
class NmeaPoll : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order matters: the reset comes first so that it cannot undo what follows, and the
        // fake ports must be in place before CreateFileW looks for COM1, which is key 1 of the
        // map.
        testing_support::ResetAll(frontEnd);
        port = std::make_shared<FakePortData>();
        ports[1] = port;
        testing_support::InstallFakePorts(ports);
        appState.portHandle = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(appState.portHandle, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { platform::ResetPlatform(); }

    // PollGps returns 0 whether or not a sentence passes, so callers check `appState` for the
    // result. The block is added behind any still queued; a test that may leave one clears the
    // queue first.
    void Poll(const std::string& block) {
        port->blocks.push_back(block);
        EXPECT_EQ(PollGps(), 0);
    }

    static std::string NmeaText() { return platform::ToUtf8(appState.nmeaText); }

    testing_support::FakeFrontEnd frontEnd;
    std::map<int, std::shared_ptr<FakePortData>> ports;
    std::shared_ptr<FakePortData> port;
};

// A frame runs from the first "$", or from position 0 without one, and needs its CR LF within the
// 200 bytes. A frame that fails sets sentenceValid to 0 and leaves the text empty; one that passes
// is kept without the CR LF.
TEST_F(NmeaPoll, FramesChecksAndKeepsTheFirstCompleteSentence) {
    struct Case {
        const char* what;
        std::string block;
        int32_t sentenceValid;
        std::string nmeaText;
        int32_t fixValid;
    };
    // The end of a sentence whose "$" came before the block. In the first case these 9 bytes are
    // skipped and the frame starts at position 9.
    const std::string tail = ",M,,*47\r\n";
    // The edge cases depend on exact positions. The 68-character sentence placed at 130 ends at
    // 197, so CR LF just fits at 198 and 199; placed at 131, only the CR fits and the frame fails.
    // Where a "$" stands at 197 or 198, the text at position 0 would pass by itself, so a result
    // of 0 shows that the "$" decided the start.
    const Case cases[] = {
        {"block starts mid-sentence", tail + kGga123519 + "\r\n$GPGSA,A,3,04,05", 1, kGga123519, 1},
        {"first sentence cut off by the block end", Block({{0, tail}, {160, kGga123519}}), 0, "",
         0},
        {"sentence cut off before the zeros past the bytes read", tail + "$GPGGA,123519,4807.0", 0,
         "", 0},
        {"nothing received", "", 0, "", 0},
        {"\"$\" at 197", Block({{0, kPassesWithoutDollar}, {197, "$\r\n"}}), 0, "", 0},
        {"\"$\" at 198", Block({{0, kPassesWithoutDollar}, {198, "$\r"}}), 0, "", 0},
        {"CR LF at 198 and 199", Block({{198 - kGga161229.size(), kGga161229}, {198, "\r\n"}}), 1,
         kGga161229, 1},
        {"CR at 199 alone", Block({{199 - kGga161229.size(), kGga161229}, {199, "\r"}}), 0, "", 0},
        {"checksum 0E", "$PSRF100,1,4800,8,1,0*0E\r\n", 1, "$PSRF100,1,4800,8,1,0*0E", 0},
        {"lowercase hex digits", "$PSRF100,1,4800,8,1,0*0e\r\n", 0, "", 0},
        {"checksum mismatch", kGga161229.substr(0, kGga161229.size() - 2) + "19\r\n", 0, "", 0},
        {"sentence without its own end runs on and fails at the next one's checksum",
         "$GPGGA,123519\r\n" + Sentence("GPGSA,A,3") + "\r\n", 0, "", 0},
        {"sentence without its own end runs on and passes on the sum of all before the \"*\"",
         Sentence("GPTXT,1\r\n$GPGSA,A,3") + "\r\n", 1, Sentence("GPTXT,1\r\n$GPGSA,A,3"), 0},
        {"block without \"$\" fails from position 0", kGga123519.substr(1) + "\r\n", 0, "", 0},
        {"block without \"$\" passes by chance from position 0", kPassesWithoutDollar, 1, "XA*41",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stale values the poll must replace.
        appState.sentenceValid = 1 - c.sentenceValid;
        // Set to 1 even where 1 is expected, so this catches a poll that fails to clear an old
        // fix, while sentenceValid above starts at the opposite of the expected value.
        appState.fixValid = 1;
        // Six units are the five letters and the terminating zero.
        std::copy_n(u"stale", 6, appState.nmeaText);
        // Every poll purges the port exactly once, even when nothing was received or the frame
        // failed.
        int purgesBefore = port->purges;
        Poll(c.block);
        EXPECT_EQ(port->purges, purgesBefore + 1);
        EXPECT_EQ(appState.sentenceValid, c.sentenceValid);
        EXPECT_EQ(NmeaText(), c.nmeaText);
        EXPECT_EQ(appState.fixValid, c.fixValid);
    }
}

// A passing GGA anywhere in the block is preferred to the sentences before it. Whether it holds a
// fix plays no part in the choice; without a passing GGA the first sentence is the frame, and its
// own checksum decides sentenceValid.
TEST_F(NmeaPoll, TheFirstGgaThatPassesIsTheFrameElseTheFirstSentence) {
    struct Case {
        const char* what;
        std::string block;
        int32_t sentenceValid;
        std::string frame;  // sentenceText; nmeaText too when it passed
        int32_t fixValid;
        const char* timeText;  // "No time" when nothing was decoded
    };
    const std::string rmc =
        Sentence("GPRMC,161229.487,A,3723.2475,N,12158.3416,W,0.13,309.62,120598,,");
    const std::string vtg = Sentence("GPVTG,309.62,T,,M,0.13,N,0.2,K");
    const std::string gsa = Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    // The 0 after "E" is the fix quality, so this sentence passes its checksum and is decoded, yet
    // gives no valid fix.
    const std::string noFixGga = Sentence("GNGGA,123600,4807.038,N,01131.000,E,0,00,,,M,,M,,");
    // Only the checksum digits change, from 18 to 19; the body still reads as a good fix, so
    // nothing but the check can reject it.
    const std::string badGga = kGga161229.substr(0, kGga161229.size() - 2) + "19";
    const std::string badRmc = rmc.substr(0, rmc.size() - 2) + "00";
    const std::string crlf = "\r\n";
    // In the case of the cut GGA, the RMC and VTG with their line ends take 106 bytes, and the GGA
    // starts at 160 with only 40 of its 65 characters. It never reaches a CR LF, so the RMC stays
    // the frame.
    const Case cases[] = {
        {"GGA first", kGga123519 + crlf + rmc + crlf, 1, kGga123519, 1, "123519"},
        {"GGA second", rmc + crlf + kGga123519 + crlf, 1, kGga123519, 1, "123519"},
        {"GGA third, after the tail of a sentence",
         ",,*4B\r\n" + rmc + crlf + vtg + crlf + kGga123519 + crlf + "$GPGSA", 1, kGga123519, 1,
         "123519"},
        {"GGA cut by the block's end after a whole RMC",
         Block({{0, rmc + crlf + vtg + crlf}, {kReceiveBlockSize - 40, kGga123519}}), 1, rmc, 0,
         "No time"},
        {"two GGA: the first is decoded", kGga123519 + crlf + kGga161229 + crlf, 1, kGga123519, 1,
         "123519"},
        {"a GGA with a bad checksum before a good one", badGga + crlf + kGga123519 + crlf, 1,
         kGga123519, 1, "123519"},
        {"only a GGA with a bad checksum: the first sentence fails", badRmc + crlf + badGga + crlf,
         0, badRmc, 0, "No time"},
        {"a GGA without a fix is the frame, not a later one with a fix",
         gsa + crlf + noFixGga + crlf + kGga161229 + crlf, 1, noFixGga, 0, "123600"},
        {"a GGA after a sentence without its own end", "$GPRMC,1612\r\n" + kGga123519 + crlf, 1,
         kGga123519, 1, "123519"},
        {"no GGA: the first sentence", rmc + crlf + vtg + crlf + gsa + crlf, 1, rmc, 0, "No time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.block.size(), static_cast<size_t>(kReceiveBlockSize));
        appState.sentenceValid = 1 - c.sentenceValid;
        // A marker that survives only if nothing was decoded; it tells a decoded GGA without a fix
        // from a sentence that never reached the decoder, since fixValid is 0 for both.
        std::strcpy(appState.fix.timeText, "No time");
        Poll(c.block);
        EXPECT_EQ(appState.sentenceValid, c.sentenceValid);
        // sentenceText holds the chosen frame even when its checksum fails, whereas nmeaText is
        // then empty.
        EXPECT_EQ(std::string(appState.sentenceText), c.frame);
        EXPECT_EQ(NmeaText(), c.sentenceValid ? c.frame : "");
        EXPECT_EQ(appState.fixValid, c.fixValid);
        EXPECT_STREQ(appState.fix.timeText, c.timeText);
    }
}

// Such polls still clear the text and the fix. Both starting values are tried, because a poll that
// always wrote 0 or always wrote 1 would pass with one of them.
TEST_F(NmeaPoll, PollsEndingBeforeTheCheckKeepSentenceValid) {
    // With "$" on the last byte, 199, the poll ends before the check, unlike "$" at 197 or 198,
    // which sets sentenceValid to 0. The passing text at position 0 must not be taken instead.
    const std::string dollarAtEnd = Block({{0, kPassesWithoutDollar}, {199, "$"}});
    for (int32_t before : {0, 1}) {
        SCOPED_TRACE(before);
        appState.sentenceValid = before;
        appState.fixValid = 1;
        std::copy_n(u"stale", 6, appState.nmeaText);
        Poll(dollarAtEnd);
        EXPECT_EQ(appState.sentenceValid, before);
        EXPECT_EQ(NmeaText(), "");
        EXPECT_EQ(appState.fixValid, 0);
    }

    port->dead = true;
    for (int32_t before : {0, 1}) {
        SCOPED_TRACE(before);
        appState.sentenceValid = before;
        appState.fixValid = 1;
        std::copy_n(u"stale", 6, appState.nmeaText);
        PollGps();
        EXPECT_EQ(appState.sentenceValid, before);
        EXPECT_EQ(NmeaText(), "");
        EXPECT_EQ(appState.fixValid, 0);
    }
}

// A front end that cuts short the read or purge it is asked to run as its `cutAt`th, as the
// window does when the person acts.
class CuttingFrontEnd : public testing_support::FakeFrontEnd {
  public:
    // The count goes up before the comparison, so 1 means the first run and the default 0 cuts
    // none. The cut is made before `read` is called, so the operation starts already cut.
    void WhileReading(const std::function<void()>& read) override {
        if (++runs == cutAt) platform::CutRead();
        read();
    }
    int cutAt = 0;
    int runs = 0;
};

TEST_F(NmeaPoll, APollThePersonCutsShortLeavesWhatTheLastPollLeft) {
    // Each poll runs the purge, then the read.
    const struct {
        const char* what;
        int cutAt;
        size_t blocksLeft;  // the next block stays when the read never came
    } cases[] = {{"the purge", 1, 1}, {"the read", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port->blocks.clear();
        Poll(kGga123519 + "\r\n");
        ASSERT_EQ(appState.fixValid, 1);
        // The length is given because the block may hold zeros; all 200 bytes are compared after
        // the cut, not just the text.
        const std::string before(reinterpret_cast<const char*>(appState.receiveBlock),
                                 kReceiveBlockSize);

        // A new object for each case starts its count at 0. It lives only for this pass of the
        // loop, so the fixture's front end must be set again before the pass ends; the checks in
        // between are not ASSERTs, which could return early.
        CuttingFrontEnd cutting;
        cutting.cutAt = c.cutAt;
        platform::SetFrontEnd(&cutting);
        // What the cut poll would have read: a sentence without a fix.
        port->blocks.push_back(Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + "\r\n");
        EXPECT_EQ(PollGps(), 0);
        platform::SetFrontEnd(&frontEnd);
        EXPECT_EQ(cutting.runs, c.cutAt);  // nothing ran after the cut
        EXPECT_EQ(port->blocks.size(), c.blocksLeft);
        EXPECT_EQ(appState.fixValid, 1);
        EXPECT_EQ(appState.sentenceValid, 1);
        EXPECT_EQ(NmeaText(), kGga123519);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(appState.receiveBlock), kReceiveBlockSize),
            before);
        EXPECT_STREQ(appState.sentenceText, kGga123519.c_str());

        // The next poll, not cut, reads as ever; the cut's block, read or not, is not it.
        port->blocks.clear();
        // A block without a sentence clears the fix and the text, which shows that the cut applied
        // to one poll only.
        Poll("\r\n");
        EXPECT_EQ(appState.fixValid, 0);
        EXPECT_EQ(NmeaText(), "");
    }
}

// With an invalid handle the poll still returns 0, leaves sentenceValid alone and shows no message
// box.
TEST_F(NmeaPoll, ReadingNoPortFailsSilently) {
    CloseHandle(appState.portHandle);
    appState.portHandle = INVALID_HANDLE_VALUE;
    appState.sentenceValid = 1;
    EXPECT_EQ(PollGps(), 0);
    EXPECT_EQ(appState.sentenceValid, 1);
    EXPECT_EQ(NmeaText(), "");
    EXPECT_TRUE(frontEnd.boxes.empty());
}

TEST_F(NmeaPoll, GgaOfEveryTalkerIsDecodedOtherSentencesAreNot) {
    // Drops "$GP" and everything from the "*": with "*" at 65, the 62 characters from position 3
    // are taken.
    const std::string ggaBody = kGga161229.substr(3, kGga161229.find('*') - 3);  // "GGA,..."
    for (std::string talker : {"GP", "GN", "GL", "GA", "GB", "GQ"}) {
        SCOPED_TRACE(talker);
        std::strcpy(appState.fix.timeText, "No time");
        // The talker's letters are part of the sum, so the checksum is computed anew for each one.
        std::string sentence = Sentence(talker + ggaBody);
        Poll(sentence + "\r\n");
        EXPECT_EQ(appState.sentenceValid, 1);
        EXPECT_EQ(NmeaText(), sentence);
        EXPECT_EQ(appState.fixValid, 1);
        EXPECT_STREQ(appState.fix.timeText, "161229.487");
    }

    // Both pass the checksum and are shown, but the time marker and fixValid show that neither was
    // decoded.
    const std::string others[] = {
        Sentence("GPRMC,161229.487,A,3723.2475,N,12158.3416,W,0.13,309.62,120598,,"),
        Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
    };
    for (const std::string& sentence : others) {
        SCOPED_TRACE(sentence);
        std::strcpy(appState.fix.timeText, "No time");
        Poll(sentence + "\r\n");
        EXPECT_EQ(appState.sentenceValid, 1);
        EXPECT_EQ(NmeaText(), sentence);
        EXPECT_EQ(appState.fixValid, 0);
        EXPECT_STREQ(appState.fix.timeText, "No time");
    }
}

TEST_F(NmeaPoll, SentencesRunTogetherAreDecodedFromTheFirstAndShownCutTo99) {
    // The CR LF after the first sentence was lost: the frame holds both, the first sentence's
    // checksum passes it, and its "$GPGGA" sends the frame to the decoder.
    const std::string first =
        Sentence("GPRMC,120000.000,A,3723.2475,N,12158.3416,W,0.13,309.62,120598,,");
    // Two sentences of 68 characters make a frame of 136, so the 99 shown are the whole first
    // sentence and 31 characters of the second.
    const std::string frame = first + kGga161229;
    ASSERT_GT(frame.size(), 99u);
    Poll(",,*4B\r\n" + frame + "\r\n$GPGSV,3,1");

    EXPECT_EQ(appState.sentenceValid, 1);
    EXPECT_EQ(NmeaText(), frame.substr(0, 99));
    // The decoder takes fields by position from the start of the frame: RMC's time lands in the
    // time, and its status "A" in the latitude. The GGA's own 161229.487 is not used.
    EXPECT_STREQ(appState.fix.timeText, "120000.000");
    EXPECT_STREQ(appState.fix.latitudeText, "A");
    EXPECT_STREQ(appState.fix.qualityText, "W");  // RMC's sixth field: no fix
    EXPECT_EQ(appState.fixValid, 0);
}

}  // namespace
