// Dialogs made from the program's templates: fixed-position controls scaled from dialog
// units, buttons pressed through the platform, edit texts kept in step with the program.
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "frontends/qt/modal_widgets.h"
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

class TemplateDialog : public QDialog {
  public:
    TemplateDialog(QtFrontEnd& owner, QWidget* parent, HWND dialog)
        : QDialog(parent), owner_(owner), dialog_(dialog) {}

    void Press(int control) {
        if (platform::PressDialogControl(dialog_, control)) owner_.NoteDelivered();
    }

    // Escape and the frame's close button are the dialog's cancel; the program ends it.
    void reject() override { Press(IDCANCEL); }
    void accept() override { Press(IDOK); }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        Press(IDCANCEL);
    }

  private:
    QtFrontEnd& owner_;
    HWND dialog_;
};

void AddControl(TemplateDialog& shown, HWND dialog, const DialogControl& control) {
    std::u16string text;
    platform::DialogControlText(dialog, control.id, text);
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
                    QObject::connect(edit, &QPlainTextEdit::textChanged, &shown,
                                     [edit, dialog, id] {
                                         platform::SetDialogControlText(
                                             dialog, id, ProgramText(edit->toPlainText()));
                                     });
                widget = edit;
            } else {
                auto* edit = new QLineEdit(ShownText(text), &shown);
                edit->setReadOnly(readOnly);
                if (!readOnly)
                    QObject::connect(
                        edit, &QLineEdit::textEdited, &shown, [dialog, id](const QString& typed) {
                            platform::SetDialogControlText(dialog, id, ProgramText(typed));
                        });
                widget = edit;
            }
            break;
        }
        case DialogControlKind::Icon:
            // The program's icon has no picture on this platform yet: its place stays empty.
            widget = new QLabel(&shown);
            break;
    }
    widget->setProperty(kControlId, control.id);
    widget->setGeometry(PixelRect(control));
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
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(value);
        }
    }
}

}  // namespace qtfront
