#pragma once
// The open photo's messages: the error box for a failure, and its translated texts
// with their values filled in.
#include <QFileInfo>
#include <QMessageBox>
#include <QString>
#include <exception>

#include "engine/i18n/textformat.h"
#include "engine/i18n/translation.h"
#include "gui/i18n/messages.h"

inline void ShowError(const std::exception& e) {
    ShowPlainMessage(QMessageBox::Critical, QString::fromStdString(e.what()));
}

inline QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The translation of key with its "%s" filled in order.
inline QString Formatted(const char* key, const QString& a) {
    return QString::fromStdString(FormatText(Translate(key), {a.toStdString()}));
}
inline QString Formatted(const char* key, const QString& a, const QString& b) {
    return QString::fromStdString(FormatText(Translate(key), {a.toStdString(), b.toStdString()}));
}
