#pragma once
// The program's message box, with its title and buttons in the current language.
#include <QMessageBox>
#include <QString>
#include <functional>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Shows text (already translated and formatted by the caller) and returns the
// pressed button.
QMessageBox::StandardButton ShowTranslatedMessage(const QString& text, TMsgDlgType kind,
                                                  QMessageBox::StandardButtons buttons, int helpContext = 0);

// A plain box with the platform's own title and buttons (the few messages that do not
// go through the translated box).
void ShowPlainMessage(QMessageBox::Icon icon, const QString& text);

// Tests answer boxes instead of a user: the hook gets the finished box and returns
// the button to report. Passing an empty function restores the modal boxes.
using TMessageBoxHook = std::function<QMessageBox::StandardButton(QMessageBox& box)>;
void SetMessageBoxHook(TMessageBoxHook hook);
