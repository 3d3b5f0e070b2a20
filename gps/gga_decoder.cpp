// $GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18
//        time       latitude  N/S longitude E/W quality ...
#include "gps/gga_decoder.h"

#include <cstring>

#include "gps/fix_details.h"
#include "map/fix_placement.h"

namespace {

struct FieldText {
    char* text;
    size_t size;  // bytes, terminator included
};

size_t TextLength(const char* text, size_t size) {
    return strnlen(text, size);
}

template <size_t N>
size_t TextLength(const char (&text)[N]) {
    return strnlen(text, N);
}

// The decimal value of characters first to last of `text`, ending early at its end or at a
// non-digit; `digits` says how many digits were read.
template <size_t N>
int32_t DigitsValue(const char (&text)[N], size_t first, size_t last, int32_t& digits) {
    // Positions 2 to 3 of "3723.2475" give 23 with digits 2; a `first` past the end gives 0 with
    // digits 0.
    size_t length = TextLength(text);
    int32_t value = 0;
    digits = 0;
    for (size_t i = first; i <= last && i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') break;
        value = value * 10 + (text[i] - '0');
        ++digits;
    }
    return value;
}

// The minute fraction as four digits: "24" of "3723.24" stands for 2400.
template <size_t N>
int32_t FractionTenThousandths(const char (&text)[N], size_t first) {
    int32_t digits = 0;
    // At most four digits are read, so a fifth is dropped, not rounded: "11437" gives 1143. No
    // digits give 0.
    int32_t value = DigitsValue(text, first, first + 3, digits);
    for (; digits < 4; ++digits) value *= 10;
    return value;
}

template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    size_t n = TextLength(text, N - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

// Appends to a caller's line of 60. `length + 1` keeps the last place for the terminator, written
// after each call, so a full line drops the rest and stays a valid string.
struct LineBuilder {
    WCHAR (&line)[60];
    size_t length = 0;

    void Add(const char* text) {
        for (; *text != 0 && length + 1 < std::size(line); ++text) {
            // By way of unsigned char, so that a byte from 0x80 up is not sign-extended into the
            // WCHAR.
            line[length++] = static_cast<WCHAR>(static_cast<unsigned char>(*text));
        }
        line[length] = 0;
    }
    template <size_t N>
    void AddRange(const char (&text)[N], size_t first, size_t last) {
        size_t end = TextLength(text);
        for (size_t i = first; i <= last && i < end && length + 1 < std::size(line); ++i) {
            line[length++] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
        }
        line[length] = 0;
    }
};

}  // namespace

int32_t CopyGgaFields(const char* sentence, FixState& fix) {
    // In the order of the sentence, because the loop below pairs fields with texts by count alone.
    const FieldText fields[kGgaFieldCount] = {
        {fix.timeText, sizeof fix.timeText},
        {fix.latitudeText, sizeof fix.latitudeText},
        {fix.latHemisphereText, sizeof fix.latHemisphereText},
        {fix.longitudeText, sizeof fix.longitudeText},
        {fix.lonHemisphereText, sizeof fix.lonHemisphereText},
        {fix.qualityText, sizeof fix.qualityText},
    };
    auto endsField = [](char c) { return c == ',' || c == '*' || c == 0; };

    const char* p = sentence;
    while (!endsField(*p)) ++p;  // the identifier
    int32_t count = 0;
    // Only a comma opens a further field; a "*" or the terminator ends the loop, and so does the
    // sixth field.
    while (*p == ',' && count < kGgaFieldCount) {
        ++p;
        const FieldText& field = fields[count++];
        size_t n = 0;
        // Runs on to the field's end even when the text is full, so that the next field starts at
        // its own comma.
        for (; !endsField(*p); ++p) {
            if (n + 1 < field.size) field.text[n++] = *p;
        }
        field.text[n] = 0;
    }
    return count;
}

// "1", "2" and "010" give 1; "0", "00", an empty text and one that starts with a letter give 0.
int32_t QualityIsFix(const char* qualityText) {
    const char* p = qualityText;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' || *p == '-') ++p;
    // The value is non-zero exactly when one of its digits is; no need to form it.
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (*p != '0') return 1;
    }
    return 0;
}

