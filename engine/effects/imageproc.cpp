/*
 * Resolves a destination bitmap, renders one effect record or a sequence of records onto it in
 * place through IEDispatchEffect, then fires the change and finish notifications. The sequence
 * forms report their own progress and pass an empty progress handler to each operation.
 */
#include "engine/effects/imageproc.h"

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/effects/dispatch.h"
#include "engine/effects/effect.h"
#include "engine/effects/effectslist.h"

TIEBitmap* TImageProc::Target(TIEBitmap* dest) const {
    TIEBitmap* target = dest ? dest : fBitmap;
    if (!target) throw EIEException("Invalid Destination");
    return target;
}

void TImageProc::Finish() {
    // Image-changed always fires before finish-work; either may be unset.
    if (OnImageChanged) OnImageChanged();
    if (OnFinishWork) OnFinishWork();
}

void TImageProc::ApplyPreviews(TIEBitmap* dest, const TIEImageEffect& effect) {
    TIEBitmap* target = Target(dest);
    ApplyEffect(*target, effect, OnProgress);
    Finish();
}

void TImageProc::ApplyPreviews(TIEBitmap* dest, const TIEImageEffectsList* list) {
    if (!list) throw EIEException("Invalid Source");
    TIEBitmap* target = Target(dest);
    const int count = list->Count();
    for (int i = 0; i < count; ++i) {
        // Percent reported before each record: with 4 records this gives 0, 25, 50, 75, and 100 is
        // never reported here. An empty list skips the loop, so there is no division by zero.
        if (OnProgress) OnProgress(int(ie::Round(double(i) * 100.0 / count)));
        const TIEImageEffect& e = list->Item(i);
        if (e.Enabled) ApplyEffect(*target, e, {});
    }
    Finish();
}

void TImageProc::ApplyPreviews(TIEBitmap* dest, const std::vector<TIEImageEffect>& records) {
    TIEBitmap* target = Target(dest);
    const int count = int(records.size());
    for (int i = 0; i < count; ++i) {
        if (OnProgress) OnProgress(int(ie::Round(double(i) * 100.0 / count)));
        if (records[size_t(i)].Enabled) ApplyEffect(*target, records[size_t(i)], {});
    }
    Finish();
}

bool TImageProc::ApplyEffect(TIEBitmap& bitmap, const TIEImageEffect& effect, const TIEProgressEvent& progress) {
    // Kinds outside this range skip dispatch entirely.
    if (effect.Operation < peBrightnessContrastExposure || effect.Operation > peOtherEffects) return false;
    IEDispatchEffect(bitmap, effect, progress);
    return true;
}
