// What the GGA harnesses check a decoded fix against, written independently of the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/app_state.h"
#include "fuzz/fuzz_check.h"

template <typename Char, size_t N>
bool Terminated(const Char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (text[i] == 0) return true;
    }
    return false;
}

// Field `index` (1 = the one after the identifier) of the sentence's fields before its "*";
// nullptr when the sentence has fewer fields.
inline const char* GgaField(const char* sentence, int32_t index, size_t& length) {
    const char* end = sentence + std::strcspn(sentence, "*");
    const char* p = sentence;
    for (int32_t i = 0; i < index; ++i) {
        p = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
        if (p == nullptr) return nullptr;
        ++p;
    }
    const void* comma = std::memchr(p, ',', static_cast<size_t>(end - p));
    length = static_cast<size_t>((comma != nullptr ? static_cast<const char*>(comma) : end) - p);
    return p;
}

// The field cut to fit `text`, or empty when the sentence does not have it.
template <size_t N>
bool FieldIsCutFrom(const char (&text)[N], const char* sentence, int32_t index) {
    size_t length = 0;
    const char* field = GgaField(sentence, index, length);
    if (field == nullptr) return text[0] == 0;
    const size_t kept = length < N - 1 ? length : N - 1;
    return std::strlen(text) == kept && std::memcmp(text, field, kept) == 0;
}

// Every text of the fix ends within its buffer.
inline bool FixTextsTerminated(const FixState& fix) {
    return Terminated(fix.timeText) && Terminated(fix.latitudeText) &&
           Terminated(fix.latHemisphereText) && Terminated(fix.longitudeText) &&
           Terminated(fix.lonHemisphereText) && Terminated(fix.qualityText) &&
           Terminated(fix.positionText);
}

// A fix reads its six fields by position; each text is that field, cut to fit.
inline void CheckFieldsCutFrom(const FixState& fix, const char* sentence) {
    FUZZ_CHECK(FieldIsCutFrom(fix.timeText, sentence, 1));
    FUZZ_CHECK(FieldIsCutFrom(fix.latitudeText, sentence, 2));
    FUZZ_CHECK(FieldIsCutFrom(fix.latHemisphereText, sentence, 3));
    FUZZ_CHECK(FieldIsCutFrom(fix.longitudeText, sentence, 4));
    FUZZ_CHECK(FieldIsCutFrom(fix.lonHemisphereText, sentence, 5));
    FUZZ_CHECK(FieldIsCutFrom(fix.qualityText, sentence, 6));
}
