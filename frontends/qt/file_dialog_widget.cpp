// The open-file dialog: a non-native QFileDialog with the request's title, filters, flags and
// name, answered with ConfirmFileDialog or a cancel.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "frontends/qt/modal_widgets.h"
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
        QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        QFileInfo chosen(files.front());
        if ((flags_ & OFN_PATHMUSTEXIST) != 0 && !chosen.absoluteDir().exists()) {
            Warn(tr("%1\nThe path does not exist.").arg(chosen.absolutePath()));
            return;
        }
        if ((flags_ & OFN_FILEMUSTEXIST) != 0 && !chosen.exists()) {
            Warn(tr("%1\nThe file does not exist.").arg(chosen.fileName()));
            return;
        }
        if ((flags_ & OFN_CREATEPROMPT) != 0 && !chosen.exists()) {
            auto* ask = new QMessageBox(
                QMessageBox::Question, windowTitle(),
                tr("%1\nThis file does not exist.\nCreate the file?").arg(chosen.fileName()),
                QMessageBox::Yes | QMessageBox::No, this);
            ask->setAttribute(Qt::WA_DeleteOnClose);
            ask->setWindowModality(Qt::WindowModal);
            connect(ask, &QMessageBox::accepted, this, [this] { Confirm(); });
            ask->show();
            return;
        }
        Confirm();
    }

    void reject() override {
        if (!property(kClosedByProgram).toBool()) {
            platform::CloseModal(IDCANCEL);
            owner_.NoteDelivered();
        }
        QFileDialog::reject();
    }

  private:
    void Warn(const QString& text) {
        auto* box =
            new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->show();
    }

    void Confirm() {
        QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        QString path = QDir::toNativeSeparators(files.front());
        platform::ConfirmFileDialog(path.toStdU16String());
        owner_.NoteDelivered();
        QFileDialog::accept();
    }

    QtFrontEnd& owner_;
    DWORD flags_;
};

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
    dialog->show();
    return dialog;
}

}  // namespace qtfront
