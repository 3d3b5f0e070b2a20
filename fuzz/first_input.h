// The set-up that the harnesses do once a process, before the first input.
#pragma once

// Runs `start` on the first call only; each harness passes its own lambda.
template <typename Start>
void OnFirstInput(Start start) {
    static const bool started = (start(), true);
    (void)started;
}
