#include "frontends/scripting/script_runner.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "frontends/scripting/menu_path.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/serial/serial_source.h"
#include "platform/text/text_encoding.h"
#include "platform/windows/windowing.h"

namespace script {
namespace {

constexpr WPARAM kLeftButtonHeld = 0x0001;  // wParam of stylus messages while it touches

// A value as it reads in a message: bare when that is unambiguous, else quoted.
std::string ShowValue(std::string_view value) {
    bool plain = !value.empty();
    for (char c : value) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '\\' || c == '#') plain = false;
    }
    return plain ? std::string(value) : QuoteText(value);
}

std::string ShowLine(const platform::LineSettings& line) {
    const char parity = line.parity < 3 ? "NOE"[line.parity] : '?';
    return std::to_string(line.baudRate) + " " + std::to_string(line.byteSize) + parity +
           (line.stopBits == 0 ? "1" : "2");
}

const char* ButtonsOf(UINT type) {
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return "okcancel";
        case 3:  // yes, no and cancel
            return "yesnocancel";
        case MB_YESNO:
            return "yesno";
        default:
            return nullptr;
    }
}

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

// The timeout's message, made ready beforehand: the signal handler may only copy and write.
char watchdogPrefix[512];  // "program: script"
size_t watchdogPrefixLength = 0;
char watchdogSuffix[128];  // ": the run took longer than N seconds"
size_t watchdogSuffixLength = 0;
volatile std::sig_atomic_t watchdogLine = 0;  // the line last started, 0 before the first
struct sigaction previousAlarmAction;

void Copy(char* out, size_t capacity, size_t& length, std::string_view text) {
    length = std::min(text.size(), capacity);
    std::memcpy(out, text.data(), length);
}

void OnTimeout(int) {
    char text[sizeof watchdogPrefix + sizeof watchdogSuffix + 16];
    size_t n = watchdogPrefixLength;
    std::memcpy(text, watchdogPrefix, n);
    if (int line = watchdogLine; line > 0) {
        char digits[12];
        size_t count = 0;
        for (; line > 0 && count < sizeof digits; line /= 10)
            digits[count++] = static_cast<char>('0' + line % 10);
        text[n++] = ':';
        while (count > 0) text[n++] = digits[--count];
    }
    std::memcpy(text + n, watchdogSuffix, watchdogSuffixLength);
    n += watchdogSuffixLength;
    text[n++] = '\n';
    (void)!write(STDERR_FILENO, text, n);
    _exit(kRunFailedExit);
}

// Lines that hand the program input or answer a message box: the pace comes before each.
bool Delivers(const Action& action) {
    return std::holds_alternative<SendCommand>(action) ||
           std::holds_alternative<MenuCommand>(action) ||
           std::holds_alternative<PressKey>(action) || std::holds_alternative<Stylus>(action) ||
           std::holds_alternative<Tap>(action) || std::holds_alternative<AnswerBox>(action);
}

bool Silent(const Action& action) {
    return std::holds_alternative<DumpFields>(action) ||
           std::holds_alternative<ExpectFields>(action) ||
           std::holds_alternative<ExpectBox>(action) ||
           std::holds_alternative<ExpectSent>(action) || std::holds_alternative<ExpectLine>(action);
}

}  // namespace

void CheckFieldNames(const Script& script, const FieldFormatter& formatField,
                     std::vector<ScriptError>& errors) {
    auto check = [&](int line, const std::string& name) {
        std::string value;
        if (!formatField(name, value)) errors.push_back({line, "unknown field '" + name + "'"});
    };
    for (const Statement& s : script.statements) {
        if (const auto* dump = std::get_if<DumpFields>(&s.action)) {
            for (const std::string& name : dump->names) check(s.line, name);
        } else if (const auto* expect = std::get_if<ExpectFields>(&s.action)) {
            for (const auto& field : expect->fields) check(s.line, field.first);
        }
    }
}

ScriptRunner::ScriptRunner(Script script, RunnerOptions options)
    : statements_(std::move(script.statements)),
      timeoutSeconds_(script.timeoutSeconds),
      options_(std::move(options)),
      stage_(options_.stage != nullptr ? options_.stage : &headless_) {
    if (options_.transcript == nullptr) options_.transcript = &std::cout;
    if (options_.errors == nullptr) options_.errors = &std::cerr;
}

ScriptRunner::~ScriptRunner() {
    alarm(0);
    sigaction(SIGALRM, &previousAlarmAction, nullptr);
    platform::SetSerialSourceFactory(nullptr);
    platform::SetFrontEnd(nullptr);
}

