#include "frontends/scripting/stage.h"

#include <algorithm>
#include <thread>

#include "frontends/scripting/screenshot.h"

namespace script {
namespace {

// A display frame: paints while time passes come no closer together than this, as in the
// window.
constexpr std::chrono::milliseconds kFrame{16};

}  // namespace

platform::IdleAction HeadlessStage::PassTime(Clock::time_point until, bool paintPending) {
    Clock::time_point now = Clock::now();
    if (paintPending && now - lastPaint_ >= kFrame) {
        lastPaint_ = now;
        return platform::IdleAction::Paint;
    }
    // Nobody can deliver input here: sleep to the next frame, or to the end when none waits.
    std::this_thread::sleep_until(paintPending ? std::min(until, lastPaint_ + kFrame) : until);
    return platform::IdleAction::Continue;
}

bool HeadlessStage::Screenshot(const std::string& path) {
    return WriteScreenshot(platform::Screen(), path);
}

}  // namespace script
