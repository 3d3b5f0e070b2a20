// Feeds one received block to the poll's framing, checksum and GGA decoding, then checks what
// the sanitizers cannot see: the poll's fields live side by side inside appState, so a write
// past one of them lands in its neighbour instead of a redzone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/app_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/gga_fields.h"
#include "gps/nmea_reader.h"

namespace {

// The bytes the poll must leave alone: everything in appState but its own outputs.
bool OnlyPollFieldsChanged(const AppState& before) {
    const auto* a = reinterpret_cast<const unsigned char*>(&before);
    const auto* b = reinterpret_cast<const unsigned char*>(&appState);
    const size_t outputsStart = offsetof(AppState, sentenceText);
    const size_t outputsEnd = offsetof(AppState, portHandle);
    const size_t fixStart = offsetof(AppState, fix);
    const size_t fixEnd = offsetof(AppState, serial);
    // What the decoder keeps of a fix for the track recorder, and the recorder's own state.
    const size_t trackStart = offsetof(AppState, fixDetails);
    const size_t trackEnd = offsetof(AppState, penSize);
    return std::memcmp(a, b, outputsStart) == 0 &&
           std::memcmp(a + outputsEnd, b + outputsEnd, fixStart - outputsEnd) == 0 &&
           std::memcmp(a + fixEnd, b + fixEnd, trackStart - fixEnd) == 0 &&
           std::memcmp(a + trackEnd, b + trackEnd, sizeof(AppState) - trackEnd) == 0;
}

// The end of a sentence found the plain way: the first CR LF with a "*" three bytes before it,
// at or past start + 3. Returns the sentence's length, 0 for none; frames may hold zero bytes,
// so strlen cannot tell it.
size_t ReferenceLength(const uint8_t* block, size_t start) {
    for (size_t end = start + 3; end + 1 < kReceiveBlockSize; ++end) {
        if (block[end] == '\r' && block[end + 1] == '\n' && block[end - 3] == '*') {
            return end - start;
        }
    }
    return 0;
}

// The poll's frame found the plain way: of the sentences starting at each "$" in turn, the
// first GGA that passes its checksum; else the sentence at the first "$" (or at byte 0
// without one).
size_t ReferenceFrame(const uint8_t* block, size_t& start) {
    const void* dollar = std::memchr(block, '$', kReceiveBlockSize);
    start =
        dollar != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(dollar) - block) : 0;
    for (size_t s = start; s < kReceiveBlockSize; ++s) {
        if (block[s] != '$') continue;
        const size_t length = ReferenceLength(block, s);
        const char* text = reinterpret_cast<const char*>(block + s);
        const auto n = static_cast<int32_t>(length);
        if (length > 0 && ChecksumMatches(text, n) && IsGgaSentence(text, n)) {
            start = s;
            return length;
        }
    }
    return ReferenceLength(block, start);
}

void CheckFrame(const uint8_t* block, size_t start, size_t length) {
    // A block without a complete sentence fails the check.
    if (length == 0) FUZZ_CHECK(appState.sentenceValid == 0);
    // sentenceText was cleared, so past the frame it must hold nothing but zeros.
    const char* text = appState.sentenceText;
    FUZZ_CHECK(std::memcmp(text, block + start, length) == 0);
    for (size_t i = length; i < std::size(appState.sentenceText); ++i) FUZZ_CHECK(text[i] == 0);
}

void CheckNmeaText(size_t length) {
    FUZZ_CHECK(Terminated(appState.nmeaText));
    if (appState.sentenceValid == 0) {
        FUZZ_CHECK(appState.nmeaText[0] == 0);
        return;
    }
    // The window's text is the frame widened, cut to what it holds.
    FUZZ_CHECK(length > 0);
    const size_t capacity = std::size(appState.nmeaText) - 1;
    const size_t shown = length < capacity ? length : capacity;
    for (size_t i = 0; i < shown; ++i) {
        FUZZ_CHECK(appState.nmeaText[i] ==
                   static_cast<WCHAR>(static_cast<unsigned char>(appState.sentenceText[i])));
    }
    FUZZ_CHECK(appState.nmeaText[shown] == 0);
}

void CheckFix(size_t length) {
    const FixState& fix = appState.fix;
    FUZZ_CHECK(FixTextsTerminated(fix));
    FUZZ_CHECK(appState.fixValid == 0 || appState.fixValid == 1);
    if (appState.fixValid == 0) return;

    const char* sentence = appState.sentenceText;
    FUZZ_CHECK(appState.sentenceValid == 1);
    FUZZ_CHECK(IsGgaSentence(sentence, static_cast<int32_t>(length)) == 1);
    size_t ignored = 0;
    FUZZ_CHECK(GgaField(sentence, 6, ignored) != nullptr);
    CheckFieldsCutFrom(fix, sentence);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetAppState();
    appState.journalSlot = -1;  // no journal: a fuzz run writes no files of its own
    appState.track.paused = 1;  // nor a track
    // The previous poll's verdict, which a block whose first "$" is its last byte leaves
    // standing; taken from the input's length so that both values are exercised.
    const int32_t previousValid = static_cast<int32_t>(size & 1);
    appState.sentenceValid = previousValid;
    // Two reference points on one latitude place no fix on the map, so a decoded fix moves
    // neither the view nor the autolog and everything outside the poll's fields stays as it was.
    appState.calibration.lat2 = appState.calibration.lat1;

    // The read fills the cleared block from its start; the rest keeps its zeros.
    ClearPollState();
    const size_t received = size < kReceiveBlockSize ? size : kReceiveBlockSize;
    if (received > 0) std::memcpy(appState.receiveBlock, data, received);

    AppState before;
    std::memcpy(&before, &appState, sizeof before);

    DecodeReceiveBlock();

    FUZZ_CHECK(OnlyPollFieldsChanged(before));
    FUZZ_CHECK(appState.sentenceValid == 0 || appState.sentenceValid == 1);
    FUZZ_CHECK(Terminated(appState.sentenceText));
    size_t start = 0;
    const uint8_t* block = appState.receiveBlock;  // unchanged, as checked above
    const size_t length = ReferenceFrame(block, start);
    if (start == kReceiveBlockSize - 1) {
        FUZZ_CHECK(appState.sentenceValid == previousValid);
        FUZZ_CHECK(appState.fixValid == 0 && appState.sentenceText[0] == 0 &&
                   appState.nmeaText[0] == 0);
        return 0;
    }
    CheckFrame(block, start, length);
    CheckNmeaText(length);
    CheckFix(length);
    return 0;
}
