/*
 * Reads six numbers in file order, one a line, into a local copy that reaches the caller only once
 * the whole text has passed; names are judged separately, by extension alone.
 */
#include "map/world_file.h"

#include <cmath>
#include <cstring>

#include "base/file_names.h"
#include "base/number_text.h"

namespace {

// Line feed is left out, so skipping blanks cannot cross into the next line; a carriage return
// counts as blank, so CRLF endings pass.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

const char* SkipBlanks(const char* at) {
    while (IsBlank(*at)) ++at;
    return at;
}

// One line holding one number: its value, and `at` moved past the line's end.
bool NumberLine(const char*& at, double* value) {
    const char* start = SkipBlanks(at);
    // strtod would run over a line break to the next line's number.
    if (*start == '\n' || *start == 0) return false;
    const char* end = nullptr;
    *value = RealPrefix(start, &end);
    if (end == start || !std::isfinite(*value)) return false;
    const char* rest = SkipBlanks(end);
    if (*rest != '\n' && *rest != 0) return false;
    // At the final NUL `at` stays put, so a text with only five lines fails on the sixth call.
    at = *rest == '\n' ? rest + 1 : rest;
    return true;
}

}  // namespace

BOOL ParseWorldFileText(const char* text, WorldFile* world) {
    if (std::strchr(text, ',') != nullptr) return FALSE;
    WorldFile read{};
    double* readTerms[6] = {&read.a, &read.d, &read.b, &read.e, &read.c, &read.f};
    const char* at = text;
    for (double* term : readTerms) {
        if (!NumberLine(at, term)) return FALSE;
    }
    for (; *at != 0; ++at) {
        if (!IsBlank(*at) && *at != '\n') return FALSE;
    }
    *world = read;
    return TRUE;
}

BOOL IsWorldFileName(LPCWSTR path) {
    char extension[8];
    LowerExtension(path, extension);
    const size_t n = std::strlen(extension);
    if (std::strcmp(extension, "wld") == 0) return TRUE;
    // Only length and last letter count: "pgw" (3) and "jpegw" (5) pass, "w" does not.
    return n >= 3 && n <= 6 && extension[n - 1] == 'w' ? TRUE : FALSE;
}
