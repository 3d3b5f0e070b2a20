/*
 * Computes which bytes have arrived from the virtual clock and the baud rate instead of simulating
 * each one. Operations that read, purge or change the line first collect what is due, so the old
 * state is settled before it changes. A read may then move the shared clock forward to wait for
 * more.
 */
#include "frontends/scripting/scripted_port.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/serial/mul_div.h"

namespace script {
namespace {

// Ten bit times per byte (start, eight data, stop), whatever the frame.
constexpr uint64_t kMicrosTimesBaudPerByte = 10'000'000;

}  // namespace

int64_t ScriptedPort::ArrivedBy(int64_t t) const {
    // Rounding down counts only whole bytes: at 9600 baud, 1041 microseconds give 0 and 1042 give
    // 1.
    if (t <= epoch_) return 0;
    // A long run at a high rate overflows 64 bits in the product.
    return static_cast<int64_t>(platform::MulDivFloor(static_cast<uint64_t>(t - epoch_),
                                                      line_.baudRate, kMicrosTimesBaudPerByte));
}

int64_t ScriptedPort::ArrivalOf(int64_t n) const {
    // Rounding up gives the first microsecond at which ArrivedBy counts byte n. The rate must not
    // be zero, which SetLine ensures for new settings.
    return epoch_ + static_cast<int64_t>(platform::MulDivCeil(
                        static_cast<uint64_t>(n), kMicrosTimesBaudPerByte, line_.baudRate));
}

int64_t ScriptedPort::OnLine() const {
    if (repeat_) return INT64_MAX;
    return static_cast<int64_t>(data_.size() - next_);
}

void ScriptedPort::TakeFromLine(int64_t count, std::string* keep, size_t keepLimit) {
    // All `count` bytes leave the line, even those beyond `keepLimit`, which are lost. Callers
    // must not ask for more than OnLine.
    sinceEpoch_ += count;
    size_t kept =
        keep != nullptr
            ? static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(keepLimit)))
            : 0;
    if (!repeat_) {
        if (kept > 0) keep->append(data_, next_, kept);
        next_ += static_cast<size_t>(count);
        return;
    }
    const size_t length = data_.size();
    for (size_t i = 0; i < kept; ++i) keep->push_back(data_[(next_ + i) % length]);
    // With length 3, next_ 2 and count 5, the bytes at 2, 0, 1, 2, 0 go out and next_ becomes (2 +
    // 2) % 3 = 1.
    next_ = (next_ + static_cast<size_t>(count % static_cast<int64_t>(length))) % length;
}

void ScriptedPort::Arrive() {
    int64_t due = std::min(ArrivedBy(clock_.micros) - sinceEpoch_, OnLine());
    if (due <= 0) return;
    TakeFromLine(due, &received_, kReceiveBuffer - received_.size());
}

void ScriptedPort::Feed(std::string_view bytes) {
    if (unplugged_ || repeat_) return;
    Arrive();
    // Without a new epoch, the silence would count as sending time and the new bytes would arrive
    // at once.
    if (OnLine() == 0) {
        data_.clear();
        next_ = 0;
        epoch_ = clock_.micros;
        sinceEpoch_ = 0;
    }
    data_.append(bytes);
}

void ScriptedPort::Repeat(std::string_view bytes) {
    if (unplugged_ || bytes.empty()) return;
    Arrive();
    // This discards bytes still on the line; those already received stay readable.
    data_.assign(bytes);
    next_ = 0;
    repeat_ = true;
    epoch_ = clock_.micros;
    sinceEpoch_ = 0;
}

void ScriptedPort::Unplug() {
    unplugged_ = true;
    repeat_ = false;
    data_.clear();
    next_ = 0;
    received_.clear();
}

bool ScriptedPort::GetLine(platform::LineSettings& line) const {
    if (unplugged_) return false;
    line = line_;
    return true;
}

bool ScriptedPort::SetLine(const platform::LineSettings& line) {
    if (unplugged_ || line.baudRate == 0) return false;
    // This must run while line_ still holds the old rate, and so must the ArrivalOf below.
    Arrive();
    // The bytes still on the line follow the last arrived one at the new rate.
    epoch_ = sinceEpoch_ > 0 ? ArrivalOf(sinceEpoch_) : epoch_;
    sinceEpoch_ = 0;
    line_ = line;
    return true;
}

void ScriptedPort::Purge() {
    if (unplugged_) return;
    // Bytes that are due but not yet collected must be purged too. Those still on the line arrive
    // later as usual.
    Arrive();
    received_.clear();
}

bool ScriptedPort::Read(BYTE* buffer, DWORD size, DWORD* got) {
    *got = 0;
    if (unplugged_) return false;
    Arrive();
    size_t fromBuffer = std::min<size_t>(size, received_.size());
    std::memcpy(buffer, received_.data(), fromBuffer);
    received_.erase(0, fromBuffer);
    *got = static_cast<DWORD>(fromBuffer);
    if (*got == size) return true;

    // Wait on the line for the rest, as long as the read's wait allows.
    const int64_t deadline = clock_.micros + kReadWaitMicros;
    int64_t wanted = static_cast<int64_t>(size - *got);
    // The receive buffer is empty by now, so taking bytes straight from the line keeps their
    // order.
    int64_t due = std::min({ArrivedBy(deadline) - sinceEpoch_, OnLine(), wanted});
    if (due > 0) {
        std::string part;
        TakeFromLine(due, &part, static_cast<size_t>(due));
        std::memcpy(buffer + *got, part.data(), part.size());
        *got += static_cast<DWORD>(part.size());
    }
    // A full read ends when its last byte arrives, 10417 microseconds after the epoch for ten
    // bytes at 9600 baud. A short one uses up the whole wait.
    clock_.micros = *got == size ? std::max(clock_.micros, ArrivalOf(sinceEpoch_)) : deadline;
    return true;
}

bool ScriptedPort::Write(const BYTE* buffer, DWORD size, DWORD* written) {
    *written = 0;
    if (unplugged_) return false;
    // Writing takes no virtual time.
    written_.append(reinterpret_cast<const char*>(buffer), size);
    *written = size;
    return true;
}

}  // namespace script
