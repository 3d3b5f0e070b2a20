// An on-screen keyboard for the tests: a platform input context that Qt loads as it would a
// phone's keyboard (QT_IM_MODULE=recording), and that counts being shown and hidden.
#pragma once

#include <QtGui/qpa/qplatforminputcontext.h>

namespace qt_testing {

class RecordingKeyboard : public QPlatformInputContext {
  public:
    RecordingKeyboard();
    ~RecordingKeyboard() override;

    // The keyboard Qt loaded, or null when it loaded none.
    static RecordingKeyboard* Loaded();

    bool isValid() const override { return true; }
    void showInputPanel() override;
    void hideInputPanel() override;
    bool isInputPanelVisible() const override { return visible; }

    bool visible = false;
    int shows = 0;
    int hides = 0;
};

}  // namespace qt_testing
