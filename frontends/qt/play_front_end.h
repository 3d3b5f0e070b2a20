// Play mode: the program in its window while a script drives it in real time. The script
// runner decides (the next input, the answers, the ports, the transcript); the window shows
// it all, modal windows included, and sets the pace: a pause before each input or answer,
// paints at the display's pace, screenshots of the window itself.
#pragma once

#include <QObject>
#include <memory>

#include "frontends/qt/qt_frontend.h"
#include "frontends/scripting/script_parser.h"
#include "frontends/scripting/script_runner.h"
#include "frontends/scripting/stage.h"

namespace qtfront {

class PlayFrontEnd : public QtFrontEnd, private script::Stage {
  public:
    // The window takes the script's screen size; the caller gives the same size to
    // platform::SetScreenSize. `options` are the runner's, without stage and front end.
    PlayFrontEnd(script::Script script, script::RunnerOptions options);
    ~PlayFrontEnd() override;

    // Installs the front end, runs the lines that come before the program, shows the window.
    void Start();
    // As ScriptRunner::Finish.
    int Finish(int programExitCode) { return runner_.Finish(programExitCode); }

    platform::IdleAction Idle(bool paintPending) override;
    void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                        UINT type) override;
    void OpenFileDialog(const platform::FileDialogRequest& request) override;
    void OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) override;
    void CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) override;
    void SerialRead(std::string_view port, bool ok, DWORD bytes) override;
    // On this thread: the script's ports keep the runner's clock, and input is the script's.
    void WhileReading(const std::function<void()>& read) override { read(); }

  private:
    platform::IdleAction ScriptedPaint() override;
    platform::IdleAction PassTime(Clock::time_point until, bool paintPending) override;
    void Typed(HWND dialog, int control) override;
    bool Screenshot(const std::string& path) override;

    script::ScriptRunner runner_;
    // Keeps the person's input away from the program and its modal windows while the script
    // plays; closing the window still ends the program.
    std::unique_ptr<QObject> inputBlocker_;
};

}  // namespace qtfront
