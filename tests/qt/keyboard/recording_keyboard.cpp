/*
 * Qt asks the plugin at the bottom for the key "recording" and gets a new context, whose
 * constructor makes it the one Loaded() returns. Show and hide requests are counted even when the
 * state doesn't change, and Qt is told after the flag is set.
 */
#include "tests/qt/keyboard/recording_keyboard.h"

#include <QtGui/qpa/qplatforminputcontextplugin_p.h>

namespace qt_testing {
namespace {

RecordingKeyboard* loaded = nullptr;

}  // namespace

RecordingKeyboard::RecordingKeyboard() {
    loaded = this;
}
RecordingKeyboard::~RecordingKeyboard() {
    // A keyboard made later keeps its place here.
    if (loaded == this) loaded = nullptr;
}

RecordingKeyboard* RecordingKeyboard::Loaded() {
    return loaded;
}

void RecordingKeyboard::showInputPanel() {
    ++shows;
    visible = true;
    emitInputPanelVisibleChanged();
}

void RecordingKeyboard::hideInputPanel() {
    ++hides;
    visible = false;
    emitInputPanelVisibleChanged();
}

}  // namespace qt_testing

class RecordingKeyboardPlugin : public QPlatformInputContextPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "recording_keyboard.json")

  public:
    QPlatformInputContext* create(const QString& key, const QStringList&) override {
        return key == QLatin1String("recording") ? new qt_testing::RecordingKeyboard : nullptr;
    }
};

#include "recording_keyboard.moc"
