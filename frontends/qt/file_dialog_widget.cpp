// The open-file dialog: a non-native QFileDialog with the request's title, filters, flags and
// name, answered with ConfirmFileDialog or a cancel.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>

#include "frontends/qt/modal_widgets.h"
#include "frontends/qt/on_screen.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/dialogs/file_dialog.h"

namespace qtfront {
namespace {

QString FromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Checks the flags' conditions before a name is confirmed; a create prompt asks first, in a
// box of its own that does not block either.
class ProgramFileDialog : public QFileDialog {
  public:
    ProgramFileDialog(QtFrontEnd& owner, QWidget* parent, DWORD flags)
        : QFileDialog(parent), owner_(owner), flags_(flags) {}

    void accept() override {
        QString name = ChosenName();
        if (name.isEmpty()) return;
        QFileInfo chosen(name);
        // A folder is never the answer: Enter or Open on one goes into it.
        if (chosen.isDir()) {
            setDirectory(chosen.absoluteFilePath());
            if (QLineEdit* edit = NameEdit()) edit->clear();
            return;
        }
        if ((flags_ & OFN_PATHMUSTEXIST) != 0 && !chosen.absoluteDir().exists()) {
            Warn(tr("%1\nThe path does not exist.").arg(chosen.absolutePath()));
            return;
        }
        if ((flags_ & OFN_FILEMUSTEXIST) != 0 && !chosen.exists()) {
            Warn(tr("%1\nThe file does not exist.").arg(chosen.fileName()));
            return;
        }
        if ((flags_ & OFN_CREATEPROMPT) != 0 && !chosen.exists()) {
            QMessageBox* ask = ShowBox(
                QMessageBox::Question,
                tr("%1\nThis file does not exist.\nCreate the file?").arg(chosen.fileName()),
                QMessageBox::Yes | QMessageBox::No);
            connect(ask, &QMessageBox::accepted, this, [this, name] { Confirm(name); });
            return;
        }
        Confirm(name);
    }

    void reject() override {
        if (!property(kClosedByProgram).toBool()) {
            owner_.Deliver([] { platform::CloseModal(IDCANCEL); });
            owner_.NoteDelivered();
        }
        QFileDialog::reject();
    }

  private:
    void Warn(const QString& text) { ShowBox(QMessageBox::Warning, text, QMessageBox::Ok); }

    // A box of the dialog's own, over it: the program's loop knows nothing of it.
    QMessageBox* ShowBox(QMessageBox::Icon icon, const QString& text,
                         QMessageBox::StandardButtons buttons) {
        QMessageBox* box = NewMessageBox(owner_, this);
        box->setIcon(icon);
        box->setWindowTitle(windowTitle());
        box->setText(text);
        box->setStandardButtons(buttons);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->show();
        return box;
    }

    QLineEdit* NameEdit() const { return findChild<QLineEdit*>("fileNameEdit"); }

    // What the person typed, taken from the folder shown, else the entry chosen in the list.
    QString ChosenName() const {
        QLineEdit* edit = NameEdit();
        QString typed = edit != nullptr ? edit->text() : QString();
        if (typed.isEmpty()) return selectedFiles().value(0);
        QString name = QDir::cleanPath(directory().absoluteFilePath(typed));
        if (!defaultSuffix().isEmpty() && QFileInfo(name).suffix().isEmpty() &&
            !QFileInfo(name).isDir()) {
            name += "." + defaultSuffix();
        }
        return name;
    }

    void Confirm(const QString& name) {
        owner_.Deliver([chosen = QDir::toNativeSeparators(name).toStdU16String()] {
            platform::ConfirmFileDialog(chosen);
        });
        owner_.NoteDelivered();
        // Closed at once, whatever QFileDialog would still check: the program has its answer.
        QDialog::accept();
    }

    QtFrontEnd& owner_;
    DWORD flags_;
};

// A handheld's file dialog, for a small screen: the folder's files as a list, the name and
// type fields, the buttons in a row below them; no side bar and no view switches.
void MakeCompact(QFileDialog& dialog) {
    dialog.setViewMode(QFileDialog::List);
    for (const char* name : {"sidebar", "lookInLabel", "listModeButton", "detailModeButton"}) {
        if (auto* widget = dialog.findChild<QWidget*>(name)) widget->hide();
    }
    for (auto* combo : dialog.findChildren<QComboBox*>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
    }
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    if (grid == nullptr) return;
    // The folder's row, without its label, takes the whole width.
    auto* folder = dialog.findChild<QWidget*>("lookInCombo");
    for (int i = 0; folder != nullptr && i < grid->count(); ++i) {
        QLayout* row = grid->itemAt(i)->layout();
        if (row == nullptr || row->indexOf(folder) < 0) continue;
        int at = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &at, &column, &rows, &columns);
        grid->takeAt(i);
        grid->addLayout(row, at, 0, 1, grid->columnCount());
        break;
    }
    if (buttons != nullptr) {
        grid->removeWidget(buttons);
        buttons->setOrientation(Qt::Horizontal);
        grid->addWidget(buttons, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // What still asks for more room is squeezed: the dialog never leaves the screen.
    if (dialog.layout() != nullptr) dialog.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    dialog.setMinimumSize(0, 0);
}

}  // namespace

QString QtNameFilter(const platform::FileFilter& filter) {
    QString label = FromU16(filter.label);
    // Qt separates patterns by spaces, the program's lists by semicolons.
    QString patterns = FromU16(filter.pattern).replace(';', ' ').simplified();
    if (patterns.isEmpty()) patterns = "*";
    // Labels such as "(*.bmp)" already name their patterns the way Qt reads them.
    if (label.endsWith("(" + patterns + ")")) return label;
    return label.isEmpty() ? "(" + patterns + ")" : label + " (" + patterns + ")";
}

void PlaceFileDialog(QFileDialog& dialog, const QRect& area) {
    if (IsSmallScreen(area)) {
        Fill(dialog, area);
    } else {
        KeepInside(dialog, area);
    }
}

QFileDialog* ShowFileDialog(QtFrontEnd& owner, QWidget* parent,
                            const platform::FileDialogRequest& request) {
    auto* dialog = new ProgramFileDialog(owner, parent, request.flags);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode((request.flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
    dialog->setWindowTitle(FromU16(request.title));
    QStringList filters;
    for (const platform::FileFilter& filter : request.filters) filters << QtNameFilter(filter);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    if (!request.defaultExtension.empty())
        dialog->setDefaultSuffix(FromU16(request.defaultExtension));
    // A relative directory or name is taken from the working directory, as files are.
    QString directory = request.initialDirectory.empty()
                            ? QDir::currentPath()
                            : QDir::current().absoluteFilePath(FromU16(request.initialDirectory));
    dialog->setDirectory(directory);
    if (!request.name.empty()) {
        QString name = QDir::fromNativeSeparators(FromU16(request.name));
        dialog->selectFile(QDir(directory).absoluteFilePath(name));
    }
    // On a small screen the dialog takes all of it, as a handheld's does; elsewhere it keeps
    // to the program's screen.
    QRect area = owner.ScreenArea();
    bool small = IsSmallScreen(area);
    if (small) MakeCompact(*dialog);
    dialog->resize(small ? area.size() : dialog->sizeHint().boundedTo(area.size()));
    if (!small) CentreInside(*dialog, area);
    dialog->show();
    // Its frame is known now where the system tells it before the window appears.
    PlaceFileDialog(*dialog, area);
    return dialog;
}

}  // namespace qtfront
