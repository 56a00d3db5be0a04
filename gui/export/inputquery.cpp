/*
 * InputQuery asks for one line through the test hook when one is set, otherwise through
 * QInputDialog; value is overwritten only on confirmation, so cancelling keeps the initial text.
 */
#include "gui/export/inputquery.h"

#include <QInputDialog>

namespace {
TInputQueryHook& Hook() {
    static TInputQueryHook hook;
    return hook;
}
}  // namespace

void SetInputQueryHook(TInputQueryHook hook) { Hook() = std::move(hook); }

bool InputQuery(QWidget* parent, const QString& title, const QString& prompt, QString& value) {
    if (Hook()) return Hook()(title, prompt, value);
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
}
