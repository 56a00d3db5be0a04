#pragma once
// Translate() for Qt texts: the English text is the key.
#include <QString>
#include <initializer_list>
#include <string>

#include "engine/i18n/translation.h"

inline QString Tr(const char* text) { return QString::fromStdString(Translate(text)); }
inline QString Tr(const QString& text) { return QString::fromStdString(Translate(text.toStdString())); }

class QComboBox;

// Rebuilds a list's items from their English keys, translated, keeping its selected
// index (the first item if none) and without emitting change signals.
void RebuildList(QComboBox* list, std::initializer_list<const char*> keys);
