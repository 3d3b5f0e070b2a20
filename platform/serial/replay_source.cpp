// A file of NMEA text played as a receiver would send it: at the line rate, looping.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/serial/fd_io.h"
#include "platform/serial/mul_div.h"
#include "platform/serial/sources.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The file repeated without end is the stream; its bytes arrive at the current line rate from
// the opening on, and a read waits for the ones it asks for as a driver would.
class ReplaySource final : public SerialSource {
  public:
    explicit ReplaySource(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}

    bool SetLine(const LineSettings& line) override {
        if (line.baudRate < 10) return false;
        // Bytes already due stay due; the new rate counts from now.
        const Clock::time_point now = Clock::now();
        baseIndex_ = Due(now);
        baseTime_ = now;
        line_ = line;
        return true;
    }

    void Purge() override { position_ = std::max(position_, Due(Clock::now())); }

    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        const uint64_t wanted = position_ + size;
        SleepUnlessCut(std::min(DueTime(wanted), Clock::now() + kReadBound));
        const uint64_t end = std::min(wanted, Due(Clock::now()));
        DWORD count = 0;
        while (position_ < end) {
            size_t at = position_ % bytes_.size();
            size_t run = std::min<uint64_t>(bytes_.size() - at, end - position_);
            std::copy_n(bytes_.begin() + at, run, buffer + count);
            count += static_cast<DWORD>(run);
            position_ += run;
        }
        if (got) *got = count;
        return true;
    }

    // Nothing listens at the far end of a file.
    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        if (written) *written = size;
        return true;
    }

  private:
    // A line at `baud` carries ns * baud / kNsBitsPerByte bytes in ns nanoseconds: ten bit
    // times per byte (start bit, eight data bits or seven and parity, stop bit).
    static constexpr uint64_t kNsBitsPerByte = 10ull * 1'000'000'000;

    // The count of stream bytes that have arrived by `t`.
    uint64_t Due(Clock::time_point t) const {
        auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(t - baseTime_).count();
        if (elapsed <= 0) return baseIndex_;
        return baseIndex_ +
               MulDivFloor(static_cast<uint64_t>(elapsed), line_.baudRate, kNsBitsPerByte);
    }

    // The first time at which `index` bytes have arrived.
    Clock::time_point DueTime(uint64_t index) const {
        if (index <= baseIndex_) return baseTime_;
        auto ns =
            static_cast<int64_t>(MulDivCeil(index - baseIndex_, kNsBitsPerByte, line_.baudRate));
        return baseTime_ + std::chrono::nanoseconds(ns);
    }

    std::vector<BYTE> bytes_;
    Clock::time_point baseTime_ = Clock::now();
    uint64_t baseIndex_ = 0;
    uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<SerialSource> OpenReplaySource(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return nullptr;
    return std::make_unique<ReplaySource>(std::move(bytes));
}

}  // namespace platform
