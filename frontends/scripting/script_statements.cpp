// What each statement of a script does when the runner comes to it.
#include <fstream>
#include <iterator>

#include "frontends/scripting/menu_path.h"
#include "frontends/scripting/run_timeout.h"
#include "frontends/scripting/script_runner.h"
#include "platform/windows/windowing.h"

namespace script {
namespace {

// Carries out single statements. Execute echoes the line and hands its action to the matching Do
// overload, whose Step tells Idle whether to go on or let the program run. Overloads that post
// input return Yield, while those that change runner state or check something return Next. "run"
// and "wait" do no work themselves: they set members that Idle acts on before the next line. Port
// lines share ports_, and a failed check goes to Fail, which does not return, so the code below a
// check may rely on it.
constexpr WPARAM kLeftButtonHeld = 0x0001;  // wParam of stylus messages while it touches

// A value as it reads in a message: bare when that is unambiguous, else quoted.
std::string ShowValue(std::string_view value) {
    // An empty value is quoted so that it can be seen, and so is one with a blank, a control byte,
    // a quote, a backslash or a #. The unsigned cast keeps UTF-8 bytes from 0x80 up from looking
    // like control characters where char is signed.
    bool plain = !value.empty();
    for (char c : value) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '\\' || c == '#') plain = false;
    }
    return plain ? std::string(value) : QuoteText(value);
}

std::string ShowLine(const platform::LineSettings& line) {
    // Parity 0, 1 or 2 picks N, O or E. 9600 baud, 8 bits, parity 0 and stop bits 0 read "9600
    // 8N1".
    const char parity = line.parity < 3 ? "NOE"[line.parity] : '?';
    return std::to_string(line.baudRate) + " " + std::to_string(line.byteSize) + parity +
           (line.stopBits == 0 ? "1" : "2");
}

// A button set not listed here accepts any answer, so adding one to the script language means
// adding its case.
bool BoxOffers(UINT type, int result) {
    switch (type & 0xF) {
        case MB_OK:
            return result == IDOK;
        case MB_OKCANCEL:
            return result == IDOK || result == IDCANCEL;
        case 3:
            return result == IDYES || result == IDNO || result == IDCANCEL;
        case MB_YESNO:
            return result == IDYES || result == IDNO;
        default:
            return true;
    }
}

const char* AnswerName(int result) {
    switch (result) {
        case IDOK:
            return "ok";
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        default:
            return "cancel";
    }
}

// These lines are not echoed: a dump prints its own values, and an expectation that holds leaves
// no trace, so adding one does not change the transcript.
bool Silent(const Action& action) {
    return std::holds_alternative<DumpFields>(action) ||
           std::holds_alternative<ExpectFields>(action) ||
           std::holds_alternative<ExpectBox>(action) ||
           std::holds_alternative<ExpectSent>(action) ||
           std::holds_alternative<ExpectLine>(action) ||
           std::holds_alternative<ExpectEnded>(action);
}

}  // namespace

