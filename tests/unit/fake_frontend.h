// A front end for unit tests: records every message box and answers it at once, hands out a
// set number of paints, and lets tests feed serial ports block by block.
#pragma once

#include <deque>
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
    std::deque<int> answers;  // results for the next boxes; IDOK when empty
    int paintsToHandOut = 0;  // Idle hands out this many pending paints, then stops
    int idleCalls = 0;
    int serialReads = 0;
    std::vector<std::string> serialReadPorts;

    platform::IdleAction Idle(bool paintPending) override;
    void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                        UINT type) override;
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
