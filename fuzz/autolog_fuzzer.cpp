// Reads one autolog file's text into the store, checks the store against a reading of the
// same text by strtok and atof (the plain way the format is defined), then writes the store
// and reads that text back. The store lives inside appState, so a write past a slot would land
// in a neighbouring field rather than a redzone: the checks look at every slot.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "fuzz/first_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/store_snapshot.h"
#include "logs/autolog_file.h"
#include "logs/autolog_sampling.h"

namespace {

// Kept between inputs: a fresh one each time would cost more than the reading itself.
Store before;
Store expected;
Store written;
std::vector<char> text;

bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The previous route: a few samples, so that a refused file visibly leaves them.
void SeedStore() {
    std::memset(appState.logLatitude, 0, sizeof appState.logLatitude);
    std::memset(appState.logLongitude, 0, sizeof appState.logLongitude);
    std::memset(appState.logTime, 0, sizeof appState.logTime);
    for (int32_t i = 0; i < 3; ++i) {
        appState.logLatitude[i] = 13.0f + static_cast<float>(i);
        appState.logLongitude[i] = 80.0f + static_cast<float>(i);
        appState.logTime[i] = 123519.0f + static_cast<float>(i);
    }
    appState.logLatitude[kLogSlots - 1] = 1.0f;
    appState.logCount = 3;
}

// The reading as the format defines it, on a copy: strtok takes the header before the first
// colon, then comma-separated fields; atoi and atof convert them. Only whole records count.
// Compared bit for bit: atof gives the same double, and so the same float, NaNs included.
void CheckAgainstStrtok(const char* input, BOOL read) {
    std::vector<char> copy(input, input + std::strlen(input) + 1);
    const char* token = std::strtok(copy.data(), ":");
    std::memset(&expected, 0, sizeof expected);
    if (token == nullptr) {
        FUZZ_CHECK(read == FALSE && StoreIs(expected));
        return;
    }
    // strtol saturates where atoi would overflow; both are outside the accepted range then.
    const long header = std::strtol(token, nullptr, 10);
    if (header < 1 || header > kLogSlots + 1) {
        FUZZ_CHECK(read == FALSE && StoreIs(before));
        return;
    }
    // Records count while they are whole: three fields and a comma after the third.
    const int32_t wanted = static_cast<int32_t>(header - 1);
    float* const columns[3] = {expected.time, expected.longitude, expected.latitude};
    int32_t whole = 0;
    for (; whole < wanted; ++whole) {
        const char* fields[3] = {};
        for (const char*& field : fields) field = std::strtok(nullptr, ",");
        if (fields[2] == nullptr) break;
        const size_t end = static_cast<size_t>(fields[2] - copy.data()) + std::strlen(fields[2]);
        if (input[end] != ',') break;
        for (int32_t c = 0; c < 3; ++c)
            columns[c][whole] = static_cast<float>(std::atof(fields[c]));
    }
    if (whole == 0 && wanted > 0) {
        FUZZ_CHECK(read == FALSE && StoreIs(before));
        return;
    }
    expected.count = whole;
    FUZZ_CHECK(read == TRUE && StoreIs(expected));
}

// What a value of a record in the usual form reads back as; none when it has no usual form.
std::optional<float> UsualValue(float value, bool time) {
    char text[80];
    if (time) {
        if (!(value >= -2147483648.0f && value < 2147483648.0f)) return std::nullopt;
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
    } else {
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        if (std::strlen(text) > 19) return std::nullopt;
    }
    return static_cast<float>(std::strtod(text, nullptr));
}

void CheckWriteAndReadBack() {
    Snapshot(written);
    const int32_t budget = AutologTextBudget(written.count);
    text.assign(static_cast<size_t>(budget), 'x');
    const int32_t length = WriteAutologFile(text.data(), budget);
    FUZZ_CHECK(length > 0 && length < budget && text[static_cast<size_t>(length)] == 0);
    for (int32_t i = 0; i < length; ++i) {
        FUZZ_CHECK(std::strchr("0123456789.-+e:,nafi", text[static_cast<size_t>(i)]) != nullptr);
    }

    std::memset(appState.logTime, 0x55, sizeof appState.logTime);  // overwritten by the read
    FUZZ_CHECK(ReadAutologFile(nullptr, text.data()) == TRUE);
    FUZZ_CHECK(appState.logCount == written.count);
    auto Same = [](float got, float original, bool time) {
        // The slots a short file leaves: quick to judge, and most of what a full store holds.
        if (original == 0.0f) {
            return got == 0.0f && std::signbit(got) == (!time && std::signbit(original));
        }
        std::optional<float> usual = UsualValue(original, time);
        return (usual && SameFloat(got, *usual)) || SameFloat(got, original);
    };
    for (int32_t i = 0; i < written.count; ++i) {
        FUZZ_CHECK(Same(appState.logTime[i], written.time[i], true));
        FUZZ_CHECK(Same(appState.logLongitude[i], written.longitude[i], false));
        FUZZ_CHECK(Same(appState.logLatitude[i], written.latitude[i], false));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A cap on work per input: a file far larger than a full store says nothing new.
    if (size > 1 << 20) return 0;
    OnFirstInput([] { ResetAppState(); });
    SeedStore();
    Snapshot(before);
    // The loader reads the file whole and ends it with a NUL; the text ends at the first one.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const BOOL read = ReadAutologFile(nullptr, input.c_str());
    FUZZ_CHECK(appState.logCount >= 0 && appState.logCount <= kLogSlots);
    CheckAgainstStrtok(input.c_str(), read);
    if (appState.logCount > 0) CheckWriteAndReadBack();
    return 0;
}
