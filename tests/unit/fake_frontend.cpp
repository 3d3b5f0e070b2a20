/*
 * Plays the user and the serial hardware, so that modal code runs to its end without a person.
 * Message boxes and file dialogs are answered inside the call that opens them, while a program
 * dialog is only recorded on opening and gets its queued answers later, one per idle turn. Answer
 * queues are used up from the front, so they must be filled before the code under test asks.
 * Serial sources share their port data with the test, which can queue blocks and inspect writes
 * while a port is open.
 */
#include "tests/unit/fake_frontend.h"

#include <algorithm>
#include <cstring>

#include "base/app_state.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text_encoding.h"
#include "platform/windows/windowing.h"

namespace testing_support {

// The order matters: owed paints go out first, then dialog answers, and only a turn with neither
// ends a modal or the loop.
platform::IdleAction FakeFrontEnd::Idle(bool paintPending) {
    ++idleCalls;
    if (paintPending && paintsToHandOut > 0) {
        --paintsToHandOut;
        return platform::IdleAction::Paint;
    }
    // Boxes and file dialogs end as they open, so an open dialog is the innermost modal.
    if (platform::ModalDepth() > 0 && !openDialogs.empty() && !dialogAnswers.empty()) {
        DialogAnswer answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        HWND dialog = openDialogs.back();
        bool taken = answer.typed
                         ? platform::SetDialogControlText(dialog, answer.control, answer.text)
                         : platform::PressDialogControl(dialog, answer.control);
        // A refused answer is used up all the same, so the next turn moves on instead of trying it
        // forever.
        if (!taken) ++refusedDialogAnswers;
        return platform::IdleAction::Continue;
    }
    // Nothing more to do: a test that reaches here with nothing to deliver would wait forever,
    // so it ends the innermost modal or asks the loop to quit.
    if (platform::ModalDepth() > 0) {
        platform::CloseModal(IDCANCEL);
    } else {
        PostQuitMessage(0);
    }
    return platform::IdleAction::Continue;
}

void FakeFrontEnd::OpenMessageBox(HWND, std::u16string_view text, std::u16string_view caption,
                                  UINT) {
    boxes.push_back({platform::ToUtf8(caption), platform::ToUtf8(text), platform::ModalDepth()});
    // Runs before the answer is taken, so the callback can still queue the result for this very
    // box.
    if (onBox) onBox(boxes.back());
    int answer = IDOK;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    platform::CloseModal(answer);
}

void FakeFrontEnd::OpenFileDialog(const platform::FileDialogRequest& request) {
    fileDialogs.push_back(request);
    std::u16string answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    // An empty queue and a queued empty name both end up here.
    if (answer.empty()) {
        platform::CloseModal(IDCANCEL);
    } else {
        platform::ConfirmFileDialog(answer);
    }
}

namespace {

// Controls whose text the platform does not give are left out, so a missing id differs from an
// empty text.
std::map<int, std::u16string> EditTexts(HWND dialog, const DialogTemplate& dialogTemplate) {
    std::map<int, std::u16string> texts;
    for (const DialogControl& control : dialogTemplate.controls) {
        std::u16string text;
        if (control.kind == DialogControlKind::Edit &&
            platform::DialogControlText(dialog, control.id, text)) {
            texts[control.id] = text;
        }
    }
    return texts;
}

}  // namespace

void FakeFrontEnd::OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) {
    RECT rect{};
    GetWindowRect(dialog, &rect);
    std::u16string_view caption = dialogTemplate.caption != nullptr ? dialogTemplate.caption : u"";
    dialogs.push_back({dialogTemplate.id,
                       dialog,
                       platform::ToUtf8(caption),
                       platform::ModalDepth(),
                       rect,
                       EditTexts(dialog, dialogTemplate),
                       false,
                       0,
                       {}});
    openDialogs.push_back(dialog);
}

void FakeFrontEnd::CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) {
    // Searches from the newest entry and skips ended ones, so a handle value used again by a later
    // dialog does not overwrite the older record.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (it->handle == dialog && !it->ended) {
            it->ended = true;
            it->result = result;
            it->editTextsAtEnd = EditTexts(dialog, dialogTemplate);
            break;
        }
    }
    std::erase(openDialogs, dialog);
}

void FakeFrontEnd::SerialRead(std::string_view port, bool, DWORD) {
    ++serialReads;
    serialReadPorts.emplace_back(port);
}

std::vector<std::string> FakeFrontEnd::BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes) texts.push_back(box.caption + ": " + box.text);
    return texts;
}

namespace {

class FakeSource : public platform::SerialSource {
  public:
    explicit FakeSource(std::shared_ptr<FakePortData> data) : data_(std::move(data)) {}
    bool GetLine(platform::LineSettings& line) override {
        line = data_->line;
        return true;
    }
    bool SetLine(const platform::LineSettings& line) override {
        if (data_->refuseLine) return false;
        data_->line = line;
        return true;
    }
    void Purge() override { ++data_->purges; }
    // A dead port fails; a port with nothing queued succeeds with 0 bytes. Each call uses up one
    // whole block: with 10 bytes queued and room for 4, 4 are delivered and the other 6 are
    // dropped.
    bool Read(BYTE* buffer, DWORD size, DWORD* got) override {
        *got = 0;
        if (data_->dead) return false;
        if (data_->blocks.empty()) return true;
        std::string block = data_->blocks.front();
        data_->blocks.pop_front();
        DWORD n = static_cast<DWORD>(std::min<size_t>(block.size(), size));
        std::memcpy(buffer, block.data(), n);
        *got = n;
        return true;
    }
    bool Write(const BYTE* buffer, DWORD size, DWORD* written) override {
        data_->written.append(reinterpret_cast<const char*>(buffer), size);
        // The line settings are copied with the bytes, so a later SetLine does not change what
        // this write shows.
        data_->writes.push_back(
            {std::string(reinterpret_cast<const char*>(buffer), size), data_->line});
        *written = size;
        return true;
    }

  private:
    std::shared_ptr<FakePortData> data_;
};

}  // namespace

void InstallFakePorts(std::map<int, std::shared_ptr<FakePortData>>& ports) {
    // The map is looked up at each open, so a test may add ports after installing. An unknown port
    // leaves source unset, yet the factory still returns true.
    platform::SetSerialSourceFactory(
        [&ports](int port, std::unique_ptr<platform::SerialSource>& source) {
            auto it = ports.find(port);
            if (it != ports.end()) {
                ++it->second->opens;
                source = std::make_unique<FakeSource>(it->second);
            }
            return true;
        });
}

// The front end goes in last, so neither reset can undo it. It is passed by address and has to
// outlive its use by the platform.
void ResetAll(FakeFrontEnd& frontEnd) {
    platform::ResetPlatform();
    ResetAppState();
    platform::SetFrontEnd(&frontEnd);
}

}  // namespace testing_support
