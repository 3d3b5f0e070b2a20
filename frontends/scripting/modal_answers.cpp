// The modal windows a script answers: which are open as the runner knows them, and the file
// and dialog answers that wait for theirs.
#include "frontends/scripting/script_runner.h"
#include "platform/text/text_encoding.h"

namespace script {

// Forgets modals that have closed since the last look. The cut is from the back, so the innermost
// records go first; a depth greater than the list leaves it as it is.
void ScriptRunner::SyncModals() {
    size_t depth = static_cast<size_t>(platform::ModalDepth());
    if (openModals_.size() > depth) openModals_.resize(depth);
}

// Null when nothing is open and also when the platform has more modals open than were recorded:
// with depth 2 and one record, that record is the outer window's and would describe the wrong one.
// The pointer goes into openModals_, so it is stale once that entry is popped.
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

// An answer waits only for the kind of window in front: a dialog answer stays queued while a file
// dialog is innermost.
bool ScriptRunner::AnswerWaiting() {
    const OpenModal* modal = InnermostModal();
    if (modal == nullptr) return false;
    return (modal->kind == ModalKind::FileDialog && !fileAnswers_.empty()) ||
           (modal->kind == ModalKind::Dialog && !dialogAnswers_.empty());
}

// Setting a text lets the loop go on, so two texts for one dialog can be given in one pass; a
// press or a file answer yields at once.
ScriptRunner::Step ScriptRunner::UseWaitingAnswers() {
    while (AnswerWaiting()) {
        if (PauseBeforeDelivery()) return Step::Next;
        if (UseWaitingAnswer() == Step::Yield) return Step::Yield;
    }
    return Step::Next;
}

// Call only after AnswerWaiting() is true: the modal and the front of its queue are used
// unchecked.
ScriptRunner::Step ScriptRunner::UseWaitingAnswer() {
    const OpenModal* modal = InnermostModal();
    if (modal->kind == ModalKind::FileDialog) {
        const Statement* s = fileAnswers_.front();
        fileAnswers_.pop_front();
        const auto& answer = std::get<AnswerFile>(s->action);
        // From here `modal` dangles; the rest of this branch reads only the statement.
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
        // A second lookup, made only to tell a missing control from one that takes no text.
        std::u16string text;
        bool exists = platform::DialogControlText(modal->dialog, answer.control, text);
        Fail(s, exists ? "control " + control + " of " + modal->description +
                             " is not an edit control that takes text"
                       : modal->description + " has no control " + control);
    }
    stage_->Typed(modal->dialog, answer.control);
    return Step::Next;
}

// Reports just the first answer left in each queue.
void ScriptRunner::CheckAnswersUsed() {
    if (!fileAnswers_.empty()) Fail(fileAnswers_.front(), "no file dialog took this answer");
    if (!dialogAnswers_.empty()) Fail(dialogAnswers_.front(), "no dialog took this answer");
}

}  // namespace script
