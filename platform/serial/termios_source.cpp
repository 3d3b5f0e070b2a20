// Serial devices through termios: exclusive, raw, with the line the program asks for.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/fd_io.h"
#include "platform/serial/sources.h"
#include "platform/serial/termios_line.h"

namespace platform {
namespace {

class TermiosSource final : public SerialSource {
  public:
    explicit TermiosSource(int fd) : fd_(fd) {}
    ~TermiosSource() override {
        ioctl(fd_, TIOCNXCL);
        close(fd_);
    }

    // Raw bytes, no flow control, no modem control lines needed, a read that never waits in
    // the driver (VMIN 1 with O_NONBLOCK: no data is EAGAIN, end of file is a hang-up).
    bool MakeRaw() {
        termios t;
        if (tcgetattr(fd_, &t) != 0) return false;
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        return tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    bool GetLine(LineSettings& line) override {
        termios t;
        if (tcgetattr(fd_, &t) != 0) return false;
        line = LineFromTermios(t);
        return true;
    }

    // A pseudo-terminal keeps the speed and stop bits but always runs 8 data bits without
    // parity; bytes cross it whole either way, so its settings are not checked back.
    bool SetLine(const LineSettings& line) override {
        termios t;
        return tcgetattr(fd_, &t) == 0 && LineToTermios(line, t) &&
               tcsetattr(fd_, TCSANOW, &t) == 0;
    }

    void Purge() override {
        tcflush(fd_, TCIFLUSH);
        DropRestOfBurst(fd_, rhythm_, [](BYTE*, size_t) {});
    }

    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        return ReadBounded(fd_, buffer, size, got, rhythm_);
    }

    bool Write(const BYTE* buffer, DWORD size, DWORD* written) override {
        return WriteAll(fd_, buffer, size, written, std::chrono::steady_clock::now() + kReadBound,
                        false);
    }

  private:
    int fd_;
    LineRhythm rhythm_;
};

}  // namespace

std::unique_ptr<SerialSource> OpenTermiosSource(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The flock makes a second open fail for every user and process (TIOCEXCL does not stop
    // root); TIOCEXCL keeps out programs that do not take the lock.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    auto source = std::make_unique<TermiosSource>(fd);
    if (ioctl(fd, TIOCEXCL) != 0 || !source->MakeRaw()) return nullptr;
    return source;
}

}  // namespace platform
