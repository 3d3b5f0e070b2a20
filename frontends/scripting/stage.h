// Where a script plays: the real time and the display that a run meets. The script front end's
// own stage has no display and paints the moment the script asks; play mode's is the window.
#pragma once

#include <chrono>
#include <string>

#include "platform/frontend.h"

namespace script {

class Stage {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~Stage() = default;

    // The time that waits and the pace of input go by: real time, or a test's own clock.
    virtual Clock::time_point Now() const { return Clock::now(); }

    // A paint that the script asks for ("run N", "run idle"): Paint hands it out now;
    // Continue means the stage waited (for the display's frame) and the runner asks again.
    virtual platform::IdleAction ScriptedPaint() = 0;
    // Lets real time pass, no later than `until`, handing out the pending paint at the
    // display's pace meanwhile. The runner calls it again until `until` has come.
    virtual platform::IdleAction PassTime(Clock::time_point until, bool paintPending) = 0;
    // The script typed into an edit control of an open dialog.
    virtual void Typed(HWND dialog, int control) { (void)dialog, (void)control; }
    // Writes what a person would see as a PNG file; false when it cannot be written.
    virtual bool Screenshot(const std::string& path) = 0;
};

// The stage of vela5-script: no display and no clock of its own. Real time passes only in a
// "wait", during which the pending paint comes once per display frame.
class HeadlessStage : public Stage {
  public:
    platform::IdleAction ScriptedPaint() override { return platform::IdleAction::Paint; }
    platform::IdleAction PassTime(Clock::time_point until, bool paintPending) override;
    bool Screenshot(const std::string& path) override;

  private:
    Clock::time_point lastPaint_{};
};

}  // namespace script
