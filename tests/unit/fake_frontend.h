// A front end for unit tests: records every message box and file dialog and answers it at once,
// answers dialogs from a list, hands out a set number of paints, and lets tests feed serial
// ports block by block.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/serial/serial_source.h"

namespace testing_support {

class FakeFrontEnd : public platform::FrontEnd {
  public:
    struct Box {
        std::string caption;
        std::string text;
        int modalDepth;  // depth while the box was open (1 for a box over the main window)
    };

    std::vector<Box> boxes;
    std::deque<int> answers;                // results for the next boxes; IDOK when empty
    std::function<void(const Box&)> onBox;  // when set, called with each box before it closes
    int paintsToHandOut = 0;                // Idle hands out this many pending paints, then stops
    int idleCalls = 0;
    int serialReads = 0;
    std::vector<std::string> serialReadPorts;
    // File dialogs as they opened, and the names that answer the next ones in turn: an empty
    // name cancels, and so does a dialog that finds no answer left.
    std::vector<platform::FileDialogRequest> fileDialogs;
    std::deque<std::u16string> fileAnswers;

    // Dialogs as they opened and ended, with the texts of their edit controls at both moments.
    struct Dialog {
        UINT id;
        HWND handle;
        std::string caption;
        int modalDepth;
        RECT rect;  // where it showed, in screen pixels
        std::map<int, std::u16string> editTexts;
        bool ended = false;
        int result = 0;
        std::map<int, std::u16string> editTextsAtEnd;
    };
    // One answer to the dialog that is open: a press of `control`, or with `typed` set, `text`
    // typed into it. Each idle turn with a dialog open takes the next answer; a dialog that
    // finds none left is closed as cancelled. Answers the platform refuses are counted.
    struct DialogAnswer {
        int control;
        bool typed = false;
        std::u16string text = {};
    };
    std::vector<Dialog> dialogs;
    std::deque<DialogAnswer> dialogAnswers;
    int refusedDialogAnswers = 0;
    std::vector<HWND> openDialogs;  // innermost last

    platform::IdleAction Idle(bool paintPending) override;
    void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                        UINT type) override;
    void OpenFileDialog(const platform::FileDialogRequest& request) override;
    void OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) override;
    void CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) override;
    void SerialRead(std::string_view port, bool ok, DWORD bytes) override;

    std::vector<std::string> BoxTexts() const;
};

// One WriteFile on a port, with the line settings the port had at that moment.
struct FakeWrite {
    std::string bytes;
    platform::LineSettings line;
};

// Bytes of one serial port as a test controls them: each Read returns the next queued block
// (or fails once `dead` is set); Purge counts calls; writes are kept.
struct FakePortData {
    std::deque<std::string> blocks;
    bool dead = false;
    bool refuseLine = false;  // SetLine fails
    int purges = 0;
    std::string written;
    std::vector<FakeWrite> writes;  // the same bytes, one entry per write
    platform::LineSettings line;
    int opens = 0;
};

// Installs a serial source factory serving ports from `ports` (ports not in the map cannot be
// opened). The map must outlive the program's use of the ports.
void InstallFakePorts(std::map<int, std::shared_ptr<FakePortData>>& ports);

// Resets platform and program state and installs `frontEnd`.
void ResetAll(FakeFrontEnd& frontEnd);

}  // namespace testing_support
