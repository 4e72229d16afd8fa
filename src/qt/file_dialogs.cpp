// The Qt view's file dialogs: QFileDialog, which goes through the desktop portal where
// the desktop offers one (a sandboxed program, a portal platform theme) and is Qt's own
// dialog elsewhere. Modal over the active window, like the message box; the folder last
// chosen is offered again for the rest of the run.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"

namespace view {

namespace {

std::optional<std::string> askFile(QWidget* parent, bool save, const forms::Platform::FileDialog& d) {
    static QString lastFolder;
    QFileDialog dialog(parent, qstr(d.title));
    dialog.setObjectName(save ? QStringLiteral("saveFileDialog") : QStringLiteral("openFileDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({qstr(d.filterName), QStringLiteral("すべてのファイル (*)")});
    if (!d.extension.empty()) dialog.setDefaultSuffix(qstr(d.extension));
    dialog.setDirectory(lastFolder.isEmpty() ? QDir::currentPath() : lastFolder);
    if (save && !d.fileName.empty()) dialog.selectFile(qstr(d.fileName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    lastFolder = QFileInfo(files.first()).absolutePath();
    // The file system's bytes for the name (UTF-8 on Linux), as every path of the program.
    return QFile::encodeName(files.first()).toStdString();
}

}  // namespace

std::optional<std::string> QtPlatform::askSaveFile(const FileDialog& dialog) {
    return askFile(dialogParent(), true, dialog);
}

std::optional<std::string> QtPlatform::askOpenFile(const FileDialog& dialog) {
    return askFile(dialogParent(), false, dialog);
}

QWidget* QtPlatform::dialogParent() const {
    QWidget* parent = QApplication::activeWindow();
    if (!parent && windows_.mainForm()) parent = window(*windows_.mainForm());
    return parent;
}

}  // namespace view
