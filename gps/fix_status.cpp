// $GPRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A*57
//        1 time    2 status              7 knots 8 course 9 date
// $GPVTG,77.52,T,,M,0.004,N,0.008,K,A*06      1 course true, 5 knots, 9 mode (N: invalid)
// $GPGGA,092725.00,4717.11399,N,00833.91590,E,1,08,1.01,499.6,M,48.0,M,,*5B
//        1 time                    6 quality 7 used 8 HDOP 9 altitude
// $GPGSA,A,3,23,29,07,08,09,18,26,28,,,,,1.94,1.18,1.54*0D   2 mode, 15 PDOP, 16 HDOP, 17 VDOP
// $GPGSV,3,1,10,23,38,230,44,...*7F                            3 satellites in view
// $GPGLL,4717.11364,N,00833.91565,E,092321.00,A,A*60          5 time, 6 status
#include "gps/fix_status.h"

#include <cstring>

#include "gps/nmea_fields.h"
#include "gps/nmea_reader.h"

namespace {

// Every value enters the status here, so its own tick and the shared lastTick move together;
// StatusCurrent reads the first, StatusAgeMs the second.
void Take(StatusValue& slot, double value, uint64_t now) {
    slot.value = value;
    slot.tick = now;
    slot.known = 1;
    appState.status.anyKnown = 1;
    appState.status.lastTick = now;
}

// Takes a field that holds a number in [low, high).
void TakeField(StatusValue& slot, const NmeaFields& fields, int32_t index, double low, double high,
               uint64_t now) {
    // A missing or out-of-range field leaves the slot as it was: the old value keeps its old tick
    // and turns stale with time.
    double value = 0.0;
    if (NmeaNumber(fields, index, &value) && value >= low && value < high) Take(slot, value, now);
}

void TakeTime(const NmeaFields& fields, int32_t index, uint64_t now) {
    double seconds = 0.0;
    if (NmeaSecondsOfDay(fields, index, &seconds)) Take(appState.status.utcSeconds, seconds, now);
}

// The slot in inView for a GSV talker; the order of kTalkers fixes the index, and "BD" shares slot
// 3 with "GB". A talker not listed gives -1 and its count is dropped.
int32_t TalkerSlot(const char* talker) {
    static const char kTalkers[kStatusTalkers][3] = {"GP", "GL", "GA", "GB", "GQ", "GN"};
    if (std::memcmp(talker, "BD", 2) == 0) return 3;  // BeiDou's older talker
    for (int32_t i = 0; i < kStatusTalkers; ++i) {
        if (std::memcmp(talker, kTalkers[i], 2) == 0) return i;
    }
    return -1;
}

void DecodeSentence(const char* sentence, int32_t length, uint64_t now) {
    // "$" talker (two letters) type (three) ","; proprietary "$P..." sentences are not ours.
    if (length < 7 || sentence[6] != ',' || sentence[1] == 'P') return;
    FixStatus& status = appState.status;
    const char* type = sentence + 3;
    const NmeaFields fields = SplitNmeaFields(sentence, length);
    if (std::memcmp(type, "RMC", 3) == 0) {
        // Taken before the status is looked at, since a receiver can know the time without a fix.
        TakeTime(fields, 1, now);
        if (NmeaLetter(fields, 2) != 'A') return;  // V: the receiver has no fix to speak of
        TakeField(status.speedKnots, fields, 7, 0.0, 1e6, now);
        TakeField(status.courseDegrees, fields, 8, 0.0, 360.0, now);
        double date = 0.0;
        if (fields.count > 9 && fields.length[9] == 6 && NmeaNumber(fields, 9, &date)) {
            const int32_t ddmmyy = static_cast<int32_t>(date);
            const int32_t day = ddmmyy / 10000;
            const int32_t month = ddmmyy / 100 % 100;
            if (day >= 1 && day <= 31 && month >= 1 && month <= 12) Take(status.date, date, now);
        }
    } else if (std::memcmp(type, "VTG", 3) == 0) {
        // The labelled form of NMEA 2.3 on: course T, speed N; mode N is no fix.
        if (NmeaLetter(fields, 2) != 'T' || NmeaLetter(fields, 6) != 'N' ||
            NmeaLetter(fields, 9) == 'N') {
            return;
        }
        // A VTG without field 9 gets here as well, NmeaLetter giving 0 for a field that is
        // missing.
        TakeField(status.courseDegrees, fields, 1, 0.0, 360.0, now);
        TakeField(status.speedKnots, fields, 5, 0.0, 1e6, now);
    } else if (std::memcmp(type, "GGA", 3) == 0) {
        TakeTime(fields, 1, now);
        double quality = 0.0;
        if (!NmeaNumber(fields, 6, &quality) || quality < 0.0 || quality > 9.0) return;
        // Quality 0 is stored too, so that a lost fix is recorded at once while the older values
        // run out by their ticks.
        Take(status.quality, quality, now);
        if (quality == 0.0) return;  // the other fields describe no fix
        TakeField(status.satellitesUsed, fields, 7, 0.0, 1000.0, now);
        TakeField(status.hdop, fields, 8, 0.0, 100.0, now);
        TakeField(status.altitudeMetres, fields, 9, -1e5, 1e6, now);
    } else if (std::memcmp(type, "GSA", 3) == 0) {
        double mode = 0.0;
        if (!NmeaNumber(fields, 2, &mode) || mode < 1.0 || mode > 3.0) return;
        Take(status.fixMode, mode, now);
        if (mode == 1.0) return;
        TakeField(status.pdop, fields, 15, 0.0, 100.0, now);
        TakeField(status.gsaHdop, fields, 16, 0.0, 100.0, now);
        TakeField(status.vdop, fields, 17, 0.0, 100.0, now);
    } else if (std::memcmp(type, "GSV", 3) == 0) {
        // Each GSV message of a set repeats the talker's total, so the count replaces the last one
        // and is not added to it.
        const int32_t slot = TalkerSlot(sentence + 1);
        if (slot >= 0) TakeField(status.inView[slot], fields, 3, 0.0, 1000.0, now);
    } else if (std::memcmp(type, "GLL", 3) == 0) {
        if (NmeaLetter(fields, 6) == 'A') TakeTime(fields, 5, now);
    }
}

}  // namespace

