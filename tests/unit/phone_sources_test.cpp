// What the phone's sources make of what their services give: a GeoClue location as GGA and
// RMC sentences, and the person's ports file.
#include <cfloat>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/serial/location_sentences.h"
#include "platform/serial/ports_file.h"
#include "tests/unit/nmea_sentence.h"

namespace platform {
namespace {

using testing_support::Sentence;

// Feeds tables of cases to two text conversions: LocationSentences, which turns a location into a
// GGA and an RMC sentence, and ParsePortsFile, which turns a file's text into one source for each
// of nine ports. Each case is compared with the whole expected result, so a stray field or port
// fails too. The time below appears in the sentences as 060000 and 150324.
constexpr uint64_t k20240315At060000 = 1710482400;

struct LocationCase {
    const char* name;
    ServiceLocation location;
    // The largest accuracy that still counts as a fix: 100 against 100 gives quality 1 and status
    // A, while 500 against 100 gives quality 0, status V and mode N.
    double fixAccuracy;
    const char* gga;  // between '$' and '*'
    const char* rmc;
};

// Degrees become whole degrees and minutes: 12.99 is 12 and 0.99 * 60 = 59.4, so "1259.4000". A
// speed of 3 m/s is written as 5.8 knots. An altitude of -DBL_MAX and a speed or heading of -1
// mean unknown and leave their fields empty, while 0 is written out.
TEST(LocationSentences, GgaAndRmcAsAReceiverWritesThem) {
    const LocationCase cases[] = {
        {"a GNSS fix, north-east, with altitude, speed (3 m/s) and heading",
         {12.99, 80.23, 5, 12.04, 3, 45, k20240315At060000, 870000},
         100,
         "GNGGA,060000.87,1259.4000,N,08013.8000,E,1,,,12.0,M,,,,",
         "GNRMC,060000.87,A,1259.4000,N,08013.8000,E,5.8,45.0,150324,,,A"},
        {"coarser than the threshold, south-west, nothing but the position known",
         {-33.856784, -68.302951, 500, -DBL_MAX, -1, -1, k20240315At060000 + 3599, 0},
         100,
         "GNGGA,065959.00,3351.4070,S,06818.1771,W,0,,,,,,,,",
         "GNRMC,065959.00,V,3351.4070,S,06818.1771,W,,,150324,,,N"},
        {"exactly at the threshold is a fix",
         {0.5, -0.5, 100, -DBL_MAX, 0, 0, k20240315At060000, 0},
         100,
         "GNGGA,060000.00,0030.0000,N,00030.0000,W,1,,,,,,,,",
         "GNRMC,060000.00,A,0030.0000,N,00030.0000,W,0.0,0.0,150324,,,A"},
        {"a threshold the person set wider takes a Wi-Fi guess as a fix",
         {1, 2, 500, 0, -1, -1, k20240315At060000, 0},
         1000,
         "GNGGA,060000.00,0100.0000,N,00200.0000,E,1,,,0.0,M,,,,",
         "GNRMC,060000.00,A,0100.0000,N,00200.0000,E,,,150324,,,A"},
        {"minutes that round up to 60 carry into the degrees",
         {12.99999999, 179.99999999, 5, -DBL_MAX, -1, -1, k20240315At060000, 0},
         100,
         "GNGGA,060000.00,1300.0000,N,18000.0000,E,1,,,,,,,,",
         "GNRMC,060000.00,A,1300.0000,N,18000.0000,E,,,150324,,,A"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocationSentences(c.location, c.fixAccuracy), Sentence(c.gga) + Sentence(c.rmc));
    }
}

struct PortsFileCase {
    const char* name;
    const char* text;
    std::vector<std::pair<int, const char*>> sources;  // port, source; the others empty
};

// Blanks around a source are dropped, those inside it are kept.
TEST(PortsFile, EachLineSetsOnePort) {
    const PortsFileCase cases[] = {
        {"a phone's two sources",
         "COM1 modem:\nCOM9 geoclue:50\n",
         {{1, "modem:"}, {9, "geoclue:50"}}},
        {"comments, blank lines, CR LF, tabs and any case",
         "# my phone\r\n\r\n  com2\tgeoclue:  \r\n",
         {{2, "geoclue:"}}},
        {"a colon after the port", "COM3: /dev/ttyUSB0", {{3, "/dev/ttyUSB0"}}},
        {"a source with blanks in it",
         "COM6 replay:/home/me/My Drives/a.nmea",
         {{6, "replay:/home/me/My Drives/a.nmea"}}},
        {"a later line wins", "COM1 sim\nCOM1 modem:0\n", {{1, "modem:0"}}},
        {"lines that name no port say nothing",
         "COM0 sim\nCOM10 sim\nCOMx sim\nCOM4\nCOM5modem:\nPORT1 sim\nCOM7   \n#COM8 sim\n",
         {}},
        {"an empty file", "", {}},
    };
    for (const PortsFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Port n sits at index n - 1, so COM9 is expected[8]; ports a case doesn't name stay empty
        // here and must come back empty.
        std::array<std::string, 9> expected;
        for (const auto& [port, source] : c.sources) expected[port - 1] = source;
        EXPECT_EQ(ParsePortsFile(c.text), expected);
    }
}

}  // namespace
}  // namespace platform
