// Time from a key press to its effect on the screen, in the real program's Qt window (Qt's
// offscreen platform): the demo map loaded, the GPS running on COM1, and an arrow key pressed
// at a random moment of the poll's read, again and again. The effect is the first change of
// the screen after the press: the line gives no fix, so nothing else moves the view.
//
// usage: key_to_screen DEMO_DIR silent|4800 [PRESSES] [blocking]
//   silent    a pseudo-terminal that nobody writes to
//   4800      a receiver at 4800 baud sending sentences without a fix, back to back
//   blocking  reads on the window's thread, the window frozen while one waits (as before the
//             window kept answering), for comparison
// Prints "MEDIAN_MS P90_MS", the press to the change, over PRESSES presses (default 30).
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/program_entry.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/serial/serial_source.h"
#include "platform/windows/windowing.h"
#include "resources/command_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Notes each change of the screen.
class TimingFrontEnd : public qtfront::QtFrontEnd {
  public:
    TimingFrontEnd(QSize size, bool blocking) : QtFrontEnd(size), blocking_(blocking) {}
    void ScreenUpdated() override {
        const std::vector<uint32_t>& pixels = *platform::Screen().pixels;
        if (pixels != last_) {
            last_ = pixels;
            changes.push_back(Clock::now());
        }
        QtFrontEnd::ScreenUpdated();
    }
    void WhileReading(const std::function<void()>& read) override {
        if (blocking_) {
            read();
        } else {
            QtFrontEnd::WhileReading(read);
        }
    }
    std::vector<Clock::time_point> changes;

  private:
    bool blocking_;
    std::vector<uint32_t> last_;
};

// A visible top-level widget of type T other than `except`, or null.
template <typename T>
T* Visible(const T* except = nullptr) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* typed = qobject_cast<T*>(widget);
        if (typed != nullptr && typed != except && typed->isVisible()) return typed;
    }
    return nullptr;
}

void Post(UINT command) {
    PostMessageW(platform::MainWindow(), WM_COMMAND, command, 0);
}

// Each step runs from a timer once its condition holds, inside whatever loop the program is in.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: key_to_screen DEMO_DIR silent|4800 [PRESSES] [blocking]\n");
        return 2;
    }
    const std::string demo = QFileInfo(argv[1]).absoluteFilePath().toStdString();
    const std::string mode = argv[2];
    const int presses = argc > 3 ? std::atoi(argv[3]) : 30;
    const bool blocking = argc > 4 && std::string(argv[4]) == "blocking";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The line on COM1.
    int master = -1;
    std::string source;
    if (mode == "silent") {
        char name[128];
        int slave = -1;
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
        close(slave);
        source = name;
    } else {
        // GGA sentences without a fix, as a receiver sends them before it has one.
        const std::string path = "/tmp/key_to_screen_nofix.nmea";
        std::ofstream(path) << "$GPGGA,063000.000,1259.1879,N,08013.4888,E,0,00,,,M,,M,,*48\r\n"
                            << "$GPRMC,063000.000,V,1259.1879,N,08013.4888,E,,,150324,,,N*7C\r\n";
        source = "replay:" + path;
    }
    platform::SetSerialSourceFactory([&](int port, std::unique_ptr<platform::SerialSource>& s) {
        if (port != 1) return false;
        s = platform::OpenSourceNamed(source);
        return true;
    });

    platform::SetScreenSize(480, 640);
    TimingFrontEnd frontEnd(QSize(480, 640), blocking);
    frontEnd.Start();
    QWidget* window = frontEnd.Window();
    QInputDevice::primaryKeyboard();  // made here: key events made on the person's thread use it
    // The person presses from a thread of their own, at moments that know nothing of the
    // program's reads or of what the window did: a press while the window is busy waits in
    // the window's queue.
    std::vector<Clock::time_point> pressed;  // written by the person until `finished`
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    QFileDialog* answered = nullptr;  // the dialog last answered, which may still show
    auto fileDialog = [&answered](const std::string& path) {
        return Step{[&answered] { return Visible<QFileDialog>(answered) != nullptr; },
                    [&answered, path] {
                        answered = Visible<QFileDialog>(answered);
                        answered->selectFile(QString::fromStdString(path));
                        QMetaObject::invokeMethod(answered, "accept");
                    }};
    };
    auto answerBox = Step{[] { return Visible<QMessageBox>() != nullptr; },
                          [] { Visible<QMessageBox>()->button(QMessageBox::Ok)->click(); }};
    std::vector<Step> steps = {
        answerBox,
        {[] { return platform::ModalDepth() == 0; }, [] { Post(IDM_LOAD); }},
        fileDialog(demo + "/home.bmp"),
        fileDialog(demo + "/home.ndx"),
        {[] { return platform::ModalDepth() == 0; },
         [] {
             Post(IDM_COM1);
             Post(IDM_BAUD4800);
             Post(IDM_8N1);
             Post(IDM_GO);
         }},
        answerBox,
        // Let the reads settle into their pace (a silent line reaches its short waits).
        {[] { return platform::ModalDepth() == 0; }, [&] { started = true; }},
    };
    std::thread person([&] {
        while (!started && !finished) std::this_thread::sleep_for(10ms);
        // Let the reads settle into their pace (a silent line reaches its short waits).
        std::this_thread::sleep_for(4s);
        std::mt19937 random(14);
        for (int i = 0; i < presses && !finished; ++i) {
            // Further apart than a press takes to show (two polls of 0.42 s at most), at any
            // point of the program's cycle.
            std::this_thread::sleep_for(std::chrono::milliseconds(900 + random() % 1000));
            // Right and left in turn: the view pans and comes back; right first, as the view
            // starts at the map's corner.
            const Qt::Key key = i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
            pressed.push_back(Clock::now());
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, {}));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, {}));
        }
        std::this_thread::sleep_for(2s);  // for the last press to show
        finished = true;
    });
    size_t next = 0;
    bool closing = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size()) {
            if (steps[next].ready()) steps[next++].act();
            return;
        }
        if (finished && !closing) {
            closing = true;
            PostMessageW(platform::MainWindow(), WM_CLOSE, 0, 0);
            frontEnd.NoteDelivered();
        }
    });
    timer.start(1);
    AppMain(&editionResources, SW_SHOW);
    finished = true;
    person.join();
    if (master >= 0) close(master);
    // Each press to the first change after it, which the next press does not come before.
    std::vector<double> latencies;
    for (size_t i = 0; i < pressed.size(); ++i) {
        auto change =
            std::upper_bound(frontEnd.changes.begin(), frontEnd.changes.end(), pressed[i]);
        if (change == frontEnd.changes.end()) break;
        if (i + 1 < pressed.size() && *change > pressed[i + 1]) break;
        latencies.push_back(
            std::chrono::duration<double, std::milli>(*change - pressed[i]).count());
    }
    if (static_cast<int>(latencies.size()) < presses) {
        std::fprintf(stderr, "key_to_screen: %zu of %d presses measured\n", latencies.size(),
                     presses);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("%.1f %.1f\n", latencies[latencies.size() / 2],
                latencies[latencies.size() * 9 / 10]);
    return 0;
}
