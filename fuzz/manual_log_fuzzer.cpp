// Appends one manual log file to a notebook that already holds some text, checks the notebook
// character by character against the file's bytes, then saves it as bytes and reads those back
// into an empty notebook. The first two bytes of an input say how long the notebook is before
// the read (big-endian, modulo its capacity); the rest is the file.
//
// The notebook lives inside appState, so a write past it would land in the neighbouring fields
// rather than a redzone: those are checked as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/app_state.h"
#include "fuzz/first_input.h"
#include "fuzz/fuzz_check.h"
#include "logs/manual_log_text.h"

namespace {

constexpr int32_t kCounterSentinel = 0x5A5A5A5A;
constexpr WCHAR kPathSentinel = u'\u2603';

// Kept between inputs: fresh ones each time would cost more than the reading itself.
WCHAR pattern[kManualLogCapacity];
WCHAR before[kManualLogCapacity];
WCHAR reread[kManualLogCapacity];
std::vector<BYTE> saved(kManualLogCapacity);

// Characters above 255 as well, which the save keeps only the low byte of.
void MakePattern() {
    for (int32_t i = 0; i < kManualLogCapacity; ++i) {
        pattern[i] = static_cast<WCHAR>(i % 3 == 0 ? 0x0141 + i % 7 : 'a' + i % 26);
    }
}

void FillNotebook(int32_t length) {
    std::memcpy(appState.manualLogText, pattern, sizeof pattern);
    appState.manualLogText[length] = 0;
    appState.manualLogCounter = kCounterSentinel;
    appState.logReadPath[0] = kPathSentinel;
}

void CheckNeighbours() {
    FUZZ_CHECK(appState.manualLogCounter == kCounterSentinel);
    FUZZ_CHECK(appState.logReadPath[0] == kPathSentinel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A cap on work per input: past the notebook's capacity every file is refused alike.
    if (size < 2 || size > 1 << 17) return 0;
    const int32_t length = ((data[0] << 8) | data[1]) % kManualLogCapacity;
    const BYTE* file = data + 2;
    const int64_t count = static_cast<int64_t>(size) - 2;

    OnFirstInput([] { MakePattern(); });
    FillNotebook(length);
    std::memcpy(before, appState.manualLogText, sizeof before);
    const BOOL read = AppendManualLogBytes(appState.manualLogText, kManualLogCapacity, file, count);
    CheckNeighbours();
    FUZZ_CHECK(read == (count <= kManualLogCapacity - 1 - length ? TRUE : FALSE));
    if (!read) {
        FUZZ_CHECK(std::memcmp(before, appState.manualLogText, sizeof before) == 0);
        return 0;
    }

    // The old text, then each byte up to the first NUL as the character of its code, then the
    // terminator.
    FUZZ_CHECK(std::memcmp(before, appState.manualLogText, sizeof(WCHAR) * length) == 0);
    int64_t appended = 0;
    while (appended < count && file[appended] != 0) {
        FUZZ_CHECK(appState.manualLogText[length + appended] == file[appended]);
        ++appended;
    }
    const int32_t total = length + static_cast<int32_t>(appended);
    FUZZ_CHECK(appState.manualLogText[total] == 0);
    FUZZ_CHECK(ManualLogLength(appState.manualLogText, kManualLogCapacity) == total);

    // Saved and read back: the low byte of every character, the file's bytes unchanged.
    FUZZ_CHECK(EncodeManualLog(appState.manualLogText, total, saved.data()) == total);
    for (int32_t i = 0; i < total; ++i) {
        FUZZ_CHECK(saved[i] == (appState.manualLogText[i] & 0xFF));
    }
    FUZZ_CHECK(std::memcmp(saved.data() + length, file, static_cast<size_t>(appended)) == 0);
    reread[0] = 0;
    FUZZ_CHECK(AppendManualLogBytes(reread, kManualLogCapacity, saved.data(), total));
    int32_t i = 0;
    for (; i < total && saved[i] != 0; ++i) FUZZ_CHECK(reread[i] == saved[i]);
    FUZZ_CHECK(ManualLogLength(reread, kManualLogCapacity) == i);
    return 0;
}
