#include "processing/dispatch.h"

#include <algorithm>
#include <cstdint>

#include "effects/effect.h"
#include "processing/autoenhance.h"
#include "processing/geometry_flip_rotate.h"

namespace {

void ApplyRotate(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    if (e.Flip_Horz) Flip(bitmap, fdHorizontal, progress);
    if (e.Flip_Vert) Flip(bitmap, fdVertical, progress);
    if (e.Rotate_Angle != 0.0) {
        if (e.Rotate_AndCrop)
            RotateAndCrop(bitmap, e.Rotate_Angle, e.Rotate_Antialias, 1.3, e.Rotate_CropAlgorithm, progress);
        else
            Rotate(bitmap, e.Rotate_Angle, e.Rotate_Antialias, e.Rotate_BackgroundColor, progress);
    }
}

void ApplyAutoEnhance(TIEBitmap& bitmap, const TIEImageEffect& e, const TIEProgressEvent& progress) {
    switch (e.AutoEnhance_Method) {
        case 1: AutoImageEnhance3(bitmap, e.AutoEnhance3_Gamma, e.AutoEnhance3_Saturation, progress); break;
        case 4: WhiteBalance_AutoWhite(bitmap, progress); break;
        case 2:
        case 3: break;  // gain/offset and local-contrast methods are never stored; not offered
        default: {
            const int64_t Q = std::max(1, e.AutoEnhance1_Quality);
            const int size = int(std::min<int64_t>((Q + 3) * (Q + 3), INT32_MAX));
            AutoImageEnhance1(bitmap, size, e.AutoEnhance1_Slope, e.AutoEnhance1_Range, int(std::max<int64_t>(1, Q / 2)),
                              progress);
            break;
        }
    }
}

}  // namespace

void IEDispatchEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress) {
    // Kinds without a case are accepted and leave the pixels as they are.
    switch (effect.Operation) {
        case peRotate: ApplyRotate(bitmap, effect, progress); break;
        case peAutoEnhance: ApplyAutoEnhance(bitmap, effect, progress); break;
        default: break;
    }
}
