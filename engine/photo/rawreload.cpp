#include "engine/photo/rawreload.h"

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "engine/imageio/imageio.h"

namespace {

// Takes the chain down around `change` and puts its records back afterwards, also when
// change raises. The chain renders on top of its original: a new image must become
// that original, so the chain is off while the image changes.
template <typename F>
void KeepingChain(TIEBitmap& bitmap, F change) {
    const bool hadChain = EffectsChain_Enabled(bitmap);
    TIEMemoryStream saved;
    if (hadChain) {
        EffectsChain(bitmap).SaveToStream(saved);
        TIEBitmap previous;
        previous.Assign(EffectsChain(bitmap).OriginalBitmap());
        SetEffectsChain_Enabled(bitmap, false);
        bitmap.Assign(previous);
    }
    auto restore = [&] {
        if (!hadChain) return;
        SetEffectsChain_Enabled(bitmap, true);
        saved.Seek(0);
        EffectsChain(bitmap).LoadFromStream(saved, false);
    };
    try {
        change();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

}  // namespace

void IEReloadRAWImage(TIEBitmap& bitmap, TIOParams& params) {
    KeepingChain(bitmap, [&] {
        const char* message = IECameraRawEngine() == ieenWIC ? kImageNotLoadedWIC : kImageNotLoaded;
        try {
            IELoadFromFile(params.FileName, bitmap, params);
        } catch (const EIELoadError& e) {
            throw EIELoadError(message, e.Reason(), e.Detail(), e.Preview());
        } catch (const std::exception& e) {
            throw EIELoadError(message, TIELoadFailure::Damaged, e.what());
        }
    });
}

void IEReplaceImageKeepingChain(TIEBitmap& bitmap, TIEBitmap& image) {
    KeepingChain(bitmap, [&] { bitmap.SwapImage(image); });
}
