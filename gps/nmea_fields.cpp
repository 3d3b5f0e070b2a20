/*
 * Finds the checked sentences of a received block, cuts a sentence at its commas and reads
 * numbers, times and letters from the pieces. NextCheckedSentence gives a start and length,
 * SplitNmeaFields turns these into fields, and the readers take a field by index. Nothing is
 * copied: the fields point into the sentence, which must outlive them.
 */
#include "gps/nmea_fields.h"

#include <charconv>
#include <cmath>

#include "gps/nmea_reader.h"

NmeaFields SplitNmeaFields(const char* sentence, int32_t length) {
    NmeaFields fields{};
    int32_t begin = 0;
    for (int32_t i = 0; i <= length && fields.count < kMostNmeaFields; ++i) {
        // The end counts as a separator, so the last field closes without a comma; a "*" stops the
        // cut before the checksum.
        if (i == length || sentence[i] == ',' || sentence[i] == '*') {
            fields.start[fields.count] = sentence + begin;
            fields.length[fields.count] = i - begin;
            ++fields.count;
            begin = i + 1;
            if (i < length && sentence[i] == '*') break;
        }
    }
    return fields;
}

BOOL NmeaNumber(const NmeaFields& fields, int32_t index, double* value) {
    if (index >= fields.count || fields.length[index] == 0) return FALSE;
    const char* text = fields.start[index];
    // Text after the number is ignored. On FALSE *value may already hold an infinity, so callers
    // must test the result.
    const auto result = std::from_chars(text, text + fields.length[index], *value);
    return result.ec == std::errc() && std::isfinite(*value) ? TRUE : FALSE;
}

BOOL NmeaSecondsOfDay(const NmeaFields& fields, int32_t index, double* seconds) {
    double value = 0.0;
    if (!NmeaNumber(fields, index, &value) || !(value >= 0.0 && value < 240000.0) ||
        fields.length[index] < 6) {
        return FALSE;
    }
    const double whole = std::floor(value);
    // "161229.487" gives 16, 12 and 29, so 57600 + 720 + 29.487 = 58349.487.
    const int32_t hhmmss = static_cast<int32_t>(whole);
    const int32_t hours = hhmmss / 10000;
    const int32_t minutes = hhmmss / 100 % 100;
    const int32_t secs = hhmmss % 100;
    if (hours > 23 || minutes > 59 || secs > 60) return FALSE;
    *seconds = hours * 3600.0 + minutes * 60.0 + secs + (value - whole);
    return TRUE;
}

char NmeaLetter(const NmeaFields& fields, int32_t index) {
    return index < fields.count && fields.length[index] == 1 ? fields.start[index][0] : 0;
}

BOOL NextCheckedSentence(const BYTE* block, int32_t blockSize, int32_t* position,
                         const char** sentence, int32_t* length) {
    const char* text = reinterpret_cast<const char*>(block);
    for (int32_t s = *position; s < blockSize; ++s) {
        if (text[s] != '$') continue;
        int32_t end = s + 1;
        while (end < blockSize && text[end] != '\r' && text[end] != 0) ++end;
        if (end >= blockSize || text[end] != '\r') return FALSE;  // cut off by the block
        // A failed checksum moves the search on by one character, so a "$" inside the broken
        // sentence is still tried.
        if (!ChecksumMatches(text + s, end - s)) continue;
        *position = s + 1;
        *sentence = text + s;
        *length = end - s;
        return TRUE;
    }
    return FALSE;
}
