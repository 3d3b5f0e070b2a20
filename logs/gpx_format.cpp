/*
 * Builds and reads the pieces of GPX text that are the same for any log. The Append functions
 * write at `out` and return the new end, so calls chain through one buffer that the caller has
 * sized and terminates. Coordinates are written and parsed in single precision, so a written one
 * comes back as the same float.
 */
#include "logs/gpx_format.h"

#include <charconv>
#include <cstring>

#include "base/number_text.h"

namespace {

char Lower(WCHAR c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

// Seven decimals, within 5e-8 degrees of the float, when they read back as the same float;
// otherwise the float is so near 0 that its shortest fixed text is as near.
char* AppendFloat(char* out, float value) {
    // For 1e-9 the seven decimals give "0.0000000", which reads back as 0; the bits differ, so the
    // shortest form "0.000000001" is written over it from the same `out`.
    char* end = out + FormatFixed(out, kLongestCoordinate, static_cast<double>(value), 7);
    float back = 0.0f;
    const auto read = std::from_chars(out, end, back, std::chars_format::fixed);
    if (end > out && read.ec == std::errc() && std::memcmp(&back, &value, sizeof value) == 0) {
        return end;
    }
    auto result = std::to_chars(out, out + kLongestCoordinate - 1, value, std::chars_format::fixed);
    return result.ec == std::errc() ? result.ptr : AppendText(out, "0");
}
}  // namespace

bool IsGpxPath(LPCWSTR path) {
    size_t length = 0;
    while (path[length] != 0) ++length;
    // Checked before `tail` is formed, which would otherwise point before the start of a short
    // path. The bare name ".gpx" passes.
    if (length < 4) return false;
    const WCHAR* tail = path + length - 4;
    return tail[0] == '.' && Lower(tail[1]) == 'g' && Lower(tail[2]) == 'p' &&
           Lower(tail[3]) == 'x';
}

// Copies no terminator: the next piece starts exactly at the returned end.
char* AppendText(char* out, const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

char* AppendGpxHeader(char* out, const char* namespaces) {
    out = AppendText(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
#if EDITION_ROVINA2
    out = AppendText(out, "<gpx version=\"1.1\" creator=\"rovina2\"");
#else
    out = AppendText(out, "<gpx version=\"1.1\" creator=\"vela5\"");
#endif
    out = AppendText(out, " xmlns=\"http://www.topografix.com/GPX/1/1\"");
    out = AppendText(out, namespaces);
    return AppendText(out, ">\n");
}

char* AppendGpxFooter(char* out) {
    return AppendText(out, "</gpx>\n");
}

// A NaN fails both comparisons and so counts as out of range, here and for the longitude.
bool LatitudeInRange(double latitude) {
    return latitude >= -90.0 && latitude <= 90.0;
}

bool LongitudeInRange(double longitude) {
    return longitude >= -180.0 && longitude <= 180.0;
}

char* AppendCoordinates(char* out, float latitude, float longitude) {
    out = AppendText(out, " lat=\"");
    out = AppendFloat(out, latitude);
    out = AppendText(out, "\" lon=\"");
    out = AppendFloat(out, longitude);
    return AppendText(out, "\"");
}

bool ParseCoordinate(const char* text, double& value) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (space(*text)) ++text;
    // from_chars takes a leading minus but no plus, so the plus is stepped over here.
    if (*text == '+') ++text;
    const char* end = text + std::strlen(text);
    while (end > text && space(end[-1])) --end;
    // Read as a float straight from the text: through a double, a shortest form could round
    // to the neighbouring float.
    float narrow = 0.0f;
    auto result = std::from_chars(text, end, narrow, std::chars_format::general);
    // The number must reach the end of the trimmed text: "12.5N" stops at the N and is refused,
    // with `value` left untouched.
    if (result.ec != std::errc() || result.ptr != end || end == text) return false;
    value = static_cast<double>(narrow);
    return true;
}
