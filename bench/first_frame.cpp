// Start-up of whole programs on an X server: the time from the fork to the first pixels a
// program draws on the screen, and then, at rest, its resident memory and the shared libraries
// it has mapped. The X server reports every drawing through the DAMAGE extension on the root
// window, so the programs need no hook of ours: the same measure holds for any of them.
//
// usage: first_frame RUNS REST_MS -- NAME PROGRAM [ARGS...] [-- NAME PROGRAM [ARGS...]]...
//   Runs each program RUNS times, the programs taking turns (run k of each back to back, so
//   that the pairs see the same drift of the machine, which goes first alternating), each in a
//   scratch folder of its own that is also its XDG_STATE_HOME and XDG_RUNTIME_DIR. Kills each
//   REST_MS milliseconds after its first frame, when its memory has been read. Needs DISPLAY.
//   FIRST_FRAME_BEFORE, when set, is a shell command run before each run, outside its time
//   (dropping the page cache for cold starts, say). With FIRST_FRAME_SETTLED=1 the frame taken
//   is the last drawing before REST_MS without any (a program that answers its start's box by
//   a script and then draws the map it was started with, then rests).
// Prints one line a run, "NAME RUN FRAME_MS RSS_KB PSS_KB LIBRARIES", then one a program:
// "median NAME FRAME_MS RSS_KB PSS_KB LIBRARIES".
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> frameMs, rssKb, pssKb, libraries;
};

struct Watch {
    xcb_connection_t* connection = nullptr;
    uint8_t damageEvent = 0;
};

Watch OpenWatch() {
    Watch watch;
    watch.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(watch.connection)) {
        std::fprintf(stderr, "first_frame: cannot connect to the X server\n");
        std::exit(1);
    }
    const xcb_query_extension_reply_t* damage =
        xcb_get_extension_data(watch.connection, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        std::exit(1);
    }
    watch.damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        watch.connection, xcb_damage_query_version(watch.connection, 1, 1), nullptr);
    std::free(version);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(watch.connection)).data->root;
    xcb_damage_damage_t damageId = xcb_generate_id(watch.connection);
    xcb_damage_create(watch.connection, damageId, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(watch.connection);
    return watch;
}

// Drops what the server reported before a run starts (the last program's windows going away).
void Drain(Watch& watch) {
    std::free(xcb_get_input_focus_reply(watch.connection, xcb_get_input_focus(watch.connection),
                                        nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch.connection)) std::free(event);
}

// Waits for the first drawing on the screen, or with `quietMs` above 0 for the last drawing
// before that long without one, and sets `*drawnAt` to its time; false when the child ended
// first.
bool AwaitDrawing(Watch& watch, pid_t child, int quietMs, Clock::time_point* drawnAt) {
    const int fd = xcb_get_file_descriptor(watch.connection);
    bool drawnOnce = false;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(watch.connection)) {
            const bool drawn = (event->response_type & 0x7F) == watch.damageEvent;
            std::free(event);
            if (drawn) {
                *drawnAt = Clock::now();
                drawnOnce = true;
                if (quietMs <= 0) return true;
            }
        }
        if (drawnOnce && Clock::now() - *drawnAt >= std::chrono::milliseconds(quietMs)) {
            return true;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) return false;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval tick{0, 20000};
        select(fd + 1, &read, nullptr, nullptr, &tick);
    }
}

double Field(const std::string& file, const char* key) {
    std::ifstream in(file);
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, length, key) == 0) return std::atof(line.c_str() + length);
    }
    return -1;
}

// The distinct shared objects in the process's mappings.
double Libraries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) names.insert(path);
    }
    return static_cast<double>(names.size());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RunOnce(Watch& watch, Program& program, int run, int restMs) {
    const std::string scratch = std::filesystem::temp_directory_path().string() + "/first-frame-" +
                                std::to_string(getpid());
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch + "/state");
    std::filesystem::create_directories(scratch + "/runtime");
    std::filesystem::permissions(scratch + "/runtime", std::filesystem::perms::owner_all);
    if (const char* before = std::getenv("FIRST_FRAME_BEFORE")) {
        if (std::system(before) != 0) {
            std::fprintf(stderr, "first_frame: \"%s\" failed\n", before);
            std::exit(1);
        }
    }
    Drain(watch);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(scratch.c_str()) != 0) _exit(127);
        setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (scratch + "/runtime").c_str(), 1);
        std::vector<char*> argv;
        for (std::string& word : program.argv) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const char* settled = std::getenv("FIRST_FRAME_SETTLED");
    const bool toRest = settled != nullptr && std::strcmp(settled, "1") == 0;
    Clock::time_point drawnAt;
    if (!AwaitDrawing(watch, child, toRest ? restMs : 0, &drawnAt)) {
        std::fprintf(stderr, "first_frame: %s ended before it drew (or rested)\n",
                     program.name.c_str());
        std::exit(1);
    }
    const double frameMs = std::chrono::duration<double, std::milli>(drawnAt - start).count();
    if (!toRest) std::this_thread::sleep_for(std::chrono::milliseconds(restMs));
    const std::string proc = "/proc/" + std::to_string(child);
    const double rss = Field(proc + "/smaps_rollup", "Rss:");
    const double pss = Field(proc + "/smaps_rollup", "Pss:");
    const double libraries = Libraries(child);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::filesystem::remove_all(scratch);

    program.frameMs.push_back(frameMs);
    program.rssKb.push_back(rss);
    program.pssKb.push_back(pss);
    program.libraries.push_back(libraries);
    std::printf("%s %d %.1f %.0f %.0f %.0f\n", program.name.c_str(), run, frameMs, rss, pss,
                libraries);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr,
                     "usage: first_frame RUNS REST_MS -- NAME PROGRAM [ARGS...] [-- NAME ...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int restMs = std::atoi(argv[2]);
    std::vector<Program> programs;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            programs.emplace_back();
            continue;
        }
        Program& program = programs.back();
        if (program.name.empty()) {
            program.name = argv[i];
        } else {
            program.argv.push_back(argv[i]);
        }
    }
    Watch watch = OpenWatch();
    for (int run = 1; run <= runs; ++run) {
        // Each program first in every other pair.
        if (run % 2 == 1) {
            for (Program& program : programs) RunOnce(watch, program, run, restMs);
        } else {
            for (auto it = programs.rbegin(); it != programs.rend(); ++it) {
                RunOnce(watch, *it, run, restMs);
            }
        }
    }
    for (const Program& program : programs) {
        std::printf("median %s %.1f %.0f %.0f %.0f\n", program.name.c_str(),
                    Median(program.frameMs), Median(program.rssKb), Median(program.pssKb),
                    Median(program.libraries));
    }
    return 0;
}
