// The mouse wheel and a pinch in the window post the level commands: a notch or a doubling of
// the pinch's scale a level, and nothing where the edition gives no commands.
#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

#include "resources/vela5/command_ids.h"
#include "tests/qt/qt_fixture.h"

namespace {

class ZoomInput : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        ASSERT_NE(qt_testing::RecordingWindow::Create(), nullptr);
    }
    void Wheel(int delta) {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frontEnd->Window(), &event);
    }
    void Gesture(Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2,
                                  QPointF(100, 100), QPointF(100, 100), QPointF(100, 100), value,
                                  QPointF());
        QApplication::sendEvent(frontEnd->Window(), &event);
    }
    void Pinch(std::initializer_list<double> changes) {
        Gesture(Qt::BeginNativeGesture, 0);
        for (double change : changes) Gesture(Qt::ZoomNativeGesture, change);
        Gesture(Qt::EndNativeGesture, 0);
    }
    // The commands the input queued, in order.
    static std::vector<WPARAM> Commands() {
        PostQuitMessage(0);
        std::vector<WPARAM> commands;
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0)) {
            if (message.message == WM_COMMAND) commands.push_back(message.wParam);
        }
        return commands;
    }
};

constexpr WPARAM kIn = IDM_LEVEL_IN;
constexpr WPARAM kOut = IDM_LEVEL_OUT;

TEST_F(ZoomInput, AWheelNotchIsALevelAndSmallStepsAddUpUntilTheWheelTurnsBack) {
    frontEnd->SetZoomCommands(IDM_LEVEL_IN, IDM_LEVEL_OUT);
    for (int delta : {120, 60, 60, -120, 60, -60, -60, 240, 0, -119}) Wheel(delta);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{kIn, kIn, kOut, kOut, kIn, kIn}));
}

TEST_F(ZoomInput, APinchGoesALevelEachTimeItsScaleDoublesOrHalves) {
    frontEnd->SetZoomCommands(IDM_LEVEL_IN, IDM_LEVEL_OUT);
    Pinch({0.5, 0.5});         // 2.25: in
    Pinch({-0.3, -0.3, 3.1});  // 0.49: out, then x4.1: in twice
    Pinch({0.9});              // 1.9 and let go: nothing, and the next starts afresh
    Pinch({0.1});
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{kIn, kOut, kIn, kIn}));
}

TEST_F(ZoomInput, WithoutCommandsTheWheelAndAPinchPostNothing) {
    Wheel(240);
    Pinch({1.5});
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
