// NMEA over a TCP connection: a raw NMEA server, or gpsd in its raw NMEA mode.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/serial/fd_io.h"
#include "platform/serial/sources.h"
#include "platform/serial/tcp_connect.h"

namespace platform {
namespace {

constexpr char kGpsdWatch[] = "?WATCH={\"enable\":true,\"nmea\":true,\"raw\":1}\n";

class SocketSource final : public SerialSource {
  public:
    SocketSource(int fd, bool gpsd) : fd_(fd), gpsd_(gpsd) {}
    ~SocketSource() override { close(fd_); }

    // Drains what the socket holds now, no more: a fast sender cannot keep the drain going.
    void Purge() override {
        int queued = 0;
        if (ioctl(fd_, FIONREAD, &queued) != 0) return;
        BYTE scratch[512];
        while (queued > 0) {
            long n = ReadSome(fd_, scratch, std::min<size_t>(sizeof scratch, queued), Deadline{});
            if (n <= 0) break;
            Filter(scratch, static_cast<size_t>(n));  // keeps the line state right
            queued -= static_cast<int>(n);
        }
        DropRestOfBurst(fd_, rhythm_, [this](BYTE* bytes, size_t count) { Filter(bytes, count); });
    }

    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        return ReadBounded(fd_, buffer, size, got, rhythm_,
                           [this](BYTE* bytes, size_t count) { return Filter(bytes, count); });
    }

    // gpsd takes commands on its socket, not receiver input: bytes for the receiver are
    // dropped there rather than sent as commands.
    bool Write(const BYTE* buffer, DWORD size, DWORD* written) override {
        if (gpsd_) {
            if (written) *written = size;
            return true;
        }
        return WriteAll(fd_, buffer, size, written, std::chrono::steady_clock::now() + kReadBound,
                        true);
    }

  private:
    // gpsd reports in JSON lines between the NMEA ones: drops every line that starts with '{',
    // in place, and returns the count kept. The state carries across reads and purges.
    size_t Filter(BYTE* bytes, size_t count) {
        if (!gpsd_) return count;
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            if (lineStart_) inJson_ = bytes[i] == '{';
            const bool keep = !inJson_;
            lineStart_ = bytes[i] == '\n';
            if (keep) bytes[kept++] = bytes[i];
        }
        return kept;
    }

    int fd_;
    bool gpsd_;
    bool lineStart_ = true;
    bool inJson_ = false;
    LineRhythm rhythm_;
};

}  // namespace

std::unique_ptr<SerialSource> OpenTcpSource(const std::string& address,
                                            std::chrono::milliseconds bound, HostLookup& lookup) {
    int fd = ConnectTcp(address, nullptr, bound, lookup);
    if (fd < 0) return nullptr;
    return std::make_unique<SocketSource>(fd, false);
}

std::unique_ptr<SerialSource> OpenGpsdSource(const std::string& address,
                                             std::chrono::milliseconds bound, HostLookup& lookup) {
    int fd = ConnectTcp(address, "2947", bound, lookup);
    if (fd < 0) return nullptr;
    auto source = std::make_unique<SocketSource>(fd, true);
    DWORD sent = 0;
    if (!WriteAll(fd, reinterpret_cast<const BYTE*>(kGpsdWatch), sizeof kGpsdWatch - 1, &sent,
                  std::chrono::steady_clock::now() + kReadBound, true))
        return nullptr;
    return source;
}

}  // namespace platform
