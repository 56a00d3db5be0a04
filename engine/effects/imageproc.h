#pragma once
// TImageProc: the processing engine. It renders effect records onto a bitmap: for each
// record it runs the operations of the record's kind in their fixed order, in place.
// One engine serves one rendering; it holds no state between calls beyond its
// handlers.
#include <vector>

#include "engine/processing/bitmap.h"
#include "engine/processing/progress.h"

class TIEImageEffect;
class TIEImageEffectsList;

class TImageProc {
public:
    // The engine works on `bitmap` unless a call names another destination.
    explicit TImageProc(TIEBitmap* bitmap = nullptr) : fBitmap(bitmap) {}

    TIEBitmap* AttachedBitmap() const { return fBitmap; }

    // Handlers: progress in percent, and the notifications that the bitmap changed and
    // that the work is finished.
    TIEProgressEvent OnProgress;
    TIENotifyEvent OnFinishWork;
    TIENotifyEvent OnImageChanged;
    bool AutoUndo = false;          // the chain's engines never record undo
    bool AutoConvertFormat = true;  // entry points convert to an accepted format

    void SetHandlers(const TIEProgressHandlers& h) {
        OnProgress = h.OnProgress;
        OnFinishWork = h.OnFinishWork;
    }

    // Applies one record (whether or not it is enabled) to dest (nullptr = the
    // engine's own bitmap); the single-record form passes the progress handler on to
    // the operations.
    void ApplyPreviews(TIEBitmap* dest, const TIEImageEffect& effect);
    // Applies the enabled records of a list in order, reporting Index * 100 / Count
    // (rounded) before each record. A missing list raises "Invalid Source"; a missing
    // destination with no bitmap of its own raises "Invalid Destination".
    void ApplyPreviews(TIEBitmap* dest, const TIEImageEffectsList* list);
    // The same for records held apart from a chain (a rendering on copies).
    void ApplyPreviews(TIEBitmap* dest, const std::vector<TIEImageEffect>& records);

    // Renders one record onto bitmap with the operations of its kind. Returns whether
    // the kind is one of 1 to 22 (handled), false for peAll and unknown kinds.
    static bool ApplyEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress = {});

private:
    TIEBitmap* Target(TIEBitmap* dest) const;
    void Finish();

    TIEBitmap* fBitmap;
};
