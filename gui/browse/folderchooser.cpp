/*
 * Shows the platform's folder dialog unless a hook is set; then the hook alone answers, given only
 * the start folder.
 */
#include "gui/browse/folderchooser.h"

#include <QFileDialog>

namespace {
// A function-local static, so the hook exists before any call.
std::function<QString(const QString&)>& Hook() {
    static std::function<QString(const QString&)> hook;
    return hook;
}
}  // namespace

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start) {
    if (Hook()) return Hook()(start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

void SetFolderChooserHook(std::function<QString(const QString& start)> hook) { Hook() = std::move(hook); }
