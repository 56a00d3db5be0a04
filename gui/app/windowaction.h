#pragma once
// A window command: an action with its object name (tests and the translations find
// it by that name), its caption and shortcut, added to the window itself so that its
// shortcut works in full screen too, when the menu bar is hidden.
#include <QAction>
#include <QKeySequence>
#include <QWidget>

inline QAction* WindowAction(QWidget* window, const char* name, const char* caption,
                             const QKeySequence& shortcut = {}) {
    auto* a = new QAction(QString::fromUtf8(caption), window);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    window->addAction(a);
    return a;
}
