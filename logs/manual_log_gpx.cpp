/*
 * Turns the notebook into GPX waypoints and back. Both directions rest on MatchEntry, which
 * recognises a position line: the writer cuts the text at each match, and the reader uses it to
 * tell a description that already is an entry from one that needs a line made for it. Writing goes
 * over the text three times, to count the entries, to collect their times and to write them.
 * Reading gathers its text in an Appending and changes the notebook only when the whole file was
 * taken.
 */
#include "logs/manual_log_gpx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/number_text.h"
#include "logs/gpx_format.h"
#include "logs/gpx_reader.h"
#include "logs/gpx_times.h"
#include "logs/manual_log_text.h"
#include "logs/xml_text.h"

namespace {

// The parts of "12) 12h35m19s, 12deg58.8239min N, 80deg13.2349min E. ", as the position line
// of a fix is made; the time is left out by a line made from a waypoint without one.
struct Entry {
    int32_t start;  // the number's first digit
    int32_t end;    // after the ". " that ends the position line
    int32_t number;
    double latitude;
    double longitude;
    // 0 also when a time is there but IsTimeOfDay refuses it.
    int32_t hasTime;
    // The digits hhmmss as one number: 12h35m19s is 123519.
    float time;
};

bool IsDigit(WCHAR c) {
    return c >= '0' && c <= '9';
}

// A cursor over text that needs no terminator, since each read is checked against `length`.
// Literal moves `at` only on a full match, but Digits and Angle can leave it moved after a
// failure, so a caller that tries something else must put it back.
struct Scan {
    const WCHAR* text;
    int32_t length;
    int32_t at;

    bool Literal(const char* literal) {
        int32_t i = at;
        for (const char* c = literal; *c != 0; ++c, ++i) {
            if (i >= length || text[i] != static_cast<WCHAR>(*c)) return false;
        }
        at = i;
        return true;
    }
    // 1 to `most` digits; their value in `value`, their count returned.
    int32_t Digits(int32_t most, int64_t& value) {
        value = 0;
        int32_t n = 0;
        for (; n < most && at < length && IsDigit(text[at]); ++n, ++at)
            value = value * 10 + (text[at] - '0');
        return n;
    }
    // "DDdegMM.MMMMmin H": degrees and decimal minutes, signed by the hemisphere.
    bool Angle(char positive, char negative, double& degrees) {
        int64_t whole = 0;
        int64_t minutes = 0;
        int64_t fraction = 0;
        if (Digits(3, whole) == 0 || !Literal("deg") || Digits(2, minutes) == 0 || !Literal(".")) {
            return false;
        }
        const int32_t places = Digits(6, fraction);
        if (!Literal("min ") || at >= length || (text[at] != positive && text[at] != negative)) {
            return false;
        }
        // The number of digits read gives the scale: "8239" is 8239 / 10^4 = 0.8239. With no
        // digits the divisor is 1 and the fraction 0.
        const double minute =
            static_cast<double>(minutes) + static_cast<double>(fraction) / std::pow(10.0, places);
        // 12deg58.8239min is 12 + 58.8239 / 60 = 12.9803983.
        degrees = static_cast<double>(whole) + minute / 60.0;
        if (text[at++] == negative) degrees = -degrees;
        return minute < 60.0;
    }
};

bool MatchEntry(const WCHAR* text, int32_t length, int32_t start, Entry& entry) {
    // Keeps a search from starting inside a number: "112) " must not be taken as entry 12 as well.
    if (start > 0 && IsDigit(text[start - 1])) return false;
    Scan scan{text, length, start};
    int64_t number = 0;
    // Nine digits at most fit an int32_t; a tenth stands where ") " is expected and the match
    // fails.
    if (scan.Digits(9, number) == 0 || !scan.Literal(") ")) return false;
    entry = Entry{};
    entry.start = start;
    entry.number = static_cast<int32_t>(number);
    const int32_t afterNumber = scan.at;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    // The time is taken whole or not at all. After a partial match the scan returns to the end of
    // the number, and the latitude is tried there.
    if (scan.Digits(2, hours) == 2 && scan.Literal("h") && scan.Digits(2, minutes) == 2 &&
        scan.Literal("m") && scan.Digits(2, seconds) == 2 && scan.Literal("s, ")) {
        // At most 999999, which a float holds exactly.
        entry.time = static_cast<float>(hours * 10000 + minutes * 100 + seconds);
        entry.hasTime = IsTimeOfDay(entry.time);
    } else {
        scan.at = afterNumber;
    }
    if (!scan.Angle('N', 'S', entry.latitude) || !scan.Literal(", ") ||
        !scan.Angle('E', 'W', entry.longitude) || !scan.Literal(". ")) {
        return false;
    }
    entry.end = scan.at;
    // Angle accepts up to three digits of degrees for both angles, so the ranges are checked here.
    // On false `entry` may be partly filled and must not be used.
    return LatitudeInRange(entry.latitude) && LongitudeInRange(entry.longitude);
}

// The next entry at or after `from`; false when there is none.
bool NextEntry(const WCHAR* text, int32_t length, int32_t from, Entry& entry) {
    for (int32_t i = from; i < length; ++i) {
        if (IsDigit(text[i]) && MatchEntry(text, length, i, entry)) return true;
    }
    return false;
}

char* AppendDouble(char* out, double value) {
    // Seven decimals of a degree are steps of about 1 cm, finer than the 0.0001 minute (about 18
    // cm) that AppendAngle writes.
    out += FormatFixed(out, 32, value, 7);
    return out;
}

// What a reading builds: the text to append, within the room the notebook has.
struct Appending {
    WCHAR* text;
    int32_t length;
    // Characters that may still be added to the notebook, its terminator already taken off.
    int32_t room;
    int32_t waypoints;
    int32_t descriptions;
    // Once set it stays set, and AppendManualLogGpx then refuses the whole file.
    bool overflow;
};

void AppendWide(Appending& a, const WCHAR* text, int32_t count) {
    if (count == 0) return;
    if (count > a.room - a.length) {
        a.overflow = true;
        return;
    }
    std::memcpy(a.text + a.length, text, sizeof(WCHAR) * static_cast<size_t>(count));
    a.length += count;
}

// Meant for the ASCII pieces made here; text from the file goes through AppendUtf8, as widening
// byte by byte would break characters beyond ASCII.
void AppendNarrow(Appending& a, const char* text) {
    for (; *text != 0; ++text) {
        const WCHAR c = static_cast<WCHAR>(*text);
        AppendWide(a, &c, 1);
    }
}

void AppendUtf8(Appending& a, const char* text, int32_t length) {
    // UTF-8 has at least one byte for each UTF-16 unit it stands for, so `length` units are enough
    // and one is spare.
    WCHAR* wide = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * static_cast<size_t>(length + 1)));
    if (wide == nullptr) {
        // Lack of memory is treated as overflow, so that the file is refused rather than read with
        // a piece missing.
        a.overflow = true;
        return;
    }
    AppendWide(a, wide, DecodeUtf8(text, length, wide));
    std::free(wide);
}