void BuildPositionLine(const FixState& fix, WCHAR (&line)[60]) {
    line[0] = 0;
    LineBuilder b{line};
    b.AddRange(fix.timeText, 0, 1);
    b.Add("h");
    b.AddRange(fix.timeText, 2, 3);
    b.Add("m");
    b.AddRange(fix.timeText, 4, 5);
    b.Add("s, ");
    // The point itself, at position 4 here and at 5 in the longitude, is passed over and written
    // by Add.
    b.AddRange(fix.latitudeText, 0, 1);
    b.Add("deg");
    b.AddRange(fix.latitudeText, 2, 3);
    b.Add(".");
    b.AddRange(fix.latitudeText, 5, 9);
    b.Add("min ");
    b.AddRange(fix.latHemisphereText, 0, 0);
    b.Add(", ");
    b.AddRange(fix.longitudeText, 0, 2);
    b.Add("deg");
    b.AddRange(fix.longitudeText, 3, 4);
    b.Add(".");
    b.AddRange(fix.longitudeText, 6, 9);
    b.Add("min ");
    b.AddRange(fix.lonHemisphereText, 0, 0);
    b.Add(". ");
}

// The precisions below are those the program has always used (the latitude's minutes in double,
// the longitude wholly in float); each step stands alone so that no compiler fuses them.
float LatitudeDegrees(const char* latitudeText, const char* hemisphereText) {
    char text[12] = {};
    CopyText(text, latitudeText);
    int32_t digits = 0;
    float degrees = static_cast<float>(DigitsValue(text, 0, 1, digits));
    float minutes = static_cast<float>(DigitsValue(text, 2, 3, digits));
    float fraction = static_cast<float>(FractionTenThousandths(text, 5));

    // For "3723.2475", 23 / 60 + 2475 / 600000 + 37 is about 37.387458; 600000 is 60 minutes of
    // 10000 parts.
    double minutePart = static_cast<double>(minutes) * (1.0 / 60.0);
    float fractionPart = fraction * (1.0f / 600000.0f);
    double sum = minutePart + static_cast<double>(fractionPart);
    sum += static_cast<double>(degrees);
    float latitude = static_cast<float>(sum);
    // Only the exact text "S" negates; anything else, empty text included, leaves the latitude
    // positive.
    return std::strcmp(hemisphereText, "S") == 0 ? -latitude : latitude;
}

float LongitudeDegrees(const char* longitudeText, const char* hemisphereText) {
    char text[12] = {};
    CopyText(text, longitudeText);
    int32_t digits = 0;
    float degrees = static_cast<float>(DigitsValue(text, 0, 2, digits));
    float minutes = static_cast<float>(DigitsValue(text, 3, 4, digits));
    float fraction = static_cast<float>(FractionTenThousandths(text, 6));

    float fractionPart = fraction * (1.0f / 600000.0f);
    float minutePart = minutes * (1.0f / 60.0f);
    // Float sums depend on their order, so another grouping can change the last bit. "12158.3416"
    // gives 0.005693 + 0.966667 + 121, about 121.97236, negated for W.
    float sum = fractionPart + minutePart;
    float longitude = sum + degrees;
    return std::strcmp(hemisphereText, "W") == 0 ? -longitude : longitude;
}

void DecodeGga() {
    FixState& fix = appState.fix;
    // Cleared because CopyGgaFields writes only the texts of fields the sentence has; the rest
    // would keep the last fix's characters.
    std::memset(fix.timeText, 0, sizeof fix.timeText);
    std::memset(fix.latitudeText, 0, sizeof fix.latitudeText);
    std::memset(fix.latHemisphereText, 0, sizeof fix.latHemisphereText);
    std::memset(fix.longitudeText, 0, sizeof fix.longitudeText);
    std::memset(fix.lonHemisphereText, 0, sizeof fix.lonHemisphereText);
    std::memset(fix.qualityText, 0, sizeof fix.qualityText);
    // Set to 0 before the two early returns, which also leave positionText and fixDetails as the
    // last fix made them.
    appState.fixValid = 0;

    if (CopyGgaFields(appState.sentenceText, fix) < kGgaFieldCount) return;
    if (!QualityIsFix(fix.qualityText)) return;
    appState.fixValid = 1;
    BuildPositionLine(fix, fix.positionText);
    // Before PlaceFix, so that fixDetails already describes this fix when its position is handed
    // on.
    DecodeFixDetails();
    PlaceFix(LatitudeDegrees(fix.latitudeText, fix.latHemisphereText),
             LongitudeDegrees(fix.longitudeText, fix.lonHemisphereText));
}
