// Dialogs made from the program's templates: fixed-position controls scaled from dialog
// units, buttons pressed through the platform, edit texts kept in step with the program.
#include <QCloseEvent>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "frontends/qt/edition_icon.h"
#include "frontends/qt/modal_widgets.h"
#include "frontends/qt/on_screen.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windowing.h"

namespace qtfront {
namespace {

constexpr char kControlId[] = "controlId";

// The program's edit texts end lines with "\r\n"; Qt's with "\n".
QString ShownText(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
        .replace("\r\n", "\n");
}

std::u16string ProgramText(QString text) {
    return text.replace("\r\n", "\n").replace("\n", "\r\n").toStdU16String();
}

QRect PixelRect(const DialogControl& control) {
    return QRect(platform::DialogUnitsToPixelsX(control.x),
                 platform::DialogUnitsToPixelsY(control.y),
                 platform::DialogUnitsToPixelsX(control.width),
                 platform::DialogUnitsToPixelsY(control.height));
}

// The template places its labels for the device's small system font; where the text does not
// fit the label's box in this font, a smaller one is taken, down to a legible least.
void FitLabelText(QLabel& label) {
    constexpr int kSmallestPixels = 8;
    QFont font = label.parentWidget() != nullptr ? label.parentWidget()->font() : label.font();
    int pixels = QFontInfo(font).pixelSize();
    auto fits = [&label](const QFont& tried) {
        QRect box = label.contentsRect();
        QRect needed = QFontMetrics(tried).boundingRect(
            QRect(0, 0, box.width(), 0x3FFFFFFF), Qt::TextWordWrap | Qt::AlignLeft, label.text());
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    while (pixels > kSmallestPixels && !fits(font)) {
        font.setPixelSize(--pixels);
    }
    label.setFont(font);
}

class TemplateDialog : public QDialog {
  public:
    TemplateDialog(QtFrontEnd& owner, QWidget* parent, HWND dialog)
        : QDialog(parent), owner_(owner), dialog_(dialog) {}

    void Press(int control) {
        // The dialog may be gone by the time a held press is made.
        owner_.Deliver([&owner = owner_, dialog = dialog_, control] {
            if (platform::PressDialogControl(dialog, control)) owner.NoteDelivered();
        });
    }

    void Type(int control, std::u16string text) {
        owner_.Deliver([dialog = dialog_, control, text = std::move(text)] {
            platform::SetDialogControlText(dialog, control, text);
        });
    }

    // Escape and the frame's close button are the dialog's cancel; the program ends it.
    void reject() override { Press(IDCANCEL); }
    void accept() override { Press(IDOK); }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // A dialog whose loop ended without the program closing it (destroyed with its owner)
        // goes; any other close is the person's cancel, which the program answers.
        if (property(kClosedByProgram).toBool()) {
            event->accept();
            deleteLater();
            return;
        }
        event->ignore();
        Press(IDCANCEL);
    }

  private:
    QtFrontEnd& owner_;
    HWND dialog_;
};

void AddControl(TemplateDialog& shown, HWND dialog, const DialogControl& control) {
    // Controls nobody addresses share one identifier, so the program cannot change their
    // texts: each shows its own from the template.
    std::u16string text = control.text != nullptr ? control.text : u"";
    if (control.id != IDC_STATIC) platform::DialogControlText(dialog, control.id, text);
    QWidget* widget = nullptr;
    switch (control.kind) {
        case DialogControlKind::Button: {
            auto* button = new QPushButton(ShownText(text), &shown);
            button->setDefault((control.style & BS_DEFPUSHBUTTON) != 0);
            button->setAutoDefault(false);
            int id = control.id;
            QObject::connect(button, &QPushButton::clicked, &shown,
                             [&shown, id] { shown.Press(id); });
            widget = button;
            break;
        }
        case DialogControlKind::Static: {
            auto* label = new QLabel(ShownText(text), &shown);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case DialogControlKind::Edit: {
            bool readOnly = (control.style & ES_READONLY) != 0;
            int id = control.id;
            if ((control.style & ES_MULTILINE) != 0) {
                auto* edit = new QPlainTextEdit(ShownText(text), &shown);
                edit->setReadOnly(readOnly);
                if (!readOnly)
                    QObject::connect(
                        edit, &QPlainTextEdit::textChanged, &shown,
                        [&shown, edit, id] { shown.Type(id, ProgramText(edit->toPlainText())); });
                widget = edit;
            } else {
                auto* edit = new QLineEdit(ShownText(text), &shown);
                edit->setReadOnly(readOnly);
                if (!readOnly)
                    QObject::connect(
                        edit, &QLineEdit::textEdited, &shown,
                        [&shown, id](const QString& typed) { shown.Type(id, ProgramText(typed)); });
                widget = edit;
            }
            break;
        }
        case DialogControlKind::Icon: {
            // The program's one icon is the edition's.
            auto* icon = new QLabel(&shown);
            icon->setPixmap(EditionIcon().pixmap(PixelRect(control).size()));
            icon->setAlignment(Qt::AlignCenter);
            widget = icon;
            break;
        }
    }
    widget->setProperty(kControlId, control.id);
    widget->setGeometry(PixelRect(control));
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->pixmap().isNull())
        FitLabelText(*label);
}

}  // namespace

QDialog* ShowTemplateDialog(QtFrontEnd& owner, QWidget* parent, QPoint origin, HWND dialog,
                            const DialogTemplate& dialogTemplate) {
    auto* shown = new TemplateDialog(owner, parent, dialog);
    shown->setWindowModality(Qt::ApplicationModal);
    shown->setWindowTitle(
        QString::fromUtf16(dialogTemplate.caption != nullptr ? dialogTemplate.caption : u""));
    for (const DialogControl& control : dialogTemplate.controls) {
        AddControl(*shown, dialog, control);
    }
    RECT rect{};
    GetWindowRect(dialog, &rect);
    QSize size(rect.right - rect.left, rect.bottom - rect.top);
    if ((dialogTemplate.exStyle & WS_EX_CAPTIONOKBTN) != 0) {
        // The caption's OK button, which a desktop frame cannot carry: a strip below instead.
        auto* ok = new QPushButton(QObject::tr("OK"), shown);
        ok->setObjectName("captionOk");
        ok->setAutoDefault(false);
        QSize hint = ok->sizeHint();
        ok->setGeometry(size.width() - hint.width(), size.height(), hint.width(), hint.height());
        QObject::connect(ok, &QPushButton::clicked, shown, [shown] { shown->Press(IDOK); });
        size.setHeight(size.height() + hint.height());
    }
    shown->setFixedSize(size);
    shown->move(origin + QPoint(rect.left, rect.top));
    shown->show();
    KeepInside(*shown, owner.ScreenArea());  // with its frame, known now
    return shown;
}

void RefreshDialogControl(QDialog& shown, HWND dialog, int control) {
    std::u16string text;
    if (!platform::DialogControlText(dialog, control, text)) return;
    for (QWidget* widget : shown.findChildren<QWidget*>()) {
        if (widget->property(kControlId) != control) continue;
        QSignalBlocker quiet(widget);
        QString value = ShownText(text);
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            if (edit->toPlainText() != value) edit->setPlainText(value);
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            if (line->text() != value) line->setText(value);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(value);
            FitLabelText(*label);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(value);
        }
    }
}

}  // namespace qtfront