// "DDdegMM.MMMMmin H" of a signed angle.
void AppendAngle(Appending& a, double degrees, char positive, char negative) {
    const char hemisphere = degrees < 0.0 ? negative : positive;
    // In ten-thousandths of a minute, rounded once, so that 59.99995 carries into the degree.
    const int64_t units = std::llround(std::fabs(degrees) * 600000.0);
    char line[48];
    std::snprintf(line, sizeof line,
                  "%lld"
                  "deg%02lld.%04lldmin %c",
                  static_cast<long long>(units / 600000),
                  static_cast<long long>(units % 600000 / 10000),
                  static_cast<long long>(units % 10000), hemisphere);
    AppendNarrow(a, line);
}

void OnWaypoint(void* context, const GpxPoint& point) {
    auto& a = *static_cast<Appending*>(context);
    if (point.kind != kGpxWaypoint) return;
    // Counted before the name is looked at, so that a waypoint without one is numbered by its
    // place among the waypoints, from 1.
    ++a.waypoints;
    if (point.description != nullptr) {
        WCHAR* wide = static_cast<WCHAR*>(
            std::malloc(sizeof(WCHAR) * static_cast<size_t>(point.descriptionLength + 1)));
        if (wide == nullptr) {
            a.overflow = true;
            return;
        }
        const int32_t count = DecodeUtf8(point.description, point.descriptionLength, wide);
        Entry entry{};
        // Only a match at the very start counts; `entry` itself is not used. Such a text is taken
        // unchanged, with nothing added around it, which is what makes a saved notebook read back
        // the same.
        const bool own = MatchEntry(wide, count, 0, entry);
        if (own) AppendWide(a, wide, count);
        std::free(wide);
        if (own) return;
    }
    if (point.name != nullptr) {
        AppendUtf8(a, point.name, point.nameLength);
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%d", a.waypoints);
        AppendNarrow(a, number);
    }
    AppendNarrow(a, ") ");
    if (point.hasTime) {
        // 123519 splits into 12, 1235 % 100 = 35 and 19; a fraction of a second is dropped.
        const int32_t whole = static_cast<int32_t>(point.time);
        char time[24];
        std::snprintf(time, sizeof time, "%02dh%02dm%02ds, ", whole / 10000, whole / 100 % 100,
                      whole % 100);
        AppendNarrow(a, time);
    }
    AppendAngle(a, static_cast<double>(point.latitude), 'N', 'S');
    AppendNarrow(a, ", ");
    AppendAngle(a, static_cast<double>(point.longitude), 'E', 'W');
    AppendNarrow(a, ". ");
    if (point.description != nullptr) {
        AppendUtf8(a, point.description, point.descriptionLength);
        // The space parts this text from the next entry's number. Without it a description ending
        // in a digit would run into that number, and MatchEntry would not find the entry.
        AppendNarrow(a, " ");
    }
}

