// The shell's input panel as the platform's on-screen keyboard, through Qt's input method. On
// a desktop without one, showing and hiding change nothing and the panel is tracked state only.
#pragma once

#include <QObject>

#include "platform/frontend.h"

namespace qtfront {

class InputPanel {
  public:
    // Follows the keyboard as the person opens and closes it. Needs the QGuiApplication.
    InputPanel();

    // Shows or hides the keyboard when the program opened or closed the input panel.
    void Follow(const platform::ShellState& shell);

  private:
    QObject context_;    // ends the connection to the input method with this
    bool open_ = false;  // the state last shown or seen
};

}  // namespace qtfront
