// Fingers on a touch screen: one finger on the map is the stylus, as the mouse is; two pinch
// the level, one level each time their distance doubles or halves; a finger on a bar presses
// the bar's button.
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>

#include "resources/vela5/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::RecordingWindow;

// One message in the form the tests compare, with lParam already split into x and y. The defaulted
// equality lets one expectation check a whole vector, order and count included.
struct Queued {
    UINT message;
    WPARAM wParam;
    int x;
    int y;
    bool operator==(const Queued&) const = default;
};

// GoogleTest finds this through the namespace of its argument, so a mismatch prints the four
// numbers and not raw bytes.
std::ostream& operator<<(std::ostream& out, const Queued& m) {
    return out << "{" << m.message << ", " << m.wParam << ", " << m.x << ", " << m.y << "}";
}

class TouchInput : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        window = RecordingWindow::Create();
        ASSERT_NE(window, nullptr);
        screen.reset(QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen));
    }
    // The sequence sends its points when it is destroyed, at the end of the full statement. Points
    // chained in one statement therefore arrive as one touch event, and separate statements make
    // separate events.
    QTest::QTouchEventWidgetSequence Touch() {
        return QTest::touchEvent(frontEnd->Window(), screen.get());
    }
    // Two fingers on a line through (120, 160), `from` pixels apart, then at each distance of
    // `to` in turn, then lifted.
    void Pinch(int from, std::initializer_list<int> to) {
        const QPoint middle(120, 160);
        // The halves are whole pixels, so an odd distance comes out one pixel shorter: 81 gives 40
        // to each side, x 80 and x 160.
        Touch().press(0, middle - QPoint(from / 2, 0)).press(1, middle + QPoint(from / 2, 0));
        for (int distance : to) {
            Touch()
                .move(0, middle - QPoint(distance / 2, 0))
                .move(1, middle + QPoint(distance / 2, 0));
        }
        // Both fingers lift where the last distance left them, so the release adds no movement.
        // `to` must hold at least one distance.
        Touch()
            .release(0, middle - QPoint(to.end()[-1] / 2, 0))
            .release(1, middle + QPoint(to.end()[-1] / 2, 0));
    }
    // The stylus messages and commands the input queued, in order.
    static std::vector<Queued> Messages() {
        // The quit makes GetMessageW return 0 and so ends the loop after the queued input; without
        // it the loop would wait for more.
        PostQuitMessage(0);
        std::vector<Queued> queued;
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0)) {
            if (message.message == WM_PAINT) continue;
            // Stylus messages carry x in the low word and y in the high one; an lParam of 0 comes
            // out as 0, 0.
            const auto point = static_cast<uintptr_t>(message.lParam);
            queued.push_back({message.message, message.wParam, LOWORD(point), HIWORD(point)});
        }
        return queued;
    }

    HWND window = nullptr;
    std::unique_ptr<QPointingDevice> screen;
};

constexpr Queued Command(WPARAM id) {
    return {WM_COMMAND, id, 0, 0};
}

TEST_F(TouchInput, OneFingerIsTheStylus) {
    Touch().press(0, QPoint(10, 20));
    Touch().move(0, QPoint(30, 40));
    Touch().move(0, QPoint(31, 41));
    Touch().release(0, QPoint(31, 41));
    Touch().press(0, QPoint(100, 120));
    Touch().release(0, QPoint(100, 120));
    // The 1 is the left-button flag, set while the finger is down and gone once it lifts.
    EXPECT_EQ(Messages(), (std::vector<Queued>{{WM_LBUTTONDOWN, 1, 10, 20},
                                               {WM_MOUSEMOVE, 1, 30, 40},
                                               {WM_MOUSEMOVE, 1, 31, 41},
                                               {WM_LBUTTONUP, 0, 31, 41},
                                               {WM_LBUTTONDOWN, 1, 100, 120},
                                               {WM_LBUTTONUP, 0, 100, 120}}));
}

