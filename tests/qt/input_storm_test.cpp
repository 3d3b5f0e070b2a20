// A storm of input while the port is read: keys, stylus strokes, pointer moves, and the Set
// menu opened, gone through by keys (a sub-menu opened among them) and closed with Escape, all
// given through the window system's own queue as a display server gives them, while reads end
// at points of the storm chosen by a seed or at their bound. Every key and stroke given to the
// screen reaches the program, in order, and Ctrl+Q at the end quits. The verdict is the same
// however fast the machine runs the storm and the reads.
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <random>
#include <variant>

#include "base/app_state.h"
#include "gps/nmea_reader.h"
#include "platform/resources/resources.h"
#include "platform/serial/serial_source.h"
#include "tests/qt/qt_fixture.h"

namespace {

// A receiver whose reads last until the storm ends them, or a second at most.
class HeldPort final : public platform::SerialSource {
  public:
    void Purge() override {}
    bool Read(BYTE*, DWORD, DWORD* got) override {
        std::unique_lock lock(mutex_);
        reading_ = true;
        changed_.wait_for(lock, std::chrono::seconds(1), [this] { return release_; });
        release_ = false;
        reading_ = false;
        if (got) *got = 0;
        return true;
    }
    bool Write(const BYTE*, DWORD size, DWORD* written) override {
        if (written) *written = size;
        return true;
    }
    // Ends the read in progress, if any.
    void EndRead() {
        std::lock_guard lock(mutex_);
        if (reading_) release_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool release_ = false;
};

// One message the program got from the person.
struct Input {
    UINT message;
    WPARAM wParam;
    bool operator==(const Input&) const = default;
};

void PrintTo(const Input& input, std::ostream* out) {
    *out << "{" << input.message << ", " << input.wParam << "}";
}

// The program's window: records keys and strokes, and ends every message with a poll of the
// port, as the program's window procedure does.
struct StormWindow {
    static inline std::vector<Input> inputs;

    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_PAINT: {
                HDC screen = GetDC(window);
                BitBlt(screen, 0, 0, 240, 320, nullptr, 0, 0, WHITENESS);
                ReleaseDC(window, screen);
                break;
            }
            case WM_COMMAND:
                if (LOWORD(wParam) == IDM_CLOSE) PostQuitMessage(0);
                break;
            case WM_KEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
                inputs.push_back({message, wParam});
                break;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
        PollGps();
        return 0;
    }
};

// What the person does next.
struct Tap {  // a key pressed and let go
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
struct Stroke {  // the stylus put on the screen, moved and lifted
    QPoint from;
    QPoint to;
};
struct Hover {  // the pointer moved without a button
    QPoint to;
};
struct SetMenu {  // the Set button clicked, keys in its menu, and Escape to close it
    int downs;    // items gone down
    bool right;   // the sub-menu there opened
};
struct EndRead {};  // the read in progress ends
using Move = std::variant<Tap, Stroke, Hover, SetMenu, EndRead>;

// The storm of `seed`: `count` moves, then Ctrl+Q. `expected` gets what the program must see.
std::vector<Move> Storm(unsigned seed, int count, std::vector<Input>& expected) {
    static const std::pair<Qt::Key, WPARAM> kKeys[] = {
        {Qt::Key_Left, VK_LEFT}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Up, VK_UP},
        {Qt::Key_Down, VK_DOWN}, {Qt::Key_A, 'A'},          {Qt::Key_7, '7'},
    };
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // On the map, above the menu bar.
    auto onScreen = [&] { return QPoint(5 + below(230), 5 + below(250)); };
    std::vector<Move> moves;
    for (int i = 0; i < count; ++i) {
        const int kind = below(10);
        if (kind < 4) {
            auto [key, virtualKey] = kKeys[below(std::size(kKeys))];
            QString text = key == Qt::Key_A ? "a" : key == Qt::Key_7 ? "7" : "";
            moves.push_back(Tap{key, text});
            expected.push_back({WM_KEYDOWN, virtualKey});
        } else if (kind < 5) {
            moves.push_back(Stroke{onScreen(), onScreen()});
            expected.push_back({WM_LBUTTONDOWN, 1});
            expected.push_back({WM_LBUTTONUP, 0});
        } else if (kind < 6) {
            moves.push_back(Hover{QPoint(below(240), below(320))});
        } else if (kind < 7) {
            moves.push_back(SetMenu{below(5), below(2) == 1});
        } else {
            moves.push_back(EndRead{});
        }
    }
    // An accelerator: the program gets its command, not the key.
    moves.push_back(Tap{Qt::Key_Q, "", Qt::ControlModifier});
    return moves;
}

class InputStorm : public qt_testing::QtFrontEndTest {
  protected:
    void SetUp() override {
        QtFrontEndTest::SetUp();
        qt_testing::PlayCom1On(&port);
        appState.portHandle = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(appState.portHandle, INVALID_HANDLE_VALUE);
        StormWindow::inputs.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = StormWindow::Proc;
        windowClass.lpszClassName = u"storm";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, u"storm", u"storm", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(qt_testing::CreateMenuBar(window), nullptr);
    }
    void TearDown() override {
        platform::SetSerialSourceFactory(nullptr);
        QtFrontEndTest::TearDown();
    }

