// The script runner: plays a parsed script against the running program from inside the
// message loop's idle calls, answers its modal windows, serves its scripted serial ports and
// writes the transcript. vela5-script (frontends/script/) runs it on its own headless stage;
// the window's play mode (frontends/qt/) runs it on the window.
//
// In this folder: script_words and script_parser (the language), script_file (loading one),
// script_runner (the runner as a front end), script_statements (what each statement does),
// modal_answers, scripted_port (ports on a virtual clock), menu_path, stage with screenshot,
// run_timeout, and program_under_script.h (the start-up both front ends share).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/scripting/script_parser.h"
#include "frontends/scripting/scripted_port.h"
#include "frontends/scripting/stage.h"
#include "platform/frontend.h"

namespace script {

// Formats one field of the program's state by name; false for an unknown name.
using FieldFormatter = std::function<bool(std::string_view name, std::string& value)>;

// Exit status of a run that went wrong while it ran (a failed expectation, an unanswered
// modal, a script that would hang, the timeout). Errors found before the run use
// kScriptErrorExit.
constexpr int kRunFailedExit = 1;
constexpr int kScriptErrorExit = 2;

struct RunnerOptions {
    std::string programName;  // prefixes every error message
    std::string scriptName;   // as the user named the script
    FieldFormatter formatField;
    std::ostream* transcript = nullptr;
    std::ostream* errors = nullptr;
    int64_t idleBudget = 1'000'000;  // idle calls in the whole run
    int64_t runIdleCap = 10'000;     // paints one "run idle" may hand out
    // Where the run plays (not owned); the headless stage when null.
    Stage* stage = nullptr;
    // The front end the platform talks to, when it is not the runner itself but one that
    // passes the calls on to it (play mode).
    platform::FrontEnd* frontEnd = nullptr;
    // The least real time between two inputs or answers, and between a modal window opening
    // and its answer, so that a person can follow the run.
    std::chrono::milliseconds pace{0};
};

// Appends an error for every field name of a dump or expect line that `formatField` does
// not know.
void CheckFieldNames(const Script& script, const FieldFormatter& formatField,
                     std::vector<ScriptError>& errors);

class ScriptRunner : public platform::FrontEnd {
  public:
    ScriptRunner(Script script, RunnerOptions options);
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Installs the front end and the serial source factory, arms the script's timeout, then
    // runs the lines that come before the first one that needs the program.
    void Start();
    // Called when the program's entry returned: runs what is left of the script if the
    // program ended on its own, and gives the process's exit status.
    int Finish(int programExitCode);

    platform::IdleAction Idle(bool paintPending) override;
    void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                        UINT type) override;
    void OpenFileDialog(const platform::FileDialogRequest& request) override;
    void OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) override;
    void CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) override;
    void SerialRead(std::string_view port, bool ok, DWORD bytes) override;

  private:
    enum class Step {
        Next,   // go on with the next line
        Yield,  // input was posted or a modal closed: let the program run
    };
    struct Mapping {
        PortKind kind;
        std::shared_ptr<ScriptedPort> port;  // Bytes and File
        std::string sourceName;              // Source
    };
    struct Box {
        std::string caption;
        std::string text;
        UINT type;
    };
    enum class ModalKind { Box, FileDialog, Dialog };
    struct OpenModal {
        ModalKind kind;
        std::string description;  // as messages name it: box "Message" "text", ...
        UINT boxType = 0;
        HWND dialog = nullptr;
    };

    Step Execute(const Statement& s);
    Step Do(const Statement& s, const MapPort& a);
    Step Do(const Statement& s, const FeedPort& a);
    Step Do(const Statement& s, const UnplugPort& a);
    Step Do(const Statement& s, const SendCommand& a);
    Step Do(const Statement& s, const MenuCommand& a);
    Step Do(const Statement& s, const PressKey& a);
    Step Do(const Statement& s, const Stylus& a);
    Step Do(const Statement& s, const Tap& a);
    Step Do(const Statement& s, const AnswerBox& a);
    Step Do(const Statement& s, const AnswerFile& a);
    Step Do(const Statement& s, const AnswerDialog& a);
    Step Do(const Statement& s, const RunCycles& a);
    Step Do(const Statement& s, const AdvanceClock& a);
    Step Do(const Statement& s, const WaitSeconds& a);
    Step Do(const Statement& s, const DumpFields& a);
    Step Do(const Statement& s, const ExpectFields& a);
    Step Do(const Statement& s, const ExpectBox& a);
    Step Do(const Statement& s, const ExpectSent& a);
    Step Do(const Statement& s, const ExpectLine& a);
    Step Do(const Statement& s, const ExpectEnded& a);
    Step Do(const Statement& s, const Screenshot& a);

    // The main window, for a line that sends input; fails while a modal is open.
    HWND InputTarget(const Statement& s);
    ScriptedPort& ScriptedPortOf(const Statement& s, int port);
    // Drops the modal windows the platform has closed by itself.
    void SyncModals();
    // The innermost modal window when the script front end knows it, else null.
    const OpenModal* InnermostModal();
    // True when the innermost modal window is a file dialog or dialog with an answer waiting.
    bool AnswerWaiting();
    // Gives the innermost window the answers waiting for it, as far as the pace allows, up to
    // one that lets the program run (a confirmed or cancelled file dialog, a pressed button):
    // then Yield.
    Step UseWaitingAnswers();
    // Gives it the next one of them.
    Step UseWaitingAnswer();
    // Before an input or an answer: true when the pace holds it back, and starts the pause.
    bool PauseBeforeDelivery();
    // The pace also holds an answer back from a window that has just opened.
    void NoteModalOpened();
    // " 1004=\"text\"" for every edit control of the dialog.
    std::string EditTexts(HWND dialog, const DialogTemplate& dialogTemplate);
    std::string DescribeOpenModal();
    // Fails on the first file or dialog answer that no modal window took.
    void CheckAnswersUsed();
    bool OpenSource(int port, std::unique_ptr<platform::SerialSource>& source);

    void Print(std::string_view line);
    [[noreturn]] void Fail(const Statement* at, std::string_view message);

    std::vector<Statement> statements_;
    int timeoutSeconds_;
    RunnerOptions options_;
    size_t next_ = 0;
    VirtualClock clock_;
    std::map<int, Mapping> ports_;
    std::vector<OpenModal> openModals_;  // innermost last
    std::vector<Box> boxes_;             // every box that appeared
    // Answers for the next file dialog and the next dialog, in script order.
    std::deque<const Statement*> fileAnswers_;
    std::deque<const Statement*> dialogAnswers_;
    int64_t idleCalls_ = 0;
    int64_t paintsLeft_ = 0;              // of a "run N"
    const Statement* runIdle_ = nullptr;  // a "run idle" in progress
    int64_t runIdlePaints_ = 0;
    bool closed_ = false;  // the script ended and asked the main window to close
    bool ended_ = false;   // the program ended by itself, before the script did
    HeadlessStage headless_;
    Stage* stage_;
    // Real time passing: a "wait", or a pause before the next input or answer.
    std::optional<Stage::Clock::time_point> waitUntil_;
    Stage::Clock::time_point deliveryDue_{};  // the next input or answer, at the pace
};

}  // namespace script
