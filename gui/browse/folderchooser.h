#pragma once
// The platform's folder dialog, and a seam through which tests answer in its place.
#include <QString>
#include <functional>

class QWidget;

// The folder the user picked, or an empty string when the dialog was cancelled.
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start);

// Answers ChooseFolder with the hook's result instead of a dialog (empty = the dialog).
void SetFolderChooserHook(std::function<QString(const QString& start)> hook);
