#pragma once
// Translate() for Qt texts: the English text is the key.
#include <QString>
#include <string>

#include "i18n/translation.h"

inline QString Tr(const char* text) { return QString::fromStdString(Translate(text)); }
inline QString Tr(const QString& text) { return QString::fromStdString(Translate(text.toStdString())); }
