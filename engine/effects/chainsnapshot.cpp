/*
 * Renders effect chains away from the live chain, either as a whole preview from a snapshot or as
 * one region of the full-size picture. IERenderSnapshot picks a starting bitmap (the source, the
 * enhanced proxy or a half-size copy) and applies the records IERecordsForSource fits to that
 * bitmap's size. IERenderRegion asks IERecordsArePointwise whether the region can come from the
 * same area of the original; otherwise it renders everything once and cuts. Both caches compare
 * the shared bitmaps by identity, not content, together with hashes.
 */
#include "engine/effects/chainsnapshot.h"

#include <algorithm>
#include <cstring>

#include "engine/base/rounding.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/parallel.h"
#include "engine/processing/resample.h"

std::vector<TIEImageEffect> IERecordsForSource(const TIERenderSnapshot& s, int w, int h, bool enhancementBaked) {
    std::vector<TIEImageEffect> records = s.records;
    // The enhancement is already in the starting picture, so applying it again would double it.
    if (enhancementBaked && s.enhanceIndex >= 0) records[size_t(s.enhanceIndex)].Enabled = false;
    const bool scaled = w != s.originalWidth || h != s.originalHeight;
    // Example: a proxy 1500 wide from a 6000-wide original gives sx 0.25, and Crop_Left 102
    // becomes 25.5, rounded to 26. An unknown original size leaves margins as set.
    if (scaled && s.originalWidth > 0 && s.originalHeight > 0)
        IEScaleCropMargins(records, double(w) / s.originalWidth, double(h) / s.originalHeight);
    return records;
}

void IEScaleCropMargins(std::vector<TIEImageEffect>& records, double sx, double sy) {
    for (TIEImageEffect& e : records) {
        if (e.Operation != peCrop) continue;
        e.Crop_Left = ie::Round32(e.Crop_Left * sx);
        e.Crop_Top = ie::Round32(e.Crop_Top * sy);
        e.Crop_Right = ie::Round32(e.Crop_Right * sx);
        e.Crop_Bottom = ie::Round32(e.Crop_Bottom * sy);
    }
}

TIERenderResult IERenderSnapshot(const TIERenderSnapshot& s, bool reduced, TIERenderCache& cache) {
    TIERenderResult out;
    out.reduced = reduced;
    std::shared_ptr<const TIEBitmap> start = s.source;
    // Only a proxy rendering with an enhancement record starts from an enhanced picture; otherwise
    // every record renders in order on the source.
    const bool baked = s.fromProxy && s.enhanceIndex >= 0;
    if (baked) {
        if (s.enhanced) {
            start = s.enhanced;
        } else if (cache.enhanced && cache.enhancedFrom == s.source && cache.enhancedHash == s.enhanceHash) {
            start = cache.enhanced;
        } else {
            auto enhanced = std::make_shared<TIEBitmap>(*s.source);
            TImageProc proc(enhanced.get());
            // Only the enhancement record is applied, so this copy serves later renderings
            // whatever the other records become.
            proc.ApplyPreviews(enhanced.get(), s.records[size_t(s.enhanceIndex)]);
            cache.enhancedFrom = s.source;
            cache.enhancedHash = s.enhanceHash;
            cache.enhanced = enhanced;
            out.enhanced = enhanced;
            start = enhanced;
        }
    }
    if (reduced) {
        // Remade only when the starting bitmap object changes, such as a newly enhanced proxy.
        if (cache.reducedFrom != start) {
            auto half = std::make_shared<TIEBitmap>(*start);
            IEResample(*half, 0.5, rfFastLinear);
            cache.reducedFrom = start;
            cache.reduced = half;
        }
        start = cache.reduced;
    }
    IEThrowIfCancelled();
    out.picture.Assign(*start);
    // Sizes come from the picture actually rendered, so a reduced rendering's crop margins are
    // scaled from the original's size to the half-size one.
    const std::vector<TIEImageEffect> records = IERecordsForSource(s, start->Width(), start->Height(), baked);
    TImageProc proc(&out.picture);
    proc.ApplyPreviews(&out.picture, records);
    return out;
}

namespace {

bool CropIsPlain(const TIEImageEffect& e) {
    return e.Crop_Left >= 0 && e.Crop_Top >= 0 && e.Crop_Right >= 0 && e.Crop_Bottom >= 0;
}

// The w x h rectangle at x, y of a bitmap (the same format, palette and alpha).
TIEBitmap CutRect(const TIEBitmap& from, int x, int y, int w, int h) {
    TIEBitmap out(w, h, from.PixelFormat());
    out.Palette() = from.Palette();
    // Whole bytes per pixel only, and the rectangle must lie inside from: rows are copied without
    // bounds checks.
    const size_t bpp = size_t(from.BitCount()) / 8;
    for (int r = 0; r < h; ++r) std::memcpy(out.Scanline(r), from.Scanline(y + r) + size_t(x) * bpp, size_t(w) * bpp);
    if (const TIEBitmap* alpha = from.AlphaChannelIfAny()) out.AlphaChannel() = CutRect(*alpha, x, y, w, h);
    return out;
}

}  // namespace

