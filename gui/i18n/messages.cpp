/*
 * Every message box is built on the stack over the active window and given its kind's icon and
 * translated title, then handed to Present. There, a test hook set by SetMessageBoxHook answers
 * the box and returns a button; without a hook the box runs modally, and the result of exec is
 * reported as the pressed standard button.
 */
#include "gui/i18n/messages.h"

#include <QAbstractButton>
#include <QApplication>

#include "gui/i18n/tr.h"
#include "engine/i18n/translation.h"

namespace {

// A function-local static, so the hook exists on first use.
TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

QMessageBox::StandardButton Present(QMessageBox& box) {
    if (Hook()) return Hook()(box);
    return QMessageBox::StandardButton(box.exec());
}

void SetKind(QMessageBox& box, TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtWarning:
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(Tr("Warning"));
            break;
        case TMsgDlgType::mtError:
            box.setIcon(QMessageBox::Critical);
            box.setWindowTitle(Tr("Error"));
            break;
        case TMsgDlgType::mtInformation:
            box.setIcon(QMessageBox::Information);
            box.setWindowTitle(Tr("Information"));
            break;
        case TMsgDlgType::mtConfirmation:
            box.setIcon(QMessageBox::Question);
            box.setWindowTitle(Tr("Confirm"));
            break;
    }
}

}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }

QMessageBox::StandardButton ShowTranslatedMessage(const QString& text, TMsgDlgType kind,
                                                  QMessageBox::StandardButtons buttons, int /*helpContext*/) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setStandardButtons(buttons);
    SetKind(box, kind);
    // Only buttons present in the box get a translated caption; box.button() returns null for the
    // others in this table, and they are skipped.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "Yes"},
        {QMessageBox::No, "No"}, {QMessageBox::NoToAll, "No to All"}, {QMessageBox::YesToAll, "Yes to All"}};
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button)) b->setText(Tr(caption));
    return Present(box);
}

QMessageBox::StandardButton ShowChoiceMessage(const QString& text, TMsgDlgType kind,
                                              std::initializer_list<TMessageAnswer> answers,
                                              QMessageBox::StandardButton defaultAnswer) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    SetKind(box, kind);
    QMessageBox::StandardButtons buttons;
    // e.g. answers {Yes, "Replace"} and {No, "Keep"} with default No show both buttons with those
    // captions, and Enter or Escape report No.
    for (const TMessageAnswer& a : answers) buttons |= a.button;
    box.setStandardButtons(buttons);
    for (const TMessageAnswer& a : answers) box.button(a.button)->setText(a.caption);
    box.setDefaultButton(defaultAnswer);
    box.setEscapeButton(defaultAnswer);
    return Present(box);
}

void ShowPlainMessage(QMessageBox::Icon icon, const QString& text) {
    // No kind is set here: the box keeps Qt's own button texts and takes the application's display
    // name as its title.
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, QApplication::activeWindow());
    Present(box);
}
