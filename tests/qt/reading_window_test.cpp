// The window while the poll waits for its block: a port whose reads take a second each and
// that does not heed a cut (tap_during_read_test has one that does), a menu opened, a repaint
// asked for, and clicks and keys given during one read; the menu shows and the repaint is
// served during that read, and the program gets the input after it, in the order given.
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/app_state.h"
#include "gps/nmea_reader.h"
#include "platform/serial/serial_source.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::Steps;
using Clock = std::chrono::steady_clock;

// A silent receiver: each read returns nothing after a second, or, while the test holds it,
// once the test lets it go.
class SlowPort final : public platform::SerialSource {
  public:
    void Purge() override {}
    bool Read(BYTE*, DWORD, DWORD* got) override {
        std::unique_lock lock(mutex_);
        reading_ = true;
        const auto due = Clock::now() + std::chrono::seconds(1);
        changed_.wait_until(lock, due, [this] { return release_; });
        // A held read waits on, but never longer than the test's own bound.
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_ || release_; });
        release_ = false;
        held_ = false;
        reading_ = false;
        ++reads_;
        if (got) *got = 0;
        return true;
    }
    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        if (written) *written = size;
        return true;
    }

    // Holds the read that is waiting now, until Release.
    bool HoldCurrentRead() {
        std::lock_guard lock(mutex_);
        if (!reading_) return false;
        held_ = true;
        return true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
    }
    bool Reading() {
        std::lock_guard lock(mutex_);
        return reading_;
    }
    int Reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool held_ = false;
    bool release_ = false;
    int reads_ = 0;
};

// One message the window handled, with the count of reads finished by then.
struct Handled {
    UINT message;
    WPARAM wParam;
    int readsBefore;
    bool operator==(const Handled&) const = default;
};

struct PollingWindow {
    static inline SlowPort* port = nullptr;
    static inline std::vector<Handled> handled;

    // Paints without validating, so the cycle goes on as with a map, each paint closing with
    // the program's poll; input is recorded.
    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_PAINT: {
                HDC screen = GetDC(window);
                BitBlt(screen, 0, 0, 240, 320, nullptr, 0, 0, WHITENESS);
                ReleaseDC(window, screen);
                PollGps();
                return 0;
            }
            case WM_COMMAND:
            case WM_KEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                handled.push_back(
                    {message, message == WM_COMMAND ? LOWORD(wParam) : wParam, port->Reads()});
                return 0;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    }
};

class ReadingWindow : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        qt_testing::PlayCom1On(&port);
        appState.portHandle = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(appState.portHandle, INVALID_HANDLE_VALUE);
        PollingWindow::port = port;
        PollingWindow::handled.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PollingWindow::Proc;
        windowClass.lpszClassName = u"polling";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, u"polling", u"polling", WS_VISIBLE, 0, 0, kWidth, kHeight,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(qt_testing::CreateMenuBar(window), nullptr);
    }
    void TearDown() override {
        platform::SetSerialSourceFactory(nullptr);
        QtFrontEndTest::TearDown();
    }

    QPushButton* Button(const QString& caption) const {
        for (auto* button : frontEnd->MenuBar()->findChildren<QPushButton*>()) {
            if (button->text() == caption) return button;
        }
        return nullptr;
    }

    SlowPort* port = nullptr;
    HWND window = nullptr;
};

TEST_F(ReadingWindow, MenusAndRepaintsAnswerDuringAReadAndInputFollowsItInOrder) {
    QWidget* screen = frontEnd->Window();
    qt_testing::PaintCounter counter;
    screen->installEventFilter(&counter);
    QMenu* setMenu = nullptr;
    int heldRead = -1;  // reads finished before the held one
    int paintsBefore = 0;
    Steps person({
        {"a read waiting", [&] { return port->HoldCurrentRead(); },
         [&] {
             heldRead = port->Reads();
             QPushButton* set = Button("Set");
             ASSERT_NE(set, nullptr);
             setMenu = set->findChild<QMenu*>();
             ASSERT_NE(setMenu, nullptr);
             set->click();
         }},
        {"the menu shown", [&] { return setMenu->isVisible(); },
         [&] {
             EXPECT_TRUE(port->Reading());
             EXPECT_EQ(port->Reads(), heldRead);
             QAction* baud = nullptr;
             for (QAction* action : setMenu->actions()) {
                 if (action->text() == "Baud") baud = action;
             }
             ASSERT_NE(baud, nullptr);
             for (QAction* action : baud->menu()->actions()) {
                 if (action->text() == "4800") action->trigger();
             }
             setMenu->hide();
             QTest::keyClick(screen, Qt::Key_Left);
             QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(120, 160));
             QTest::keyClick(screen, Qt::Key_Right);
             paintsBefore = counter.paints;
             screen->update();
         }},
        {"the repaint served", [&] { return counter.paints > paintsBefore; },
         [&] {
             EXPECT_TRUE(port->Reading());
             EXPECT_EQ(port->Reads(), heldRead);
             EXPECT_TRUE(PollingWindow::handled.empty());  // held back for the program
             port->Release();
         }},
        {"the input handled", [&] { return PollingWindow::handled.size() >= 5; },
         [] { PostQuitMessage(0); }},
    });
    qt_testing::RunLoop();
    EXPECT_TRUE(person.Done()) << person.Waiting();
    const int after = heldRead + 1;
    const std::vector<Handled> expected = {
        {WM_COMMAND, IDM_BAUD4800, after}, {WM_KEYDOWN, VK_LEFT, after},
        {WM_LBUTTONDOWN, 1, after},        {WM_LBUTTONUP, 0, after},
        {WM_KEYDOWN, VK_RIGHT, after},
    };
    EXPECT_EQ(PollingWindow::handled, expected);
    screen->removeEventFilter(&counter);
}

}  // namespace
