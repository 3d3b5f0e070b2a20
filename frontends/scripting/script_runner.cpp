// The script runner as a front end: it plays the statements from the message loop's idle
// calls, writes what the program shows into the transcript, and serves the scripted ports.
#include "frontends/scripting/script_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frontends/scripting/run_timeout.h"
#include "frontends/scripting/standard_streams.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/serial/serial_source.h"
#include "platform/text/text_encoding.h"
#include "platform/windows/windowing.h"

namespace script {
namespace {

// Plays a script against the program from inside its message loop. Start installs the platform
// hooks and runs the leading lines that need no program, Idle plays the rest, and Finish deals
// with whatever is left once the program has returned. Between idle calls the position lives in
// members: next_, a deadline in waitUntil_, and paints still owed in paintsLeft_ or runIdle_; Idle
// settles these before it takes another statement. The Open callbacks write a modal window to the
// transcript and push it on openModals_, where answers find it. Fail ends the process, so code
// after a failed check never runs.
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

// Lines that hand the program input or answer a message box: the pace comes before each.
bool Delivers(const Action& action) {
    // AnswerFile and AnswerDialog are left out because their statements only queue an answer; the
    // pace applies when a window takes it.
    return std::holds_alternative<SendCommand>(action) ||
           std::holds_alternative<MenuCommand>(action) ||
           std::holds_alternative<PressKey>(action) || std::holds_alternative<Stylus>(action) ||
           std::holds_alternative<Tap>(action) || std::holds_alternative<AnswerBox>(action);
}

}  // namespace

// Tries each name on formatField and throws the value away, so the formatter must be callable by
// now. A name used on two lines is reported for both.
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

// The initializers run in the order the members are declared, so stage_ can read options_ and
// point at headless_. The options parameter has been moved from by then; only options_ holds the
// values. statements_ must not change after this: runIdle_ and the answer queues point into it.
ScriptRunner::ScriptRunner(Script script, RunnerOptions options)
    : statements_(std::move(script.statements)),
      timeoutSeconds_(script.timeoutSeconds),
      options_(std::move(options)),
      stage_(options_.stage != nullptr ? options_.stage : &headless_) {
    if (options_.transcript == nullptr) options_.transcript = &StandardOutput();
    if (options_.errors == nullptr) options_.errors = &StandardError();
}

ScriptRunner::~ScriptRunner() {
    // The source factory and tick source installed by Start capture this, so they have to be gone
    // before the members are.
    DisarmRunTimeout();
    platform::SetSerialSourceFactory(nullptr);
    platform::SetTickSource(nullptr);
    platform::SetFrontEnd(nullptr);
}

void ScriptRunner::Start() {
    platform::SetFrontEnd(options_.frontEnd != nullptr ? options_.frontEnd : this);
    platform::SetSerialSourceFactory(
        [this](int port, std::unique_ptr<platform::SerialSource>& source) {
            return OpenSource(port, source);
        });
    // The program's clock is the script's: the ports' line time and "clock" statements.
    platform::SetTickSource([this] { return static_cast<uint64_t>(clock_.micros / 1000); });

    // With both names set, the timeout's prefix reads "program: script", the same start as the
    // messages of Fail.
    std::string prefix = options_.scriptName;
    if (!options_.programName.empty()) prefix = options_.programName + ": " + prefix;
    ArmRunTimeout(prefix, timeoutSeconds_);

    // Stops at the first line that needs the program, even if later ones do not, which keeps the
    // script's order. The returned Step is dropped because no message loop is running yet to yield
    // to.
    while (next_ < statements_.size() && !NeedsProgram(statements_[next_].action)) {
        Execute(statements_[next_++]);
    }
}

int ScriptRunner::Finish(int programExitCode) {
    // closed_ means Idle already played the script to its end, so nothing is left to run here.
    if (!closed_) {
        // The program ended by itself (an exit command, say): what is left may still look at
        // its state, but nothing can drive it any more.
        ended_ = true;
        Print("program ended");
        // ended_ is set before this loop so that an "expect ended" line passes. A line that needs
        // the program fails with its own text and number.
        while (next_ < statements_.size()) {
            const Statement& s = statements_[next_++];
            if (NeedsProgram(s.action)) Fail(&s, "the program has ended");
            Execute(s);
        }
    }
    // An answer queued for a window that never came fails the run here, even when every line has
    // been played.
    CheckAnswersUsed();
    // The program's own code appears only in the message: an exit with 7 still returns
    // kRunFailedExit, which is 1.
    if (programExitCode != 0) {
        *options_.errors << options_.programName << ": the program ended with exit code "
                         << programExitCode << std::endl;
        return kRunFailedExit;
    }
    return 0;
}

platform::IdleAction ScriptRunner::Idle(bool paintPending) {
    // Bounds the whole run, waits included. With the default budget of 1,000,000, call 1,000,001
    // fails.
    if (++idleCalls_ > options_.idleBudget) {
        Fail(nullptr,
             "the script used up its " + std::to_string(options_.idleBudget) + " idle cycles");
    }
    // The close was posted by an earlier idle call. Being asked again means the program is still
    // looping, so the first such call is already a failure. SyncModals comes first so that the
    // message names a window that is really open.
    if (closed_) {
        SyncModals();
        std::string open = DescribeOpenModal();
        Fail(nullptr, "the program did not end when the script closed its window" +
                          (open.empty() ? std::string() : "; open: " + open));
    }
    // Each pass settles what is pending in a fixed order: the wait, queued answers, owed paints,
    // "run idle", then the next statement. A statement that returns Next leads to another pass
    // within the same idle call.
    for (;;) {
        if (waitUntil_) {
            if (stage_->Now() < *waitUntil_) return stage_->PassTime(*waitUntil_, paintPending);
            waitUntil_.reset();
        }
        // Answers the script gave before their window opened come before its next lines.
        if (UseWaitingAnswers() == Step::Yield) return platform::IdleAction::Continue;
        if (waitUntil_) continue;  // the pace holds the answer back
        // After "run 3" three paints are handed out, one per idle call. An action other than Paint
        // is passed on without using up the count.
        if (paintsLeft_ > 0) {
            if (paintPending) {
                platform::IdleAction action = stage_->ScriptedPaint();
                if (action == platform::IdleAction::Paint) --paintsLeft_;
                return action;
            }
            paintsLeft_ = 0;  // nothing waits for a paint: the run ends early
        }
        // Holds the script until an idle call comes with no paint pending. Only real paints count
        // towards the cap: at 10,000, paint 10,001 fails and names the "run idle" line.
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
        // next_ has not moved yet, so a line the pace holds back is tried again. The continue
        // returns to the top, where the deadline just set makes Idle pass the time.
        if (Delivers(s.action) && PauseBeforeDelivery()) continue;
        ++next_;
        if (Execute(s) == Step::Yield) return platform::IdleAction::Continue;
    }

    SyncModals();
    // Asks the platform for the depth instead of counting openModals_, so a modal window the
    // runner was not told about counts too.
    if (platform::ModalDepth() > 0) {
        Fail(nullptr, "the script ended with " + DescribeOpenModal() + " unanswered");
    }
    CheckAnswersUsed();
    HWND main = platform::MainWindow();
    if (main == nullptr) Fail(nullptr, "the script ended but there is no main window to close");
    Print("script ended");
    // Tells the next Idle that the program is overdue, and Finish that the script is complete.
    closed_ = true;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return platform::IdleAction::Continue;
}

void ScriptRunner::OpenMessageBox(HWND, std::u16string_view text, std::u16string_view caption,
                                  UINT type) {
    // Drops windows that closed by themselves, so that the new one is pushed on top of those still
    // open.
    SyncModals();
    Box box{platform::ToUtf8(caption), platform::ToUtf8(text), type};
    std::string line = "box " + QuoteText(box.caption) + " " + QuoteText(box.text);
    // A plain OK box prints no button words. A set without a name prints its number:
    // MB_RETRYCANCEL gives " buttons 5".
    if ((type & 0xF) != MB_OK) {
        const char* buttons = ButtonsOf(type);
        line += buttons != nullptr ? " " + std::string(buttons)
                                   : " buttons " + std::to_string(type & 0xF);
    }
    Print(line);
    openModals_.push_back(
        {ModalKind::Box, "box " + QuoteText(box.caption) + " " + QuoteText(box.text), type});
    // Kept after the box is answered, because "expect box" looks at the last one that appeared.
    // The move comes last since the lines above still read the strings.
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
    // Must come before UseWaitingAnswers, or a paced run would answer the window the moment it
    // opens. An answer held back stays queued, and Idle tries it again.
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
    // Searches by handle instead of taking the last entry. Finding none is fine: the entry may
    // have been dropped already, and the end is still printed.
    for (auto it = openModals_.begin(); it != openModals_.end(); ++it) {
        if (it->kind == ModalKind::Dialog && it->dialog == dialog) {
            openModals_.erase(it);
            break;
        }
    }
    Print("dialog " + std::to_string(dialogTemplate.id) + " ended " + std::to_string(result) +
          EditTexts(dialog, dialogTemplate));
}

// Prints "poll none failed" for a failed read without a port name, and the byte count after a read
// that worked, zero included.
void ScriptRunner::SerialRead(std::string_view port, bool ok, DWORD bytes) {
    std::string line = "poll ";
    line += port.empty() ? std::string_view("none") : port;
    line += ok ? " " + std::to_string(bytes) : std::string(" failed");
    Print(line);
}

// Returning false also starts the next pause, so call this once per delivery. With a pace of 500
// ms, an input at 0 makes the next due at 500; a try at 200 sets waitUntil_ to 500 and returns
// true, and the try at 500 goes through and moves the due time to 1000. A later deadline already
// in waitUntil_ is kept.
bool ScriptRunner::PauseBeforeDelivery() {
    if (options_.pace.count() <= 0) return false;
    Stage::Clock::time_point now = stage_->Now();
    if (now < deliveryDue_) {
        if (!waitUntil_ || *waitUntil_ < deliveryDue_) waitUntil_ = deliveryDue_;
        return true;
    }
    deliveryDue_ = now + options_.pace;
    return false;
}

void ScriptRunner::NoteModalOpened() {
    // The maximum means an opening window can only push the due time back: input at 0 with a pace
    // of 500 ms gives 500, and a window opening at 100 makes it 600.
    if (options_.pace.count() > 0)
        deliveryDue_ = std::max(deliveryDue_, stage_->Now() + options_.pace);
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

// False means the script has no say about this port. True with a null source means it has, and
// there is nothing to open.
bool ScriptRunner::OpenSource(int port, std::unique_ptr<platform::SerialSource>& source) {
    auto it = ports_.find(port);
    if (it == ports_.end()) return false;  // the platform's table decides
    const Mapping& mapping = it->second;
    switch (mapping.kind) {
        case PortKind::Bytes:
        case PortKind::File:
            // Each open makes a new source on the same shared ScriptedPort, so closing and
            // reopening does not start the port afresh.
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

// Writes "program: script:12: statement: message"; a null statement leaves out the line number and
// the text. The transcript is flushed first so that the error follows it when both go to one
// terminal.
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
    // _Exit runs no destructors or exit handlers and flushes nothing by contract, hence the fflush
    // before it.
    std::_Exit(kRunFailedExit);
}

}  // namespace script