bool IERecordsArePointwise(const std::vector<TIEImageEffect>& records) {
    for (const TIEImageEffect& e : records) {
        if (!e.Enabled) continue;
        switch (e.Operation) {
            case peBrightnessContrastExposure:
            case peTempTintSat:
            case peHSL_:
            case peRGB:
            case peHSLCol:
            case peColorCurve:
            case peLevels: break;
            case peCrop:
                if (!CropIsPlain(e)) return false;
                break;
            case peRotate:
                if (e.Flip_Horz || e.Flip_Vert || e.Rotate_Angle != 0.0) return false;
                break;
            case peAutoEnhance:
                if (e.AutoEnhance_Method != 2 && e.AutoEnhance_Method != 3) return false;
                break;
            case peOtherEffects:
                if (e.OtherEffect_Method == 23) return false;
                break;
            default: return false;
        }
    }
    return true;
}

TIERegionResult IERenderRegion(const TIERegionRequest& q, TIERegionCache& cache) {
    TIERegionResult out;
    if (!q.original || q.original->IsEmpty()) return out;
    const TIEBitmap& original = *q.original;
    // Sub-byte pixels cannot be cut on a byte boundary: such a photo renders whole.
    const bool pointwise = IERecordsArePointwise(q.records) && original.BitCount() % 8 == 0;
    if (pointwise) {
        // The crops in turn: each moves the picture by its left and top margins and
        // cuts it (a crop that would leave nothing leaves the picture as it is).
        int64_t W = original.Width(), H = original.Height(), ox = 0, oy = 0;
        std::vector<TIEImageEffect> records = q.records;
        for (TIEImageEffect& e : records) {
            if (!e.Enabled || e.Operation != peCrop) continue;
            // Disabled in the copy because cutting from the original at ox, oy does the crop; the
            // other records apply to the cut region.
            e.Enabled = false;
            const int64_t x1 = e.Crop_Left, y1 = e.Crop_Top, x2 = W - int64_t(e.Crop_Right) - 1,
                          y2 = H - int64_t(e.Crop_Bottom) - 1;
            if (x2 < x1 || y2 < y1) continue;
            ox += x1, oy += y1;
            W = x2 - x1 + 1, H = y2 - y1 + 1;
        }
        out.fullWidth = int(W), out.fullHeight = int(H);
        const int x0 = std::clamp(q.x, 0, out.fullWidth), y0 = std::clamp(q.y, 0, out.fullHeight);
        const int x1 = std::clamp(q.x + q.width, x0, out.fullWidth), y1 = std::clamp(q.y + q.height, y0, out.fullHeight);
        out.x = x0, out.y = y0;
        // An empty region returns with no picture but with the full size and clamped position set.
        if (x1 <= x0 || y1 <= y0) return out;
        // Adding ox, oy maps cropped-picture coordinates back into the original.
        out.picture = CutRect(original, int(ox) + x0, int(oy) + y0, x1 - x0, y1 - y0);
        IEThrowIfCancelled();
        TImageProc proc(&out.picture);
        proc.ApplyPreviews(&out.picture, records);
        return out;
    }
    if (!(cache.whole && cache.from == q.original && cache.hashes == q.hashes)) {
        // Dropping it first keeps two full-size pictures from being held at once.
        cache.whole.reset();  // the old one goes before the new one is made
        auto whole = std::make_shared<TIEBitmap>(original);
        TImageProc proc(whole.get());
        proc.ApplyPreviews(whole.get(), q.records);
        cache.from = q.original;
        cache.hashes = q.hashes;
        cache.whole = std::move(whole);
    }
    const TIEBitmap& whole = *cache.whole;
    out.whole = true;
    out.fullWidth = whole.Width(), out.fullHeight = whole.Height();
    const int x0 = std::clamp(q.x, 0, out.fullWidth), y0 = std::clamp(q.y, 0, out.fullHeight);
    const int x1 = std::clamp(q.x + q.width, x0, out.fullWidth), y1 = std::clamp(q.y + q.height, y0, out.fullHeight);
    out.x = x0, out.y = y0;
    if (x1 <= x0 || y1 <= y0) return out;
    // A sub-byte picture is widened to 24-bit RGB first, because CutRect copies whole bytes per
    // pixel.
    if (whole.BitCount() % 8 == 0) {
        out.picture = CutRect(whole, x0, y0, x1 - x0, y1 - y0);
    } else {
        TIEBitmap rgb(whole);
        rgb.ConvertTo(ie24RGB);
        out.picture = CutRect(rgb, x0, y0, x1 - x0, y1 - y0);
    }
    return out;
}
