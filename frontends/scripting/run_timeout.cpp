/*
 * Builds the timeout message in static buffers ahead of time, so that the signal handler has only
 * to join the pieces, write them and exit. Arming fills the buffers before it installs the handler
 * and starts the alarm, and the run then keeps the line number current. There is one set of this
 * state per process, so two limits cannot run side by side.
 */
#include "frontends/scripting/run_timeout.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string_view>

#include "frontends/scripting/script_runner.h"

namespace script {
namespace {

// The timeout's message, made ready beforehand: the signal handler may only copy and write.
char watchdogPrefix[512];  // "program: script"
size_t watchdogPrefixLength = 0;
char watchdogSuffix[128];  // ": the run took longer than N seconds"
size_t watchdogSuffixLength = 0;
volatile std::sig_atomic_t watchdogLine = 0;  // the line last started, 0 before the first
struct sigaction previousAlarmAction;

// Text beyond the capacity is cut, and no terminator is written: the length goes with the buffer.
void Copy(char* out, size_t capacity, size_t& length, std::string_view text) {
    length = std::min(text.size(), capacity);
    std::memcpy(out, text.data(), length);
}

void OnTimeout(int) {
    // The 16 spare bytes cover the colon, up to 12 digits and the newline.
    char text[sizeof watchdogPrefix + sizeof watchdogSuffix + 16];
    size_t n = watchdogPrefixLength;
    std::memcpy(text, watchdogPrefix, n);
    if (int line = watchdogLine; line > 0) {
        char digits[12];
        size_t count = 0;
        // Digits come out lowest first, 407 as 7, 0, 4, and are then copied backwards.
        for (; line > 0 && count < sizeof digits; line /= 10)
            digits[count++] = static_cast<char>('0' + line % 10);
        text[n++] = ':';
        while (count > 0) text[n++] = digits[--count];
    }
    std::memcpy(text + n, watchdogSuffix, watchdogSuffixLength);
    n += watchdogSuffixLength;
    text[n++] = '\n';
    (void)!write(STDERR_FILENO, text, n);
    // Unlike exit, this runs no atexit handlers or static destructors, which a signal handler must
    // not do.
    _exit(kRunFailedExit);
}

}  // namespace

void ArmRunTimeout(const std::string& prefix, int seconds) {
    Copy(watchdogPrefix, sizeof watchdogPrefix, watchdogPrefixLength, prefix);
    Copy(watchdogSuffix, sizeof watchdogSuffix, watchdogSuffixLength,
         ": the run took longer than its timeout of " + std::to_string(seconds) + " seconds");
    watchdogLine = 0;
    struct sigaction action {};
    action.sa_handler = OnTimeout;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previousAlarmAction);
    alarm(static_cast<unsigned>(seconds));
}

void DisarmRunTimeout() {
    // The alarm stops first; otherwise it could fire into the restored action, whose default ends
    // the process.
    alarm(0);
    sigaction(SIGALRM, &previousAlarmAction, nullptr);
}

void NoteRunLine(int line) {
    watchdogLine = line;
}

}  // namespace script