void ScriptRunner::Start() {
    platform::SetFrontEnd(options_.frontEnd != nullptr ? options_.frontEnd : this);
    platform::SetSerialSourceFactory(
        [this](int port, std::unique_ptr<platform::SerialSource>& source) {
            return OpenSource(port, source);
        });

    std::string prefix = options_.scriptName;
    if (!options_.programName.empty()) prefix = options_.programName + ": " + prefix;
    Copy(watchdogPrefix, sizeof watchdogPrefix, watchdogPrefixLength, prefix);
    Copy(watchdogSuffix, sizeof watchdogSuffix, watchdogSuffixLength,
         ": the run took longer than its timeout of " + std::to_string(timeoutSeconds_) +
             " seconds");
    watchdogLine = 0;
    struct sigaction action {};
    action.sa_handler = OnTimeout;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previousAlarmAction);
    alarm(static_cast<unsigned>(timeoutSeconds_));

    while (next_ < statements_.size() && !NeedsProgram(statements_[next_].action)) {
        Execute(statements_[next_++]);
    }
}

int ScriptRunner::Finish(int programExitCode) {
    if (!closed_) {
        // The program ended by itself (an exit command, say): what is left may still look at
        // its state, but nothing can drive it any more.
        Print("program ended");
        while (next_ < statements_.size()) {
            const Statement& s = statements_[next_++];
            if (NeedsProgram(s.action)) Fail(&s, "the program has ended");
            Execute(s);
        }
    }
    CheckAnswersUsed();
    if (programExitCode != 0) {
        *options_.errors << options_.programName << ": the program ended with exit code "
                         << programExitCode << std::endl;
        return kRunFailedExit;
    }
    return 0;
}

platform::IdleAction ScriptRunner::Idle(bool paintPending) {
    if (++idleCalls_ > options_.idleBudget) {
        Fail(nullptr,
             "the script used up its " + std::to_string(options_.idleBudget) + " idle cycles");
    }
    if (closed_) {
        SyncModals();
        std::string open = DescribeOpenModal();
        Fail(nullptr, "the program did not end when the script closed its window" +
                          (open.empty() ? std::string() : "; open: " + open));
    }
    for (;;) {
        if (waitUntil_) {
            if (Stage::Clock::now() < *waitUntil_)
                return stage_->PassTime(*waitUntil_, paintPending);
            waitUntil_.reset();
        }
        // Answers the script gave before their window opened come before its next lines.
        if (UseWaitingAnswers() == Step::Yield) return platform::IdleAction::Continue;
        if (waitUntil_) continue;  // the pace holds the answer back
        if (paintsLeft_ > 0) {
            if (paintPending) {
                platform::IdleAction action = stage_->ScriptedPaint();
                if (action == platform::IdleAction::Paint) --paintsLeft_;
                return action;
            }
            paintsLeft_ = 0;  // nothing waits for a paint: the run ends early
        }
        if (runIdle_ != nullptr) {
            if (paintPending) {
                platform::IdleAction action = stage_->ScriptedPaint();
                if (action == platform::IdleAction::Paint &&
                    ++runIdlePaints_ > options_.runIdleCap) {
                    Fail(runIdle_,
                         "still painting after " + std::to_string(options_.runIdleCap) + " cycles");
                }
                return action;
            }
            runIdle_ = nullptr;
        }
        if (next_ >= statements_.size()) break;
        const Statement& s = statements_[next_];
        if (Delivers(s.action) && PauseBeforeDelivery()) continue;
        ++next_;
        if (Execute(s) == Step::Yield) return platform::IdleAction::Continue;
    }

    SyncModals();
    if (platform::ModalDepth() > 0) {
        Fail(nullptr, "the script ended with " + DescribeOpenModal() + " unanswered");
    }
    CheckAnswersUsed();
    HWND main = platform::MainWindow();
    if (main == nullptr) Fail(nullptr, "the script ended but there is no main window to close");
    Print("script ended");
    closed_ = true;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return platform::IdleAction::Continue;
}

void ScriptRunner::OpenMessageBox(HWND, std::u16string_view text, std::u16string_view caption,
                                  UINT type) {
    SyncModals();
    Box box{platform::ToUtf8(caption), platform::ToUtf8(text), type};
    std::string line = "box " + QuoteText(box.caption) + " " + QuoteText(box.text);
    if ((type & 0xF) != MB_OK) {
        const char* buttons = ButtonsOf(type);
        line += buttons != nullptr ? " " + std::string(buttons)
                                   : " buttons " + std::to_string(type & 0xF);
    }
    Print(line);
    openModals_.push_back(
        {ModalKind::Box, "box " + QuoteText(box.caption) + " " + QuoteText(box.text), type});
    boxes_.push_back(std::move(box));
    NoteModalOpened();
}

