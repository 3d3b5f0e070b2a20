// The real program in the Qt window, the demo map loaded and the GPS giving a fix: keys pressed
// while a read waits for the receiver's bytes are handled before that read ends, in the order
// pressed, and the cursor stays green: the poll they cut short changes nothing.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "base/app_state.h"
#include "platform/serial/serial_source.h"
#include "resources/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::Steps;
using qt_testing::VisibleWindow;
using Clock = std::chrono::steady_clock;

// A receiver with a fix. Its reads give the fix soon, or, while the test holds them, wait until
// the test lets them go, for five seconds at most: a read that ends otherwise was cut.
class FixPort final : public platform::SerialSource {
  public:
    void Purge() override {}
    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        std::unique_lock lock(mutex_);
        reading_ = true;
        const bool held = hold_;
        const auto due = Clock::now() + (held ? std::chrono::seconds(5) : kSoon);
        changed_.wait_until(lock, due, [&] { return platform::ReadIsCut() || (held && release_); });
        reading_ = false;
        if (platform::ReadIsCut()) {
            ++cuts_;
            if (got) *got = 0;
            return true;
        }
        if (held && !release_) ++heldToTheEnd_;
        if (held && release_) hold_ = release_ = false;
        static constexpr char kFix[] =
            "$GPGGA,063000.000,1259.1879,N,08013.4888,E,1,08,0.9,12.0,M,-86.3,M,,*45\r\n";
        const DWORD count = std::min<DWORD>(size, sizeof kFix - 1);
        std::memcpy(buffer, kFix, count);
        if (got) *got = count;
        return true;
    }
    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        if (written) *written = size;
        return true;
    }
    void Cut() override {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

    void Hold() {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        changed_.notify_all();
    }
    // A held read waits now.
    bool HeldReadWaiting() {
        std::lock_guard lock(mutex_);
        return reading_ && hold_ && !release_;
    }
    int Cuts() {
        std::lock_guard lock(mutex_);
        return cuts_;
    }
    int HeldToTheEnd() {
        std::lock_guard lock(mutex_);
        return heldToTheEnd_;
    }

  private:
    static constexpr std::chrono::milliseconds kSoon{20};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool hold_ = false;
    bool release_ = false;
    int cuts_ = 0;
    int heldToTheEnd_ = 0;
};

// What each screen the program drew showed: the view's centre, the cursor's flag and the
// pixel at the screen's centre, where the cursor is.
struct Drawn {
    int32_t centreX;
    int32_t centreY;
    int32_t fixValid;
    uint32_t cursorPixel;
};

class DrawingFrontEnd : public qtfront::QtFrontEnd {
  public:
    using QtFrontEnd::QtFrontEnd;
    void ScreenUpdated() override {
        if (appState.mapLoaded != 0) {
            platform::ScreenImage screen = platform::Screen();
            const uint32_t pixel = (*screen.pixels)[static_cast<size_t>(
                screen.height / 2 * screen.width + screen.width / 2)];
            drawn.push_back(
                {appState.view.viewCenterX, appState.view.viewCenterY, appState.fixValid, pixel});
        }
        QtFrontEnd::ScreenUpdated();
    }
    std::vector<Drawn> drawn;
};

class TapDuringRead : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetPlatform();
        ResetAppState();
        platform::SetScreenSize(kWidth, kHeight);
        qt_testing::PlayCom1On(&port);
        platform::SetCommandLine(u"" TEST_SOURCE_DIR "/data/demo/home.bmp");
        frontEnd = std::make_unique<DrawingFrontEnd>(QSize(kWidth, kHeight));
        frontEnd->Start();
    }
    void TearDown() override {
        frontEnd.reset();
        platform::SetSerialSourceFactory(nullptr);
        platform::ResetPlatform();
    }

    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    std::unique_ptr<DrawingFrontEnd> frontEnd;
    FixPort* port = nullptr;
};

void AnswerBox() {
    VisibleWindow<QMessageBox>()->button(QMessageBox::Ok)->click();
}

TEST_F(TapDuringRead, KeysDuringAReadAreHandledBeforeItEndsInOrderAndTheCursorStaysGreen) {
    QWidget* window = frontEnd->Window();
    size_t pressedAt = 0;  // screens drawn before the keys
    Drawn before{};        // the last of them
    const auto box = [] { return VisibleWindow<QMessageBox>() != nullptr; };
    const auto keysShown = [&] {
        std::vector<std::pair<int32_t, int32_t>> centres;
        for (size_t i = pressedAt; i < frontEnd->drawn.size(); ++i) {
            const Drawn& d = frontEnd->drawn[i];
            if (centres.empty() || centres.back() != std::pair(d.centreX, d.centreY))
                centres.emplace_back(d.centreX, d.centreY);
        }
        return centres;
    };
    const std::vector<std::pair<int32_t, int32_t>> noCentres;
    std::vector<std::pair<int32_t, int32_t>> shown;
    Steps person({
        {"the warning", box, AnswerBox},
        {"the map", [] { return platform::ModalDepth() == 0 && appState.mapLoaded != 0; },
         [] {
             for (WORD command : {IDM_COM1, IDM_BAUD4800, IDM_8N1, IDM_GO})
                 PostMessageW(platform::MainWindow(), WM_COMMAND, command, 0);
         }},
        {"Starting GPS", box, AnswerBox},
        {"the fix shown",
         [&] { return !frontEnd->drawn.empty() && frontEnd->drawn.back().fixValid == 1; },
         [&] { port->Hold(); }},
        {"a held read", [&] { return port->HeldReadWaiting(); },
         [&] {
             pressedAt = frontEnd->drawn.size();
             before = frontEnd->drawn.back();
             for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left})
                 QTest::keyClick(window, key);
         }},
        {"the keys shown and a held read again",
         [&] { return keysShown().size() >= 3 && port->HeldReadWaiting(); },
         [&] {
             shown = keysShown();
             EXPECT_EQ(port->Cuts(), 1);
             EXPECT_EQ(port->HeldToTheEnd(), 0);
             port->Release();
             window->close();
         }},
    });
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    ASSERT_TRUE(person.Done()) << person.Waiting();
    EXPECT_EQ(port->HeldToTheEnd(), 0);

    // Right, Down, Left, each drawn as it was handled.
    const int32_t x = before.centreX;
    const int32_t y = before.centreY;
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {x + 30, y}, {x + 30, y + 30}, {x, y + 30}};
    EXPECT_EQ(shown, expected);

    // Green from the first fix on, while the keys cut the read and after: the same pixel, never
    // the red one of the screens before the fix.
    ASSERT_EQ(before.fixValid, 1);
    const uint32_t red = frontEnd->drawn.front().cursorPixel;
    ASSERT_EQ(frontEnd->drawn.front().fixValid, 0);
    EXPECT_NE(before.cursorPixel, red);
    size_t firstFix = 0;
    while (frontEnd->drawn[firstFix].fixValid == 0) ++firstFix;
    for (size_t i = firstFix; i < frontEnd->drawn.size(); ++i) {
        EXPECT_EQ(frontEnd->drawn[i].fixValid, 1) << "screen " << i;
        EXPECT_EQ(frontEnd->drawn[i].cursorPixel, before.cursorPixel) << "screen " << i;
    }
}

}  // namespace
