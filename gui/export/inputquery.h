#pragma once
// The one-line input box of the export dialogs, with a hook through which tests type
// the answer instead of a user.
#include <QString>
#include <functional>

class QWidget;

// Asks for a line of text; value holds the initial text and, when the user confirms,
// the answer. Returns false when cancelled.
bool InputQuery(QWidget* parent, const QString& title, const QString& prompt, QString& value);

// Tests answer input boxes: the hook gets the title, the prompt and the initial value,
// and returns whether the box was confirmed. An empty function restores the box.
using TInputQueryHook = std::function<bool(const QString& title, const QString& prompt, QString& value)>;
void SetInputQueryHook(TInputQueryHook hook);