void ScriptRunner::OpenFileDialog(const platform::FileDialogRequest& request) {
    SyncModals();
    std::string title = QuoteText(platform::ToUtf8(request.title));
    std::string line = "file " + title + " name " + QuoteText(platform::ToUtf8(request.name));
    for (const platform::FileFilter& filter : request.filters) {
        line += " filter " + QuoteText(platform::ToUtf8(filter.label));
        if (!filter.pattern.empty()) line += " " + QuoteText(platform::ToUtf8(filter.pattern));
    }
    if (!request.initialDirectory.empty()) {
        line += " dir " + QuoteText(platform::ToUtf8(request.initialDirectory));
    }
    if (!request.defaultExtension.empty()) {
        line += " ext " + QuoteText(platform::ToUtf8(request.defaultExtension));
    }
    if (request.flags & OFN_PATHMUSTEXIST) line += " pathmustexist";
    if (request.flags & OFN_FILEMUSTEXIST) line += " mustexist";
    if (request.flags & OFN_CREATEPROMPT) line += " createprompt";
    Print(line);
    openModals_.push_back({ModalKind::FileDialog, "file dialog " + title});
    NoteModalOpened();
    UseWaitingAnswers();
}

void ScriptRunner::OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) {
    SyncModals();
    std::string name = "dialog " + std::to_string(dialogTemplate.id) + " " +
                       QuoteText(platform::ToUtf8(
                           dialogTemplate.caption != nullptr ? dialogTemplate.caption : u""));
    Print(name + EditTexts(dialog, dialogTemplate));
    openModals_.push_back({ModalKind::Dialog, name, 0, dialog});
    NoteModalOpened();
    UseWaitingAnswers();
}

void ScriptRunner::CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) {
    for (auto it = openModals_.begin(); it != openModals_.end(); ++it) {
        if (it->kind == ModalKind::Dialog && it->dialog == dialog) {
            openModals_.erase(it);
            break;
        }
    }
    Print("dialog " + std::to_string(dialogTemplate.id) + " ended " + std::to_string(result) +
          EditTexts(dialog, dialogTemplate));
}

void ScriptRunner::SerialRead(std::string_view port, bool ok, DWORD bytes) {
    std::string line = "poll ";
    line += port.empty() ? std::string_view("none") : port;
    line += ok ? " " + std::to_string(bytes) : std::string(" failed");
    Print(line);
}

