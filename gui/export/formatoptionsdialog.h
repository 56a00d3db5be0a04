#pragma once
// The Parameters dialogs of the export: one small dialog per output format, each
// editing that format's options in the output parameter record (JPEG quality,
// PNG compression, TIFF compression, PDF paper ...). Only OK writes the record.
#include <QString>

#include "engine/imageio/ioparams.h"

class QWidget;

// Whether the format of this extension (".jpg") has a Parameters dialog.
bool HasFormatOptions(const QString& extension);

// Shows the format's dialog modally over parent; true when confirmed (and params
// changed accordingly), false when cancelled or the format has no dialog.
bool EditFormatOptions(QWidget* parent, const QString& extension, TIOParams& params);

