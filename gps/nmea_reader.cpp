#include "gps/nmea_reader.h"

#include <cstring>
#include <iterator>

#include "base/app_state.h"
#include "gps/fix_status.h"
#include "gps/gga_decoder.h"

namespace {

constexpr char kSentenceStart = '$';
constexpr char kChecksumMarker = '*';
constexpr BYTE kCarriageReturn = 0x0D;
constexpr BYTE kLineFeed = 0x0A;

// The talker letters whose "$G?GGA" sentences are decoded: GPS, multi-system, GLONASS,
// Galileo, BeiDou, QZSS.
constexpr char kGgaTalkers[] = {'P', 'N', 'L', 'A', 'B', 'Q'};

char HexDigit(int value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// The end of the sentence that starts at `start`: the first p from start + 3 to 198 where
// bytes p and p + 1 are CR LF and byte p - 3 is "*". -1 when the block holds none; a start of
// 197 or 198 leaves no room for one.
int32_t SentenceEnd(const BYTE (&block)[kReceiveBlockSize], int32_t start) {
    for (int32_t p = start + 3; p <= kReceiveBlockSize - 2; ++p) {
        if (block[p] == kCarriageReturn && block[p + 1] == kLineFeed &&
            block[p - 3] == kChecksumMarker) {
            return p;
        }
    }
    return -1;
}

// The position of the first "$" at or after `from`, or -1.
int32_t NextStart(const BYTE (&block)[kReceiveBlockSize], int32_t from) {
    if (from >= kReceiveBlockSize) return -1;
    const void* dollar =
        std::memchr(block + from, kSentenceStart, static_cast<size_t>(kReceiveBlockSize - from));
    return dollar != nullptr ? static_cast<int32_t>(static_cast<const BYTE*>(dollar) - block) : -1;
}

}  // namespace

int32_t FrameSentence(const BYTE (&block)[kReceiveBlockSize], char (&sentence)[kReceiveBlockSize]) {
    sentence[0] = 0;
    const int32_t firstStart = NextStart(block, 0);
    const int32_t start = firstStart >= 0 ? firstStart : 0;
    if (start == kReceiveBlockSize - 1) return kFrameStartAtEnd;
    const int32_t end = SentenceEnd(block, start);
    if (end < 0) return 0;  // no sentence after this start can end either

    // A receiver sends its sentences in a fixed order, so a block that starts at the same
    // place each second would never begin with GGA: a GGA sentence further on that passes its
    // checksum is the frame in place of the first sentence.
    int32_t frameStart = start;
    int32_t frameEnd = end;
    for (int32_t s = start; s >= 0; s = NextStart(block, s + 1)) {
        const int32_t e = SentenceEnd(block, s);
        if (e < 0) break;
        const char* text = reinterpret_cast<const char*>(block + s);
        if (ChecksumMatches(text, e - s) && IsGgaSentence(text, e - s)) {
            frameStart = s;
            frameEnd = e;
            break;
        }
    }
    const int32_t length = frameEnd - frameStart;  // at most 198, so the terminator fits
    std::memcpy(sentence, block + frameStart, static_cast<size_t>(length));
    sentence[length] = 0;
    return length;
}

int32_t ChecksumMatches(const char* frame, int32_t length) {
    if (length <= 0) return 0;
    int sum = 0;
    int32_t i = 1;
    for (; i < length && frame[i] != kChecksumMarker; ++i) sum ^= static_cast<BYTE>(frame[i]);
    // The two received digits must lie inside the frame.
    if (i + 2 >= length) return 0;
    return frame[i + 1] == HexDigit(sum >> 4) && frame[i + 2] == HexDigit(sum) ? 1 : 0;
}

int32_t IsGgaSentence(const char* frame, int32_t length) {
    for (int32_t i = 0; i + 6 <= length; ++i) {
        if (frame[i] != kSentenceStart || frame[i + 1] != 'G') continue;
        if (std::memchr(kGgaTalkers, frame[i + 2], sizeof kGgaTalkers) == nullptr) continue;
        if (std::memcmp(frame + i + 3, "GGA", 3) == 0) return 1;
    }
    return 0;
}

void ClearPollState() {
    appState.fixValid = 0;
    std::memset(appState.receiveBlock, 0, sizeof appState.receiveBlock);
    std::memset(appState.sentenceText, 0, sizeof appState.sentenceText);
    std::memset(appState.nmeaText, 0, sizeof appState.nmeaText);
}

void DecodeReceiveBlock() {
    int32_t length = FrameSentence(appState.receiveBlock, appState.sentenceText);
    if (length == kFrameStartAtEnd) return;  // sentenceValid unchanged
    if (!ChecksumMatches(appState.sentenceText, length)) {
        appState.sentenceValid = 0;
        return;
    }
    appState.sentenceValid = 1;

    // Two sentences run together can give 198 characters; the window shows the first 99.
    constexpr int32_t kShown = static_cast<int32_t>(std::size(appState.nmeaText)) - 1;
    int32_t shown = length < kShown ? length : kShown;
    for (int32_t i = 0; i < shown; ++i) {
        appState.nmeaText[i] = static_cast<WCHAR>(static_cast<BYTE>(appState.sentenceText[i]));
    }
    appState.nmeaText[shown] = 0;

    if (IsGgaSentence(appState.sentenceText, length)) DecodeGga();
}

int PollGps() {
    // A purge or read that the front end cut short because the person acted drops the poll
    // whole: the flags, the texts and the view stay as the last poll left them, and the
    // person's input, handled next, ends with a poll of its own. The purge drops what the
    // driver holds, so that the block is made of bytes that arrive from now on.
    if (!PurgeComm(appState.portHandle, PURGE_RXCLEAR) &&
        GetLastError() == ERROR_OPERATION_ABORTED) {
        return 0;
    }
    BYTE block[kReceiveBlockSize] = {};
    DWORD received = 0;  // unused: the zeros of the block stand past the bytes read
    const BOOL read = ReadFile(appState.portHandle, block, kReceiveBlockSize, &received, nullptr);
    if (!read && GetLastError() == ERROR_OPERATION_ABORTED) return 0;
    ClearPollState();
    if (!read) return 0;
    std::memcpy(appState.receiveBlock, block, sizeof block);
    DecodeReceiveBlock();
    DecodeFixStatus();
    return 0;
}
