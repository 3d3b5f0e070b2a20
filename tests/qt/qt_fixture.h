// What the Qt front end's tests share: a fresh platform with the front end installed, a
// window of our own that records its commands and paints without ever being validated, and
// steps that the test takes from inside the program's loop as a person would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/drawing/drawing.h"
#include "platform/frontend.h"
#include "platform/serial/serial_source.h"
#include "platform/shell/shell.h"
#include "platform/windows/windowing.h"
#include "resources/command_ids.h"

namespace qt_testing {

// Counts the screen updates the front end is told of.
class CountingFrontEnd : public qtfront::QtFrontEnd {
  public:
    using QtFrontEnd::QtFrontEnd;
    void ScreenUpdated() override {
        ++screenUpdates;
        QtFrontEnd::ScreenUpdated();
    }
    int screenUpdates = 0;
};

// Things a person does, each once its condition holds, in order. They run from a timer, so
// from inside whatever loop the program is in (its modal loops included).
class Steps {
  public:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit Steps(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }

    bool Done() const { return next_ >= steps_.size(); }
    // The step that never became ready, for a failure message.
    std::string Waiting() const { return Done() ? "" : steps_[next_].what; }

  private:
    void Tick() {
        if (Done()) return;
        if (++ticks_ > kTickLimit) {
            // The program never got where the test waits: end every modal and the loop.
            ADD_FAILURE() << "never ready: " << steps_[next_].what;
            next_ = steps_.size();
            while (platform::ModalDepth() > 0) platform::CloseModal(IDCANCEL);
            PostQuitMessage(1);
            return;
        }
        if (!steps_[next_].ready()) return;
        auto act = steps_[next_++].act;
        act();
    }

    static constexpr int kTickLimit = 2000;  // ten seconds of ticks
    std::vector<Step> steps_;
    size_t next_ = 0;
    int ticks_ = 0;
    QTimer timer_;
};

// The first visible top-level widget of type T satisfying `match`, or null.
template <typename T>
T* VisibleWindow(const std::function<bool(T*)>& match = nullptr) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* typed = qobject_cast<T*>(widget);
        if (typed != nullptr && typed->isVisible() && (!match || match(typed))) return typed;
    }
    return nullptr;
}

// A main window of the test's own: it records every WM_COMMAND, and paints by GetDC so that
// it stays invalid and the cycle keeps painting, as a loaded map does.
struct RecordingWindow {
    static inline std::vector<WORD> commands;
    static inline int paints = 0;
    static inline std::function<void(WORD)> onCommand;

    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_PAINT: {
                ++paints;
                HDC screen = GetDC(window);
                BitBlt(screen, 0, 0, 240, 320, nullptr, 0, 0, paints % 2 ? BLACKNESS : WHITENESS);
                ReleaseDC(window, screen);
                return 0;
            }
            case WM_COMMAND:
                commands.push_back(LOWORD(wParam));
                if (onCommand) onCommand(LOWORD(wParam));
                return 0;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    static HWND Create() {
        commands.clear();
        paints = 0;
        onCommand = nullptr;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = u"recorder";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, u"recorder", u"recorder", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                               nullptr, nullptr, nullptr);
    }
};

// Counts the paints a widget is given.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The edition's menu bar over `window`, as the program creates it; null when that fails.
inline HWND CreateMenuBar(HWND window) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = window;
    info.nToolBarId = IDR_MENU;
    info.hInstRes = &editionResources;
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

// Dispatches messages until the quit.
inline int RunLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// COM1 opens onto a new `Port` of the test's own each time; `*port` is the last one made.
template <typename Port>
void PlayCom1On(Port** port) {
    platform::SetSerialSourceFactory(
        [port](int number, std::unique_ptr<platform::SerialSource>& source) {
            if (number != 1) return false;
            auto made = std::make_unique<Port>();
            *port = made.get();
            source = std::move(made);
            return true;
        });
}

class QtFrontEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetPlatform();
        ResetAppState();
        platform::SetScreenSize(kWidth, kHeight);
        frontEnd = std::make_unique<CountingFrontEnd>(QSize(kWidth, kHeight));
        frontEnd->Start();
    }
    void TearDown() override {
        frontEnd.reset();
        platform::ResetPlatform();
    }

    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    std::unique_ptr<CountingFrontEnd> frontEnd;
};

}  // namespace qt_testing
