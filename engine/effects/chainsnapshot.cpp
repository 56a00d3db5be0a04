#include "engine/effects/chainsnapshot.h"

#include "engine/base/rounding.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/parallel.h"
#include "engine/processing/resample.h"

std::vector<TIEImageEffect> IERecordsForSource(const TIERenderSnapshot& s, int w, int h, bool enhancementBaked) {
    std::vector<TIEImageEffect> records = s.records;
    if (enhancementBaked && s.enhanceIndex >= 0) records[size_t(s.enhanceIndex)].Enabled = false;
    const bool scaled = w != s.originalWidth || h != s.originalHeight;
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
    const bool baked = s.fromProxy && s.enhanceIndex >= 0;
    if (baked) {
        if (s.enhanced) {
            start = s.enhanced;
        } else if (cache.enhanced && cache.enhancedFrom == s.source && cache.enhancedHash == s.enhanceHash) {
            start = cache.enhanced;
        } else {
            auto enhanced = std::make_shared<TIEBitmap>(*s.source);
            TImageProc proc(enhanced.get());
            proc.ApplyPreviews(enhanced.get(), s.records[size_t(s.enhanceIndex)]);
            cache.enhancedFrom = s.source;
            cache.enhancedHash = s.enhanceHash;
            cache.enhanced = enhanced;
            out.enhanced = enhanced;
            start = enhanced;
        }
    }
    if (reduced) {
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
    const std::vector<TIEImageEffect> records = IERecordsForSource(s, start->Width(), start->Height(), baked);
    TImageProc proc(&out.picture);
    proc.ApplyPreviews(&out.picture, records);
    return out;
}
