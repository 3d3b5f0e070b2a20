// The front end of the benchmarks: nobody is there, so every modal window (the start-up
// warning, a load's message) closes at once and every paint is handed out.
#pragma once

#include "platform/frontend.h"
#include "platform/platform.h"

class BenchFrontEnd : public platform::FrontEnd {
  public:
    platform::IdleAction Idle(bool paintPending) override {
        if (platform::ModalDepth() > 0) {
            platform::CloseModal(IDOK);
            return platform::IdleAction::Continue;
        }
        return paintPending ? platform::IdleAction::Paint : platform::IdleAction::Continue;
    }
    void OpenMessageBox(HWND, std::u16string_view, std::u16string_view, UINT) override {}
};