// The echo is printed before the action runs, so whatever the statement makes the program show
// comes below it.
ScriptRunner::Step ScriptRunner::Execute(const Statement& s) {
    NoteRunLine(s.line);
    if (!Silent(s.action)) Print("> " + s.text);
    // The overload is chosen by the action's type; an action added to the variant without a Do
    // does not compile.
    return std::visit([&](const auto& action) { return Do(s, action); }, s.action);
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const MapPort& a) {
    // Mapping a port again replaces its receiver: a source still open on the old one dies.
    if (auto it = ports_.find(a.port); it != ports_.end() && it->second.port) {
        it->second.port->Unplug();
    }
    // The new mapping is built completely before it replaces the old one. For Source and None its
    // port stays null, which is how ScriptedPortOf tells them apart.
    Mapping mapping{a.kind, nullptr, a.kind == PortKind::Source ? a.data : ""};
    if (a.kind == PortKind::Bytes || a.kind == PortKind::File) {
        std::string bytes = a.data;
        if (a.kind == PortKind::File) {
            // The whole file is read now, so later changes to it are not seen. Binary mode and the
            // stream buffer iterators keep line ends and blanks exactly as stored.
            std::ifstream file(a.data, std::ios::binary);
            if (!file) Fail(&s, "cannot read " + a.data);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        mapping.port = std::make_shared<ScriptedPort>(clock_);
        if (a.repeat) {
            // Only repeating needs at least one byte; without it an empty file gives a port that
            // has nothing to deliver yet.
            if (bytes.empty()) Fail(&s, "nothing to repeat");
            mapping.port->Repeat(bytes);
        } else {
            mapping.port->Feed(bytes);
        }
    }
    ports_[a.port] = std::move(mapping);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const FeedPort& a) {
    // Fails for a port that is unmapped, or mapped to a named source or to nothing, before its
    // state is looked at.
    ScriptedPort& port = ScriptedPortOf(s, a.port);
    if (port.Repeating()) Fail(&s, "port " + std::to_string(a.port) + " repeats its bytes");
    if (port.Unplugged()) Fail(&s, "port " + std::to_string(a.port) + " is unplugged");
    port.Feed(a.bytes);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const UnplugPort& a) {
    // The mapping itself stays: OpenSource now answers with no source, and "expect sent" can still
    // look at what was written. Mapping the port again brings it back.
    ScriptedPortOf(s, a.port).Unplug();
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const SendCommand& a) {
    // A high word and an lParam of zero make this look like a menu choice, not a control's
    // notification. It is posted, so the program handles it in its own loop once Idle has
    // returned.
    PostMessageW(InputTarget(s), WM_COMMAND, MAKEWPARAM(a.id, 0), 0);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const MenuCommand& a) {
    // Taken before the menu is searched, so an unanswered modal window is reported ahead of a
    // wrong menu path.
    HWND target = InputTarget(s);
    const MenuResource* menu = platform::ShownMenu();
    if (menu == nullptr) Fail(&s, "the program shows no menu");
    UINT id = 0;
    std::string error;
    if (!FindMenuCommand(menu->items, a.path, id, error)) Fail(&s, error);
    PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return Step::Yield;
}

// Posts the key going down and nothing for its release.
ScriptRunner::Step ScriptRunner::Do(const Statement& s, const PressKey& a) {
    // With Alt held the device reports a system key, as accelerators with Alt expect.
    UINT message = (a.modifiers & MOD_ALT) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    platform::PostKeyMessage(InputTarget(s), message, a.key, a.modifiers);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const Stylus& a) {
    // The wParam tells which buttons are held after the event, so the message for lifting the
    // stylus carries none.
    WPARAM held = a.message == WM_LBUTTONUP ? 0 : kLeftButtonHeld;
    PostMessageW(InputTarget(s), a.message, held,
                 MAKELPARAM(static_cast<WORD>(a.x), static_cast<WORD>(a.y)));
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const Tap& a) {
    HWND target = InputTarget(s);
    LPARAM point = MAKELPARAM(static_cast<WORD>(a.x), static_cast<WORD>(a.y));
    // Both messages are queued before the runner yields, so the script cannot look at the state
    // between them; separate stylus lines can.
    PostMessageW(target, WM_LBUTTONDOWN, kLeftButtonHeld, point);
    PostMessageW(target, WM_LBUTTONUP, 0, point);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const AnswerBox& a) {
    // Unlike file and dialog answers, a box answer is never queued: the box must already be open
    // and be the innermost window.
    const OpenModal* box = InnermostModal();
    if (box == nullptr || box->kind != ModalKind::Box) {
        std::string open = DescribeOpenModal();
        Fail(&s, "no message box is open" + (open.empty() ? "" : "; open: " + open));
    }
    if (!BoxOffers(box->boxType, a.result)) {
        Fail(&s, box->description + " has no " + AnswerName(a.result) + " button");
    }
    // This ends the life of what `box` points to, so the checks and messages that use it come
    // first.
    openModals_.pop_back();
    // The modal loop ends as soon as its GetMessageW sees the close.
    platform::CloseModal(a.result);
    return Step::Yield;
}

// An answer goes to the file dialog or dialog that is open, else waits for the next one.
ScriptRunner::Step ScriptRunner::Do(const Statement& s, const AnswerFile&) {
    // Storing the address is sound because s lives in statements_, which stays unchanged during
    // the run. The Step is passed on, so Idle yields if the answer let the program continue.
    fileAnswers_.push_back(&s);
    return UseWaitingAnswers();
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const AnswerDialog&) {
    // A queue of its own, so an answer waiting for a file dialog does not hold up one meant for a
    // dialog.
    dialogAnswers_.push_back(&s);
    return UseWaitingAnswers();
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const RunCycles& a) {
    // Idle hands out the paints before it takes the next line. A count of 0 has no effect.
    if (a.untilIdle) {
        runIdle_ = &s;
        runIdlePaints_ = 0;
    } else {
        paintsLeft_ = a.count;
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement&, const AdvanceClock& a) {
    // Moves the virtual clock, which the ports and the program's ticks follow; no real time
    // passes.
    clock_.AdvanceMilliseconds(a.milliseconds);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement&, const WaitSeconds& a) {
    // The opposite of "clock": the stage's time has to reach the deadline, and clock_ stays where
    // it is. Idle does the waiting.
    waitUntil_ = stage_->Now() + std::chrono::seconds(a.seconds);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const DumpFields& a) {
    for (const std::string& name : a.names) {
        std::string value;
        // A missing formatter counts as an unknown field. Values print one at a time, so those
        // before a bad name are already in the transcript.
        if (!options_.formatField || !options_.formatField(name, value)) {
            Fail(&s, "unknown field '" + name + "'");
        }
        Print(name + "=" + value);
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectFields& a) {
    for (const auto& [name, expected] : a.fields) {
        std::string value;
        if (!options_.formatField || !options_.formatField(name, value)) {
            Fail(&s, "unknown field '" + name + "'");
        }
        // Compares text, not numbers: "1" does not match "01". The first mismatch ends the run, so
        // later fields on the line are not looked at.
        if (value != expected) {
            Fail(&s, "expected " + name + "=" + ShowValue(expected) + ", found " + name + "=" +
                         ShowValue(value));
        }
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectBox& a) {
    std::string wanted = "box " + QuoteText(a.caption) + " " + QuoteText(a.text);
    if (boxes_.empty()) Fail(&s, "expected " + wanted + ", but no message box has appeared");
    // Only the latest box counts, whether it is still open or was answered long ago.
    const Box& last = boxes_.back();
    if (last.caption != a.caption || last.text != a.text) {
        Fail(&s, "expected " + wanted + ", the last was box " + QuoteText(last.caption) + " " +
                     QuoteText(last.text));
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectSent& a) {
    const std::string& written = ScriptedPortOf(s, a.port).Written();
    // The whole of Written() has to match, not just its end. Mapping the port again starts with a
    // new ScriptedPort.
    if (written != a.bytes) {
        Fail(&s, "expected the program to have sent " + QuoteText(a.bytes) + " to port " +
                     std::to_string(a.port) + ", it sent " + QuoteText(written));
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectLine& a) {
    const platform::LineSettings& line = ScriptedPortOf(s, a.port).Line();
    // Compares the raw settings; ShowLine only serves the message.
    if (line.baudRate != a.line.baudRate || line.byteSize != a.line.byteSize ||
        line.parity != a.line.parity || line.stopBits != a.line.stopBits) {
        Fail(&s, "expected line " + ShowLine(a.line) + " on port " + std::to_string(a.port) +
                     ", found " + ShowLine(line));
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectEnded&) {
    // ended_ is set in Finish alone, when the program returned before the script closed it, so
    // this line fails while Idle is still playing.
    if (!ended_) Fail(&s, "expected the program to have ended, it is still running");
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const Screenshot& a) {
    if (!stage_->Screenshot(a.path)) Fail(&s, "cannot write " + a.path);
    return Step::Next;
}

HWND ScriptRunner::InputTarget(const Statement& s) {
    // Without this, a window the platform has already closed could be named in the message below.
    SyncModals();
    if (platform::ModalDepth() > 0) Fail(&s, DescribeOpenModal() + " was not answered");
    HWND main = platform::MainWindow();
    if (main == nullptr) Fail(&s, "there is no main window to send input to");
    return main;
}

ScriptedPort& ScriptRunner::ScriptedPortOf(const Statement& s, int port) {
    auto it = ports_.find(port);
    // The second test catches ports mapped to a named source or to nothing. The reference returned
    // is good until the port is mapped again.
    if (it == ports_.end() || !it->second.port) {
        Fail(&s, "port " + std::to_string(port) + " is not mapped to scripted bytes");
    }
    return *it->second.port;
}

}  // namespace script
