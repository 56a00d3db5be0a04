#pragma once
// The program's message box, with its title and buttons in the current language.
#include <QMessageBox>
#include <QString>
#include <functional>
#include <initializer_list>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Shows text (already translated and formatted by the caller) and returns the
// pressed button.
QMessageBox::StandardButton ShowTranslatedMessage(const QString& text, TMsgDlgType kind,
                                                  QMessageBox::StandardButtons buttons, int helpContext = 0);

// A question whose answers are named for what they do. Each answer is reported as
// the standard button given for it (so a test hook can answer it); `defaultAnswer` is
// the one Enter and Escape choose.
struct TMessageAnswer {
    QMessageBox::StandardButton button;
    QString caption;  // translated
};
QMessageBox::StandardButton ShowChoiceMessage(const QString& text, TMsgDlgType kind,
                                              std::initializer_list<TMessageAnswer> answers,
                                              QMessageBox::StandardButton defaultAnswer);

// A plain box with the platform's own title and buttons (the few messages that do not
// go through the translated box).
void ShowPlainMessage(QMessageBox::Icon icon, const QString& text);

// Tests answer boxes instead of a user: the hook gets the finished box and returns
// the button to report. Passing an empty function restores the modal boxes.
using TMessageBoxHook = std::function<QMessageBox::StandardButton(QMessageBox& box)>;
void SetMessageBoxHook(TMessageBoxHook hook);
