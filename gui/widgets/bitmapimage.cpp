/*
 * Copies an engine bitmap into a QImage by converting a copy to 24-bit RGB and copying it row by
 * row, then adds alpha when the bitmap carries an alpha plane.
 */
#include "gui/widgets/bitmapimage.h"

#include <QColor>
#include <cstring>

QImage BitmapToQImage(const TIEBitmap& bitmap) {
    if (bitmap.IsEmpty()) return {};
    TIEBitmap rgb(bitmap);
    rgb.ConvertTo(ie24RGB);
    const int w = rgb.Width(), h = rgb.Height();
    QImage image(w, h, QImage::Format_BGR888);
    // Rows are copied one at a time because QImage pads each scanline to a 4-byte boundary, so
    // only w * 3 bytes per row are pixel data.
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), rgb.Scanline(y), size_t(w) * 3);
    if (const TIEBitmap* alpha = bitmap.AlphaChannelIfAny()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uint8_t* a = alpha->Scanline(y);
            for (int x = 0; x < w; ++x) line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), a[x]);
        }
    }
    return image;
}

QColor ColorFromTColor(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
