// RotateAndCrop: turn the image, then keep the centred part that holds no background.
#include <algorithm>
#include <cmath>

#include "engine/base/rounding.h"
#include "engine/processing/canvas.h"
#include "engine/processing/geometry_flip_rotate.h"
#include "engine/processing/geometry_pixelmove.h"

namespace {

// The angle folded into -180..180 degrees. Angles far outside are first brought into a
// few turns exactly, so the folding loops stay short.
double FoldDegrees(double angle) {
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, 360.0);
    while (angle > 180) angle = angle - 360;
    while (angle < -180) angle = angle + 360;
    return angle;
}

// Enlargement of the bounding box of the turned W x H image over the image: the larger
// of the ratios by which each diagonal, turned by a radians, outgrows the frame.
double Enlargement(int W, int H, double a) {
    if (a > M_PI / 2) a = a - M_PI;
    if (a < -M_PI / 2) a = a + M_PI;
    double k = 1;
    for (const double s : {1.0, -1.0}) {
        const double phi = std::atan2(s * H, double(W));  // direction of a diagonal
        const double psi = phi + a;
        const double L = s * H / std::cos(M_PI / 2 - phi);  // the diagonal's length
        const double q = std::max(L / (s * H / std::cos(M_PI / 2 - psi)), L / (W / std::cos(psi)));
        k = std::max(k, q);
    }
    return k;
}

// The upright page whose outline, tilted by `angle` degrees, filled the W x H frame:
// w |cos a| + h |sin a| = W and w |sin a| + h |cos a| = H. False when there is no such
// page or its proportions stray from the frame's by more than the factor rate.
bool SkewedPageSize(int W, int H, double angle, double rate, int& pageW, int& pageH) {
    const double a = angle * M_PI / 180;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double det = c * c - s * s;
    if (std::fabs(det) < 1e-6) return false;
    const double w = (W * c - H * s) / det, h = (H * c - W * s) / det;
    if (!(w >= 1 && h >= 1)) return false;
    // Past 45 degrees the page stands across the frame.
    const double frame = s > c ? double(H) / W : double(W) / H, page = w / h;
    const double stray = std::max(frame / page, page / frame);
    if (!(rate >= 1) || stray > rate) return false;
    pageW = int(ie::Trunc(w));
    pageH = int(ie::Trunc(h));
    return true;
}

}  // namespace

void IEAngledPhotoCropSize(int W, int H, double angle, int& cropW, int& cropH) {
    const double k = Enlargement(W, H, FoldDegrees(angle) * M_PI / 180);
    cropW = int(ie::Trunc(W / k));
    cropH = int(ie::Trunc(H / k));
}

void RotateAndCrop(TIEBitmap& bitmap, double angle, TIEAntialiasMode antialias, double rate,
                   TIECropAlgorithm cropAlgorithm, const TIEProgressEvent& progress) {
    if (bitmap.IsEmpty() || !std::isfinite(angle)) return;
    const int W = bitmap.Width(), H = bitmap.Height();
    angle = FoldDegrees(angle);
    Rotate(bitmap, angle, antialias, clBackgroundDefault, progress);
    int cropW = 0, cropH = 0;
    if (cropAlgorithm != iecaSkewedDocument || !SkewedPageSize(W, H, angle, rate, cropW, cropH))
        IEAngledPhotoCropSize(W, H, angle, cropW, cropH);
    ImageResize(bitmap, cropW, cropH, iehCenter, ievCenter, 255, clBackgroundDefault, progress);
}
