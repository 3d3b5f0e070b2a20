// Top-level windows shared between processes: another process (a forked child with a platform
// of its own) finds a window by class and title and asks it to come to the front.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

class SharingFrontEnd : public testing_support::FakeFrontEnd {
  public:
    void WatchRequests(int fd, bool watch) override {
        if (watch) watched.push_back(fd);
        if (!watch) unwatched.push_back(fd);
    }
    void RaiseWindow(HWND window) override { raised.push_back(window); }

    std::vector<int> watched;
    std::vector<int> unwatched;
    std::vector<HWND> raised;
};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

class SharedWindows : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        MakeFolder("shared-windows");
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        if (saved != nullptr) savedRuntime = saved;
        if (const char* temporary = std::getenv("TMPDIR")) savedTemporary = temporary;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        Fresh();
    }
    // A fresh platform and front end, with the window class registered.
    void Fresh() {
        testing_support::ResetAll(frontEnd);
        frontEnd.watched.clear();
        frontEnd.unwatched.clear();
        frontEnd.raised.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PlainProc;
        windowClass.lpszClassName = u"TEST";
        RegisterClassW(&windowClass);
    }
    void TearDown() override {
        platform::ResetPlatform();
        if (savedRuntime.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        }
        if (!savedTemporary.empty()) setenv("TMPDIR", savedTemporary.c_str(), 1);
        RemoveFolder();
    }

    static HWND Create() {
        return CreateWindowExW(0, u"TEST", u"test", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // A second start in another process: 0 when it found the window and sent it the raise, 1
    // when it found none, 2 when the raise could not be sent.
    static int StartElsewhere(bool shares, const char16_t* title) {
        pid_t child = fork();
        if (child == 0) {
            platform::ResetPlatform();
            platform::ShareWindowsAcrossProcesses(shares);
            HWND found = FindWindowW(u"TEST", title);
            if (found == nullptr) _exit(1);
            auto owned = reinterpret_cast<uintptr_t>(found) | 1;
            _exit(SetForegroundWindow(reinterpret_cast<HWND>(owned)) ? 0 : 2);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    SharingFrontEnd frontEnd;
    std::string savedRuntime;
    std::string savedTemporary;
};

TEST_F(SharedWindows, AnotherProcessFindsAndRaisesOnlyASharedWindowOfItsName) {
    // Where the sockets go: the runtime folder, or without one a private folder in TMPDIR,
    // which is refused when others can enter it.
    enum Folder { kRuntime, kPrivateTemporary, kOpenTemporary };
    struct Case {
        const char* what;
        Folder socketFolder;
        bool windowShared;
        bool otherShares;
        const char16_t* title;
        int exitCode;
    };
    const Case cases[] = {
        {"both share", kRuntime, true, true, u"test", 0},
        {"another title", kRuntime, true, true, u"other", 1},
        {"the window not shared", kRuntime, false, true, u"test", 1},
        {"the other not looking", kRuntime, true, false, u"test", 1},
        {"no runtime folder", kPrivateTemporary, true, true, u"test", 0},
        {"a temporary folder others can enter", kOpenTemporary, true, true, u"test", 1},
    };
    const std::string temporary = folder + "/tmp";
    const std::string own = temporary + "/movingmap-" + std::to_string(getuid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.socketFolder != kRuntime) {
            unsetenv("XDG_RUNTIME_DIR");
            ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
            setenv("TMPDIR", temporary.c_str(), 1);
            if (c.socketFolder == kOpenTemporary) {
                ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
            }
        }
        platform::ShareWindowsAcrossProcesses(c.windowShared);
        HWND window = Create();
        ASSERT_NE(window, nullptr);
        bool published = c.socketFolder != kOpenTemporary && c.windowShared;
        EXPECT_EQ(frontEnd.watched.size(), published ? 1u : 0u);

        EXPECT_EQ(StartElsewhere(c.otherShares, c.title), c.exitCode);
        platform::ServeWindowRequests();
        EXPECT_EQ(frontEnd.raised,
                  c.exitCode == 0 ? std::vector<HWND>{window} : std::vector<HWND>{});
        DestroyWindow(window);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        unsetenv("TMPDIR");
        std::filesystem::remove_all(temporary);
    }
}

// A runtime folder that is not the user's own with no rights for others is not trusted: a
// socket planted there by someone else neither is found nor keeps the window from its own,
// which goes to the private folder in TMPDIR.
TEST_F(SharedWindows, ARuntimeFolderOthersMayEnterIsNotTrusted) {
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* what;
        mode_t mode;
        bool othersOwnIt;  // needs root, which CI has
        bool link;         // a link to a private folder of the user's
    };
    const Case cases[] = {
        {"open to everyone", 0777, false, false},
        {"open to the group", 0750, false, false},
        {"another user's", 0700, true, false},
        {"a link", 0700, false, true},
    };
    const std::string temporary = folder + "/tmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersOwnIt && geteuid() != 0) {
            std::cerr << "not run without root, which alone can give a folder away: " << c.what
                      << "\n";
            continue;
        }
        Fresh();
        const std::string runtime = folder + "/runtime";
        const std::string real = c.link ? folder + "/real" : runtime;
        ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
        if (c.link) {
            ASSERT_EQ(symlink(real.c_str(), runtime.c_str()), 0);
        }
        // The planted socket, live: a window by that name would be found and raised.
        int planted = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (real + "/movingmap-TEST-test").c_str());
        ASSERT_EQ(bind(planted, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        if (c.othersOwnIt) {
            ASSERT_EQ(chown(real.c_str(), kNobody, kNobody), 0);
        }
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
        setenv("TMPDIR", temporary.c_str(), 1);

        platform::ShareWindowsAcrossProcesses(true);
        EXPECT_EQ(FindWindowW(u"TEST", u"test"), nullptr) << "the planted socket was found";
        HWND window = Create();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(frontEnd.watched.size(), 1u) << "the window was not published";
        EXPECT_EQ(StartElsewhere(true, u"test"), 0);
        platform::ServeWindowRequests();
        EXPECT_EQ(frontEnd.raised, std::vector<HWND>{window});
        char request[16];
        EXPECT_LT(recv(planted, request, sizeof request, MSG_DONTWAIT), 0)
            << "it reached the planted socket";

        DestroyWindow(window);
        close(planted);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        unsetenv("TMPDIR");
        std::filesystem::remove_all(temporary);
        std::filesystem::remove_all(runtime);
        std::filesystem::remove_all(real);
    }
}

TEST_F(SharedWindows, AFileLeftByACrashDoesNotBlockAStartAndAnEndedWindowIsGone) {
    // What a crashed instance leaves: the socket's file, with nobody receiving on it.
    std::string path = folder + "/movingmap-TEST-test";
    int crashed = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(crashed, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(crashed);
    ASSERT_EQ(Entries().count("movingmap-TEST-test"), 1u);

    platform::ShareWindowsAcrossProcesses(true);
    EXPECT_EQ(FindWindowW(u"TEST", u"test"), nullptr);
    HWND window = Create();
    ASSERT_EQ(frontEnd.watched.size(), 1u);
    EXPECT_EQ(StartElsewhere(true, u"test"), 0);
    platform::ServeWindowRequests();
    EXPECT_EQ(frontEnd.raised, std::vector<HWND>{window});

    DestroyWindow(window);
    EXPECT_EQ(frontEnd.unwatched, frontEnd.watched);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(StartElsewhere(true, u"test"), 1);
}

}  // namespace
