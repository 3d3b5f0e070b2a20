// Time from a key press to its effect on the screen, in the real program's Qt window (Qt's
// offscreen platform): the demo map loaded, the GPS running on COM1, and an arrow key pressed
// at a random moment of the poll's read, again and again. The effect is the window's first
// paint after the first change of the screen after the press: the line gives no fix, so
// nothing else moves the view.
//
// usage: key_to_screen DEMO_DIR silent|4800|1hz [PRESSES] [answering|blocking] [keys|zoom]
//   silent    a pseudo-terminal that nobody writes to
//   4800      a receiver at 4800 baud sending sentences without a fix, back to back
//   1hz       a receiver of today on a pseudo-terminal: RMC, VTG, GGA, GSA, GSV x3 and GLL
//             without a fix, once a second, each sentence at the pace of 115200 baud
//   blocking  reads on the window's thread, the window frozen while one waits (as before the
//             window kept answering), for comparison
//   zoom      in place of the arrow keys, Set > Zoom > x2 and x1 picked in turn: a command
//             whose handling polls twice (the paint it asks for, then its own closing poll)
// Prints "MEDIAN_MS P90_MS", the press to the change, over PRESSES presses (default 30).
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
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

// Notes each paint of the window: the screen as the person sees it.
class PaintTimes : public QObject {
  public:
    std::vector<Clock::time_point> times;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) times.push_back(Clock::now());
        return QObject::eventFilter(watched, event);
    }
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

// A sentence with its checksum and CR LF.
std::string Sentence(const std::string& body) {
    int sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// What a u-blox receiver without a fix sends each second.
std::vector<std::string> NoFixBurst() {
    return {Sentence("GPRMC,063000.00,V,,,,,,,150324,,,N"),
            Sentence("GPVTG,,,,,,,,,N"),
            Sentence("GPGGA,063000.00,,,,,0,00,99.99,,,,,,"),
            Sentence("GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99"),
            Sentence("GPGSV,3,1,09,02,12,045,,05,33,301,,07,61,112,,09,20,210,"),
            Sentence("GPGSV,3,2,09,13,44,064,,15,08,170,,20,51,254,,29,17,330,"),
            Sentence("GPGSV,3,3,09,30,25,020,"),
            Sentence("GPGLL,,,,,063000.00,V,N")};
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
    const bool zoom = argc > 5 && std::string(argv[5]) == "zoom";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The line on COM1.
    int master = -1;
    std::string source;
    std::atomic<bool> finished{false};
    std::thread receiver;
    if (mode == "silent" || mode == "1hz") {
        char name[128];
        int slave = -1;
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
        close(slave);
        source = name;
    }
    if (mode == "1hz") {
        receiver = std::thread([&finished, master] {
            const std::vector<std::string> burst = NoFixBurst();
            auto second = Clock::now();
            while (!finished) {
                for (const std::string& sentence : burst) {
                    // Bytes the program does not read pile up in the terminal; the purge of
                    // each poll empties it.
                    if (write(master, sentence.data(), sentence.size()) < 0) return;
                    // 11 520 bytes a second at 115200 baud.
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        static_cast<long>(sentence.size()) * 1'000'000 / 11'520));
                }
                second += 1s;
                std::this_thread::sleep_until(second);
            }
        });
    } else if (mode != "silent") {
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
    PaintTimes paints;
    window->installEventFilter(&paints);
    QInputDevice::primaryKeyboard();  // made here: key events made on the person's thread use it
    // The menu's items, found once the program made its menu bar.
    QAction* zoomIn = nullptr;
    QAction* zoomOut = nullptr;
    auto findZoom = [&] {
        for (QAction* action : frontEnd.MenuBar()->findChildren<QAction*>()) {
            if (action->text() == "x2") zoomIn = action;
            if (action->text() == "x1") zoomOut = action;
        }
    };
    // The person presses from a thread of their own, at moments that know nothing of the
    // program's reads or of what the window did: a press while the window is busy waits in
    // the window's queue.
    std::vector<Clock::time_point> pressed;  // written by the person until `finished`
    std::atomic<bool> started{false};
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
        {[] { return platform::ModalDepth() == 0; },
         [&] {
             findZoom();
             started = true;
         }},
    };
    std::thread person([&] {
        while (!started && !finished) std::this_thread::sleep_for(10ms);
        // Let the reads settle into their pace (a silent line reaches its short waits).
        std::this_thread::sleep_for(4s);
        std::mt19937 random(14);
        // Further apart than a press takes to show (two polls: of 0.42 s at most at 4800 baud,
        // of a second each with a receiver sending once a second; and in the frozen window
        // the paint after them), at any point of the cycle.
        const int gap = mode == "1hz" || blocking ? 2500 : 900;
        for (int i = 0; i < presses && !finished; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap + random() % 1000));
            pressed.push_back(Clock::now());
            if (zoom && (zoomIn == nullptr || zoomOut == nullptr)) break;  // no Zoom menu
            if (zoom) {
                // x2 and x1 in turn, as picked from the open menu.
                QAction* item = i % 2 == 0 ? zoomIn : zoomOut;
                QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
                continue;
            }
            // Right and left in turn: the view pans and comes back; right first, as the view
            // starts at the map's corner.
            const Qt::Key key = i % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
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
    if (receiver.joinable()) receiver.join();
    if (master >= 0) close(master);
    // Each press to the window's first paint after the first change of the screen after it,
    // which the next press does not come before.
    std::vector<double> latencies;
    for (size_t i = 0; i < pressed.size(); ++i) {
        auto change =
            std::upper_bound(frontEnd.changes.begin(), frontEnd.changes.end(), pressed[i]);
        if (change == frontEnd.changes.end()) break;
        auto shown = std::lower_bound(paints.times.begin(), paints.times.end(), *change);
        if (shown == paints.times.end()) break;
        if (i + 1 < pressed.size() && *shown > pressed[i + 1]) break;
        latencies.push_back(std::chrono::duration<double, std::milli>(*shown - pressed[i]).count());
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