TEST_F(TouchInput, TwoFingersGoALevelEachTimeTheirDistanceDoublesOrHalves) {
    frontEnd->SetZoomCommands(IDM_LEVEL_IN, IDM_LEVEL_OUT);
    // At 60 the distance is 1.5 times the start, which posts nothing yet.
    Pinch(40, {60, 81});        // x2.02: in
    Pinch(100, {80, 49, 210});  // x0.49: out, then x4.3: in twice
    // If this scale were carried over, 1.9 x 1.1 = 2.09 would add a fifth command in the next
    // pinch.
    Pinch(100, {190});          // x1.9 and let go: nothing, and the next starts afresh
    Pinch(100, {110});
    EXPECT_EQ(Messages(), (std::vector<Queued>{Command(IDM_LEVEL_IN), Command(IDM_LEVEL_OUT),
                                               Command(IDM_LEVEL_IN), Command(IDM_LEVEL_IN)}));
}

TEST_F(TouchInput, AFingerThatIsJoinedByASecondLiftsTheStylusAndPinches) {
    frontEnd->SetZoomCommands(IDM_LEVEL_IN, IDM_LEVEL_OUT);
    Touch().press(0, QPoint(100, 160));
    Touch().move(0, QPoint(104, 160));
    // Finger 0 is repeated in place so that one event holds both fingers, 20 apart. The stylus
    // goes up at (104, 160), its last position.
    Touch().move(0, QPoint(104, 160)).press(1, QPoint(124, 160));
    Touch().move(0, QPoint(84, 160)).move(1, QPoint(124, 160));  // 20 to 40 apart: in
    Touch().move(0, QPoint(84, 160)).release(1, QPoint(124, 160));
    // The finger left alone pans no more.
    Touch().move(0, QPoint(60, 160));
    Touch().release(0, QPoint(60, 160));
    // The button goes up once, when the second finger lands; the last release adds no second one.
    EXPECT_EQ(Messages(), (std::vector<Queued>{{WM_LBUTTONDOWN, 1, 100, 160},
                                               {WM_MOUSEMOVE, 1, 104, 160},
                                               {WM_LBUTTONUP, 0, 104, 160},
                                               Command(IDM_LEVEL_IN)}));
}

TEST_F(TouchInput, WithoutCommandsAPinchPostsNoCommandAndOneFingerIsStillTheStylus) {
    Pinch(50, {100, 200, 25});
    // Stylus messages would pass here. Reading them also empties the queue, so the exact
    // comparison below sees the single finger alone.
    for (const Queued& queued : Messages()) EXPECT_NE(queued.message, WM_COMMAND) << queued;
    Touch().press(0, QPoint(10, 20));
    Touch().move(0, QPoint(30, 40));
    Touch().release(0, QPoint(30, 40));
    EXPECT_EQ(Messages(), (std::vector<Queued>{{WM_LBUTTONDOWN, 1, 10, 20},
                                               {WM_MOUSEMOVE, 1, 30, 40},
                                               {WM_LBUTTONUP, 0, 30, 40}}));
}

TEST_F(TouchInput, AFingerOnTheMenuBarPressesItsButton) {
    ASSERT_NE(qt_testing::CreateMenuBar(window), nullptr);
    QPushButton* go = nullptr;
    for (QPushButton* button : frontEnd->MenuBar()->findChildren<QPushButton*>()) {
        if (button->text() == "Go") go = button;
    }
    ASSERT_NE(go, nullptr);
    // Touch points are relative to the window, while the button's rectangle is relative to the
    // button.
    const QPoint at = go->mapTo(frontEnd->Window(), go->rect().center());
    Touch().press(0, at);
    Touch().release(0, at);
    // Posted before the loop starts, so that the loop has an end; the command is then read from
    // what the window recorded.
    PostQuitMessage(0);
    qt_testing::RunLoop();
    EXPECT_EQ(RecordingWindow::commands, (std::vector<WORD>{IDM_GO}));
}

}  // namespace
