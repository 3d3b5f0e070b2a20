// The window repaints when the program's screen changed, and not for a paint that drew the
// screen as it already was (a still map paints the same screen again and again).
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "tests/qt/qt_fixture.h"

namespace {

using qt_testing::PaintCounter;

void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class ScreenPresentation : public qt_testing::QtFrontEndTest {};

TEST_F(ScreenPresentation, OnlyAChangedScreenIsPaintedAgain) {
    Settle();
    PaintCounter counter;
    frontEnd->Window()->installEventFilter(&counter);
    struct Draw {
        DWORD rop;
        bool repainted;
    };
    const Draw draws[] = {
        {BLACKNESS, true},  {BLACKNESS, false}, {WHITENESS, true},
        {WHITENESS, false}, {WHITENESS, false}, {BLACKNESS, true},
    };
    int step = 0;
    for (const Draw& draw : draws) {
        SCOPED_TRACE("draw " + std::to_string(step++));
        const int before = counter.paints;
        HDC screen = GetDC(nullptr);
        BitBlt(screen, 0, 0, kWidth, kHeight, nullptr, 0, 0, draw.rop);
        ReleaseDC(nullptr, screen);
        Settle();
        EXPECT_EQ(counter.paints > before, draw.repainted);
    }
    frontEnd->Window()->removeEventFilter(&counter);
}

}  // namespace
