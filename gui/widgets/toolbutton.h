#pragma once
// The window's tool buttons: a white line icon (with a dimmed copy for the disabled
// state, since the style's own greying leaves white nearly white), 32 x 32, never
// taking the keyboard focus from the photo.
#include <QIcon>
#include <QToolButton>

QIcon LineIcon(const char* name);  // ":/icons/<name>.svg"
QToolButton* ToolButton(QWidget* parent, const char* name, const char* icon, bool checkable);
