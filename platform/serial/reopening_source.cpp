// Sources that come back by themselves after their device or connection went away.
#include <algorithm>

#include "platform/serial/fd_io.h"
#include "platform/serial/sources.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The first attempt comes soon after the loss; each failed one doubles the wait, up to a
// couple of seconds, so that a source that stays away costs little, and one that is back is
// found within that time.
constexpr std::chrono::milliseconds kFirstRetry{250};
constexpr std::chrono::milliseconds kLongestRetry{2000};

class ReopeningSource final : public SerialSource {
  public:
    ReopeningSource(std::unique_ptr<SerialSource> source,
                    std::function<std::unique_ptr<SerialSource>()> reopen)
        : source_(std::move(source)), reopen_(std::move(reopen)) {}

    bool GetLine(LineSettings& line) override {
        if (source_ != nullptr) return source_->GetLine(line);
        line = line_;
        return true;
    }

    // Kept for the source opened again, which starts with the settings last asked for.
    bool SetLine(const LineSettings& line) override {
        line_ = line;
        lineSet_ = true;
        return source_ == nullptr || source_->SetLine(line);
    }

    void Purge() override {
        if (source_ != nullptr) source_->Purge();
    }

    // While the source is gone, each read fails after the short wait of a silent line (or
    // less, when an attempt is due sooner), so that a gone source costs the program no more
    // than a silent one. The read that finds it back returns with nothing yet; the next one
    // reads it.
    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        if (got) *got = 0;
        if (source_ != nullptr) {
            if (source_->Read(buffer, size, got)) return true;
            source_.reset();
            wait_ = kFirstRetry;
            retryAt_ = Clock::now() + wait_;
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= retryAt_) {
            source_ = reopen_();
            if (source_ != nullptr) {
                if (lineSet_) source_->SetLine(line_);
                return true;
            }
            wait_ = std::min(wait_ * 2, kLongestRetry);
            retryAt_ = Clock::now() + wait_;
        }
        SleepUnlessCut(std::min(Clock::now() + kSilentBound, retryAt_));
        return false;
    }

    bool Write(const BYTE* buffer, DWORD size, DWORD* written) override {
        if (source_ != nullptr) return source_->Write(buffer, size, written);
        if (written) *written = 0;
        return false;
    }

  private:
    std::unique_ptr<SerialSource> source_;
    std::function<std::unique_ptr<SerialSource>()> reopen_;
    bool lineSet_ = false;
    std::chrono::milliseconds wait_ = kFirstRetry;
    Clock::time_point retryAt_{};
};

}  // namespace

std::unique_ptr<SerialSource> ReopenWhenGone(
    std::unique_ptr<SerialSource> source, std::function<std::unique_ptr<SerialSource>()> reopen) {
    if (source == nullptr) return nullptr;
    return std::make_unique<ReopeningSource>(std::move(source), std::move(reopen));
}

}  // namespace platform