void DecodeFixStatus() {
    // One tick stamps the whole block, so values taken from it age together; where two sentences
    // give the same value, the later one taken stands.
    const uint64_t now = GetTickCount64();
    int32_t position = 0;
    const char* sentence = nullptr;
    int32_t length = 0;
    while (NextCheckedSentence(appState.receiveBlock, kReceiveBlockSize, &position, &sentence,
                               &length)) {
        DecodeSentence(sentence, length, now);
    }
}

// The test of order comes before the subtraction, which would wrap round for a tick later than
// `now`. With a tick of 1000 the value is current up to 6000 and stale at 6001.
BOOL StatusCurrent(const StatusValue& value, uint64_t now) {
    return value.known != 0 && now >= value.tick && now - value.tick <= kStatusStaleMs ? TRUE
                                                                                       : FALSE;
}

int32_t SatellitesInView(const FixStatus& status, uint64_t now) {
    // Starts at -1 so that a current count of 0 differs from no current count. With 10 for GPS, 7
    // for GLONASS and a stale Galileo count the sum is 17.
    int32_t total = -1;
    for (const StatusValue& count : status.inView) {
        if (!StatusCurrent(count, now)) continue;
        total = (total < 0 ? 0 : total) + static_cast<int32_t>(count.value);
    }
    return total;
}

int64_t StatusAgeMs(const FixStatus& status, uint64_t now) {
    if (status.anyKnown == 0) return -1;
    // A tick later than `now` counts as age 0 here, though StatusCurrent calls such a value not
    // current.
    return now >= status.lastTick ? static_cast<int64_t>(now - status.lastTick) : 0;
}