ScriptRunner::Step ScriptRunner::Execute(const Statement& s) {
    watchdogLine = s.line;
    if (!Silent(s.action)) Print("> " + s.text);
    return std::visit([&](const auto& action) { return Do(s, action); }, s.action);
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const MapPort& a) {
    // Mapping a port again replaces its receiver: a source still open on the old one dies.
    if (auto it = ports_.find(a.port); it != ports_.end() && it->second.port) {
        it->second.port->Unplug();
    }
    Mapping mapping{a.kind, nullptr, a.kind == PortKind::Source ? a.data : ""};
    if (a.kind == PortKind::Bytes || a.kind == PortKind::File) {
        std::string bytes = a.data;
        if (a.kind == PortKind::File) {
            std::ifstream file(a.data, std::ios::binary);
            if (!file) Fail(&s, "cannot read " + a.data);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        mapping.port = std::make_shared<ScriptedPort>(clock_);
        if (a.repeat) {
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
    ScriptedPort& port = ScriptedPortOf(s, a.port);
    if (port.Repeating()) Fail(&s, "port " + std::to_string(a.port) + " repeats its bytes");
    if (port.Unplugged()) Fail(&s, "port " + std::to_string(a.port) + " is unplugged");
    port.Feed(a.bytes);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const UnplugPort& a) {
    ScriptedPortOf(s, a.port).Unplug();
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const SendCommand& a) {
    PostMessageW(InputTarget(s), WM_COMMAND, MAKEWPARAM(a.id, 0), 0);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const MenuCommand& a) {
    HWND target = InputTarget(s);
    const MenuResource* menu = platform::ShownMenu();
    if (menu == nullptr) Fail(&s, "the program shows no menu");
    UINT id = 0;
    std::string error;
    if (!FindMenuCommand(menu->items, a.path, id, error)) Fail(&s, error);
    PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const PressKey& a) {
    // With Alt held the device reports a system key, as accelerators with Alt expect.
    UINT message = (a.modifiers & MOD_ALT) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    platform::PostKeyMessage(InputTarget(s), message, a.key, a.modifiers);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const Stylus& a) {
    WPARAM held = a.message == WM_LBUTTONUP ? 0 : kLeftButtonHeld;
    PostMessageW(InputTarget(s), a.message, held,
                 MAKELPARAM(static_cast<WORD>(a.x), static_cast<WORD>(a.y)));
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const Tap& a) {
    HWND target = InputTarget(s);
    LPARAM point = MAKELPARAM(static_cast<WORD>(a.x), static_cast<WORD>(a.y));
    PostMessageW(target, WM_LBUTTONDOWN, kLeftButtonHeld, point);
    PostMessageW(target, WM_LBUTTONUP, 0, point);
    return Step::Yield;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const AnswerBox& a) {
    const OpenModal* box = InnermostModal();
    if (box == nullptr || box->kind != ModalKind::Box) {
        std::string open = DescribeOpenModal();
        Fail(&s, "no message box is open" + (open.empty() ? "" : "; open: " + open));
    }
    if (!BoxOffers(box->boxType, a.result)) {
        Fail(&s, box->description + " has no " + AnswerName(a.result) + " button");
    }
    openModals_.pop_back();
    // The modal loop ends as soon as its GetMessageW sees the close.
    platform::CloseModal(a.result);
    return Step::Yield;
}

// An answer goes to the file dialog or dialog that is open, else waits for the next one.
ScriptRunner::Step ScriptRunner::Do(const Statement& s, const AnswerFile&) {
    fileAnswers_.push_back(&s);
    return UseWaitingAnswers();
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const AnswerDialog&) {
    dialogAnswers_.push_back(&s);
    return UseWaitingAnswers();
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const RunCycles& a) {
    if (a.untilIdle) {
        runIdle_ = &s;
        runIdlePaints_ = 0;
    } else {
        paintsLeft_ = a.count;
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement&, const AdvanceClock& a) {
    clock_.AdvanceMilliseconds(a.milliseconds);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement&, const WaitSeconds& a) {
    waitUntil_ = Stage::Clock::now() + std::chrono::seconds(a.seconds);
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const DumpFields& a) {
    for (const std::string& name : a.names) {
        std::string value;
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
    const Box& last = boxes_.back();
    if (last.caption != a.caption || last.text != a.text) {
        Fail(&s, "expected " + wanted + ", the last was box " + QuoteText(last.caption) + " " +
                     QuoteText(last.text));
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectSent& a) {
    const std::string& written = ScriptedPortOf(s, a.port).Written();
    if (written != a.bytes) {
        Fail(&s, "expected the program to have sent " + QuoteText(a.bytes) + " to port " +
                     std::to_string(a.port) + ", it sent " + QuoteText(written));
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const ExpectLine& a) {
    const platform::LineSettings& line = ScriptedPortOf(s, a.port).Line();
    if (line.baudRate != a.line.baudRate || line.byteSize != a.line.byteSize ||
        line.parity != a.line.parity || line.stopBits != a.line.stopBits) {
        Fail(&s, "expected line " + ShowLine(a.line) + " on port " + std::to_string(a.port) +
                     ", found " + ShowLine(line));
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::Do(const Statement& s, const Screenshot& a) {
    if (!stage_->Screenshot(a.path)) Fail(&s, "cannot write " + a.path);
    return Step::Next;
}

HWND ScriptRunner::InputTarget(const Statement& s) {
    SyncModals();
    if (platform::ModalDepth() > 0) Fail(&s, DescribeOpenModal() + " was not answered");
    HWND main = platform::MainWindow();
    if (main == nullptr) Fail(&s, "there is no main window to send input to");
    return main;
}

ScriptedPort& ScriptRunner::ScriptedPortOf(const Statement& s, int port) {
    auto it = ports_.find(port);
    if (it == ports_.end() || !it->second.port) {
        Fail(&s, "port " + std::to_string(port) + " is not mapped to scripted bytes");
    }
    return *it->second.port;
}

void ScriptRunner::SyncModals() {
    size_t depth = static_cast<size_t>(platform::ModalDepth());
    if (openModals_.size() > depth) openModals_.resize(depth);
}

const ScriptRunner::OpenModal* ScriptRunner::InnermostModal() {
    SyncModals();
    if (openModals_.empty() || openModals_.size() != static_cast<size_t>(platform::ModalDepth())) {
        return nullptr;
    }
    return &openModals_.back();
}

std::string ScriptRunner::DescribeOpenModal() {
    if (platform::ModalDepth() == 0) return "";
    const OpenModal* modal = InnermostModal();
    return modal != nullptr ? modal->description
                            : "a modal window the script front end does not know";
}

bool ScriptRunner::AnswerWaiting() {
    const OpenModal* modal = InnermostModal();
    if (modal == nullptr) return false;
    return (modal->kind == ModalKind::FileDialog && !fileAnswers_.empty()) ||
           (modal->kind == ModalKind::Dialog && !dialogAnswers_.empty());
}

ScriptRunner::Step ScriptRunner::UseWaitingAnswers() {
    while (AnswerWaiting()) {
        if (PauseBeforeDelivery()) return Step::Next;
        if (UseWaitingAnswer() == Step::Yield) return Step::Yield;
    }
    return Step::Next;
}

ScriptRunner::Step ScriptRunner::UseWaitingAnswer() {
    const OpenModal* modal = InnermostModal();
    if (modal->kind == ModalKind::FileDialog) {
        const Statement* s = fileAnswers_.front();
        fileAnswers_.pop_front();
        const auto& answer = std::get<AnswerFile>(s->action);
        openModals_.pop_back();
        if (answer.cancel) {
            platform::CloseModal(IDCANCEL);
        } else {
            platform::ConfirmFileDialog(platform::FromUtf8(answer.path));
        }
        return Step::Yield;
    }
    const Statement* s = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    const auto& answer = std::get<AnswerDialog>(s->action);
    std::string control = std::to_string(answer.control);
    if (answer.press) {
        if (!platform::PressDialogControl(modal->dialog, answer.control)) {
            Fail(s, modal->description + " has no button " + control);
        }
        // The press reaches the dialog through its loop; later answers wait for it.
        return Step::Yield;
    }
    if (!platform::SetDialogControlText(modal->dialog, answer.control,
                                        platform::FromUtf8(answer.text))) {
        std::u16string text;
        bool exists = platform::DialogControlText(modal->dialog, answer.control, text);
        Fail(s, exists ? "control " + control + " of " + modal->description +
                             " is not an edit control that takes text"
                       : modal->description + " has no control " + control);
    }
    stage_->Typed(modal->dialog, answer.control);
    return Step::Next;
}

bool ScriptRunner::PauseBeforeDelivery() {
    if (options_.pace.count() <= 0) return false;
    Stage::Clock::time_point now = Stage::Clock::now();
    if (now < deliveryDue_) {
        if (!waitUntil_ || *waitUntil_ < deliveryDue_) waitUntil_ = deliveryDue_;
        return true;
    }
    deliveryDue_ = now + options_.pace;
    return false;
}

void ScriptRunner::NoteModalOpened() {
    if (options_.pace.count() > 0)
        deliveryDue_ = std::max(deliveryDue_, Stage::Clock::now() + options_.pace);
}

std::string ScriptRunner::EditTexts(HWND dialog, const DialogTemplate& dialogTemplate) {
    std::string texts;
    for (const DialogControl& control : dialogTemplate.controls) {
        std::u16string text;
        if (control.kind != DialogControlKind::Edit ||
            !platform::DialogControlText(dialog, control.id, text)) {
            continue;
        }
        texts += " " + std::to_string(control.id) + "=" + QuoteText(platform::ToUtf8(text));
    }
    return texts;
}

void ScriptRunner::CheckAnswersUsed() {
    if (!fileAnswers_.empty()) Fail(fileAnswers_.front(), "no file dialog took this answer");
    if (!dialogAnswers_.empty()) Fail(dialogAnswers_.front(), "no dialog took this answer");
}

bool ScriptRunner::OpenSource(int port, std::unique_ptr<platform::SerialSource>& source) {
    auto it = ports_.find(port);
    if (it == ports_.end()) return false;  // the platform's table decides
    const Mapping& mapping = it->second;
    switch (mapping.kind) {
        case PortKind::Bytes:
        case PortKind::File:
            source = mapping.port->Unplugged() ? nullptr
                                               : std::make_unique<ScriptedSource>(mapping.port);
            break;
        case PortKind::Source:
            source = platform::OpenSourceNamed(mapping.sourceName);
            break;
        case PortKind::None:
            source = nullptr;
            break;
    }
    return true;
}

void ScriptRunner::Print(std::string_view line) {
    *options_.transcript << line << std::endl;
}

void ScriptRunner::Fail(const Statement* at, std::string_view message) {
    options_.transcript->flush();
    std::ostream& err = *options_.errors;
    if (!options_.programName.empty()) err << options_.programName << ": ";
    err << options_.scriptName;
    if (at != nullptr) err << ":" << at->line;
    err << ": ";
    if (at != nullptr) err << at->text << ": ";
    err << message << std::endl;
    // The program is somewhere inside its message loop: leave without unwinding it.
    std::fflush(nullptr);
    std::_Exit(kRunFailedExit);
}

}  // namespace script