void OnDescription(void* context, const char* text, int32_t length) {
    auto& a = *static_cast<Appending*>(context);
    // Counted so that a file with a description and no waypoints is accepted too.
    ++a.descriptions;
    AppendUtf8(a, text, length);
}

}  // namespace

// The shortest line MatchEntry takes, "1) 1deg1.min N, 1deg1.min E. ", has 29 characters, so
// length / 20 + 1 covers all the entries. An empty notebook gets 400 + 1024 = 1424 bytes.
int32_t ManualLogGpxBudget(int32_t length) {
    // Each character takes at most kXmlBytesPerCharacter; an entry is at least 20 characters
    // and adds at most 400 bytes of its own.
    return length * kXmlBytesPerCharacter + (length / 20 + 1) * 400 + 1024;
}

int32_t WriteManualLogGpx(const WCHAR* notebook, int32_t length, char* text, int32_t capacity) {
    // The one check of room: the appending calls below are given no limit and rely on the budget.
    if (length < 0 || capacity < ManualLogGpxBudget(length)) return -1;
    Entry entries[2] = {};
    int32_t count = 0;  // entries with a time of day, for their dates
    // Counts every entry, with a time or without, so that `times` and `days` have an element for
    // each. The search goes on from the entry's end, which lies past its start, so the loop ends.
    for (int32_t from = 0; NextEntry(notebook, length, from, entries[0]); from = entries[0].end) {
        ++count;
    }
    // One element more than needed, so that a null always means lack of memory, even with no
    // entries.
    float* times = static_cast<float*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(float)));
    int64_t* days =
        static_cast<int64_t*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(int64_t)));
    if (times == nullptr || days == nullptr) {
        std::free(times);
        std::free(days);
        return -1;
    }
    int32_t n = 0;
    for (int32_t from = 0; NextEntry(notebook, length, from, entries[0]); from = entries[0].end) {
        // -1 holds the place of an entry without a time, keeping element i that of entry i.
        times[n++] = entries[0].hasTime ? entries[0].time : -1.0f;
    }
    AssignDays(times, count, ReadGpxClock(), days);

    char* out = AppendGpxHeader(text);
    Entry& entry = entries[0];
    Entry& next = entries[1];
    bool have = NextEntry(notebook, length, 0, entry);
    // Without an entry the whole notebook goes into the file's description.
    const int32_t before = have ? entry.start : length;
    if (before > 0) {
        out = AppendText(out, " <metadata><desc>");
        out = AppendXmlText(out, notebook, before);
        out = AppendText(out, "</desc></metadata>\n");
    }
    for (int32_t i = 0; have; ++i) {
        // Searched into a second Entry because NextEntry writes to its result even when it finds
        // nothing, and `entry` is still needed below.
        const bool more = NextEntry(notebook, length, entry.end, next);
        const int32_t end = more ? next.start : length;
        out = AppendText(out, " <wpt lat=\"");
        out = AppendDouble(out, entry.latitude);
        out = AppendText(out, "\" lon=\"");
        out = AppendDouble(out, entry.longitude);
        out = AppendText(out, "\">");
        if (entry.hasTime) out = AppendGpxTime(out, entry.time, days[i]);
        char name[32];
        std::snprintf(name, sizeof name, "<name>%d</name><desc>", entry.number);
        out = AppendText(out, name);
        out = AppendXmlText(out, notebook + entry.start, end - entry.start);
        out = AppendText(out, "</desc></wpt>\n");
        have = more;
        if (more) entry = next;
    }
    out = AppendGpxFooter(out);
    *out = 0;
    std::free(times);
    std::free(days);
    return static_cast<int32_t>(out - text);
}

BOOL AppendManualLogGpx(WCHAR* notebook, int32_t capacity, const char* bytes, int32_t length) {
    const int32_t used = ManualLogLength(notebook, capacity);
    // No terminator was found, so there is no end to append at.
    if (used >= capacity) return FALSE;
    Appending a{};
    a.room = capacity - 1 - used;
    a.text = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * static_cast<size_t>(a.room + 1)));
    if (a.text == nullptr) return FALSE;
    const GpxSink sink{&a, OnWaypoint, OnDescription};
    const bool read =
        ReadGpx(bytes, length, sink) && !a.overflow && (a.waypoints > 0 || a.descriptions > 0);
    if (read) {
        std::memcpy(notebook + used, a.text, sizeof(WCHAR) * static_cast<size_t>(a.length));
        notebook[used + a.length] = 0;
    }
    std::free(a.text);
    return read ? TRUE : FALSE;
}