    // Queues the move's events as a display server would: they are handled in order by
    // whichever loop runs next, the read's own included.
    void Give(const Move& move) {
        QWindow* shown = frontEnd->Window()->windowHandle();
        using Queue = QWindowSystemInterface;
        using Queued = QWindowSystemInterface::AsynchronousDelivery;
        auto key = [&](QEvent::Type type, Qt::Key code, const QString& text,
                       Qt::KeyboardModifiers modifiers) {
            Queue::handleKeyEvent<Queued>(shown, type, code, modifiers, text);
        };
        auto mouse = [&](QPoint at, Qt::MouseButtons held, Qt::MouseButton button,
                         QEvent::Type type) {
            Queue::handleMouseEvent<Queued>(shown, at, shown->mapToGlobal(at), held, button, type);
        };
        if (auto* tap = std::get_if<Tap>(&move)) {
            key(QEvent::KeyPress, tap->key, tap->text, tap->modifiers);
            key(QEvent::KeyRelease, tap->key, tap->text, tap->modifiers);
        } else if (auto* stroke = std::get_if<Stroke>(&move)) {
            mouse(stroke->from, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            mouse((stroke->from + stroke->to) / 2, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
            mouse(stroke->to, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
            mouse(stroke->to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        } else if (auto* hover = std::get_if<Hover>(&move)) {
            mouse(hover->to, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
        } else if (auto* menu = std::get_if<SetMenu>(&move)) {
            QPushButton* set = Button("Set");
            ASSERT_NE(set, nullptr);
            QPoint at = set->mapTo(frontEnd->Window(), set->rect().center());
            mouse(at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            mouse(at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
            auto tap = [&](Qt::Key code) {
                key(QEvent::KeyPress, code, "", Qt::NoModifier);
                key(QEvent::KeyRelease, code, "", Qt::NoModifier);
            };
            for (int down = 0; down < menu->downs; ++down) tap(Qt::Key_Down);
            if (menu->right) tap(Qt::Key_Right);
            tap(Qt::Key_Escape);
        } else {
            port->EndRead();
        }
    }

    QPushButton* Button(const QString& caption) const {
        for (auto* button : frontEnd->MenuBar()->findChildren<QPushButton*>()) {
            if (button->text() == caption) return button;
        }
        return nullptr;
    }

    HeldPort* port = nullptr;
    HWND window = nullptr;
};

TEST_F(InputStorm, EveryKeyAndStrokeReachesTheProgramInOrderAndCtrlQQuits) {
    HACCEL accelerators = LoadAcceleratorsW(&editionResources, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(accelerators, nullptr);
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StormWindow::inputs.clear();
        std::vector<Input> expected;
        const std::vector<Move> moves = Storm(seed, 400, expected);
        // One move a turn of whatever loop runs; once all are given, the storm waits for the
        // quit, and gives up only after far more turns than any run needs.
        size_t next = 0;
        int turnsAfter = 0;
        bool gaveUp = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (next < moves.size()) {
                Give(moves[next++]);
            } else if (++turnsAfter > 20000) {
                gaveUp = true;
                PostQuitMessage(1);
            } else {
                port->EndRead();  // reads go on at their pace
            }
        });
        person.start(1);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0)) {
            if (TranslateAcceleratorW(message.hwnd, accelerators, &message) == 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        person.stop();
        EXPECT_FALSE(gaveUp) << "Ctrl+Q did not quit";
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_EQ(StormWindow::inputs, expected);
        // No menu left open, whose keys would go astray.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        while (QApplication::activePopupWidget() != nullptr)
            QApplication::activePopupWidget()->close();
    }
}

}  // namespace
