/*
 * Decodes image files through QImageReader, with EXIF orientation applied, and copies the result
 * into a 24-bit engine bitmap, adding an alpha plane when the source has alpha. IELoadFromFile
 * records the file name and original size in the params and flags a failed decode. IELoadThumbnail
 * asks the reader for a reduced decode, then scales down whatever still exceeds the box. Both
 * share ImageToBitmap for the pixel copy.
 */
#include "photo/imageloading.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstring>

namespace {

void ImageToBitmap(const QImage& image, TIEBitmap& bitmap) {
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    bitmap.Allocate(rgb.width(), rgb.height(), ie24RGB);
    // Each row is copied on its own, so QImage's scanline padding never reaches the bitmap.
    const size_t rowBytes = size_t(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y) std::memcpy(bitmap.Scanline(y), rgb.constScanLine(y), rowBytes);
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
        TIEBitmap& plane = bitmap.AlphaChannel();
        for (int y = 0; y < alpha.height(); ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
            uint8_t* dst = plane.Scanline(y);
            for (int x = 0; x < alpha.width(); ++x) dst[x] = uint8_t(qAlpha(src[x]));
        }
    }
}

}  // namespace

void IELoadFromFile(const std::string& path, TIEBitmap& bitmap, TIOParams& params) {
    params.FileName = path;
    params.Aborting = false;
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        bitmap.Clear();
        params.Aborting = true;
        // Sizes are zeroed so values from an earlier file do not remain in a reused record.
        params.OriginalWidth = params.OriginalHeight = 0;
        return;
    }
    params.OriginalWidth = image.width();
    params.OriginalHeight = image.height();
    ImageToBitmap(image, bitmap);
}

bool IELoadThumbnail(const std::string& path, int maxW, int maxH, TIEBitmap& out) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (full.isValid() && maxW > 0 && maxH > 0 && (full.width() > maxW || full.height() > maxH)) {
        // The orientation may swap the sides after decoding, so fit either way round.
        const int side = std::max(maxW, maxH);
        // For example, a 200x150 box gives side 200, so a 4000x3000 file decodes at 200x150.
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return false;
    // A decode whose sides swapped on rotation can still overflow: a 150x200 result in a 200x150
    // box is scaled to 112x150.
    if (image.width() > maxW || image.height() > maxH)
        image = image.scaled(maxW, maxH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ImageToBitmap(image, out);
    return true;
}
