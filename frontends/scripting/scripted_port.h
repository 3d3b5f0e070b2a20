// A serial port whose bytes a script supplies, on a virtual clock: the bytes arrive at the
// line rate (baud / 10 bytes per second) from the moment they are fed, and a read takes as
// much virtual time as the line needs to deliver what it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/serial_source.h"

namespace script {

// Virtual time in microseconds, shared by every scripted port of a run.
struct VirtualClock {
    int64_t micros = 0;
    void AdvanceMilliseconds(int64_t ms) { micros += ms * 1000; }
};

// The receiver and the line of one port. It lives as long as the script maps the port, and
// the sources the program opens on it (one at a time) share it.
class ScriptedPort {
  public:
    // Bytes that arrive while the receive buffer holds this many are lost, as in a driver
    // that nobody reads.
    static constexpr size_t kReceiveBuffer = 4096;
    // A read that did not get all it asked for returns after this much virtual time.
    static constexpr int64_t kReadWaitMicros = 1'000'000;

    explicit ScriptedPort(VirtualClock& clock) : clock_(clock) {}

    // Queues bytes behind those still on the line; an idle line starts sending them now.
    void Feed(std::string_view bytes);
    // Sends `bytes` again and again, back to back, from now on, without end.
    void Repeat(std::string_view bytes);
    bool Repeating() const { return repeat_; }
    // The receiver is gone: every later operation of a source on this port fails.
    void Unplug();
    bool Unplugged() const { return unplugged_; }

    // What the program wrote to the port, and the line settings it set last.
    const std::string& Written() const { return written_; }
    const platform::LineSettings& Line() const { return line_; }

    bool GetLine(platform::LineSettings& line) const;
    bool SetLine(const platform::LineSettings& line);
    void Purge();
    bool Read(BYTE* buffer, DWORD size, DWORD* got);
    bool Write(const BYTE* buffer, DWORD size, DWORD* written);

  private:
    // Bytes that have left the line since the rate's epoch, by time t.
    int64_t ArrivedBy(int64_t t) const;
    // The time the n-th byte since the epoch arrives.
    int64_t ArrivalOf(int64_t n) const;
    int64_t OnLine() const;  // bytes not yet arrived (INT64_MAX while repeating)
    // Takes up to `count` bytes off the line, in order; `keep` receives the first of them.
    void TakeFromLine(int64_t count, std::string* keep, size_t keepLimit);
    // Moves what has arrived by now into the receive buffer.
    void Arrive();

    VirtualClock& clock_;
    platform::LineSettings line_;
    std::string data_;  // the bytes on the line, those from `next_` on not yet arrived
    size_t next_ = 0;
    bool repeat_ = false;  // data_ comes round again
    int64_t epoch_ = 0;    // when the line started sending at the current rate
    int64_t sinceEpoch_ = 0;
    std::string received_;  // arrived, not read, not purged
    std::string written_;
    bool unplugged_ = false;
};

// What the platform holds for an open port: the program's view of a scripted port.
class ScriptedSource : public platform::SerialSource {
  public:
    explicit ScriptedSource(std::shared_ptr<ScriptedPort> port) : port_(std::move(port)) {}

    bool GetLine(platform::LineSettings& line) override { return port_->GetLine(line); }
    bool SetLine(const platform::LineSettings& line) override { return port_->SetLine(line); }
    void Purge() override { port_->Purge(); }
    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        return port_->Read(buffer, size, got);
    }
    bool Write(const BYTE* buffer, DWORD size, DWORD* written) override {
        return port_->Write(buffer, size, written);
    }

  private:
    std::shared_ptr<ScriptedPort> port_;
};

}  // namespace script
