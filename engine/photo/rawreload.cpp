#include "photo/rawreload.h"

#include "base/ieexception.h"
#include "base/stream.h"
#include "effects/effectslist.h"
#include "imageio/imageio.h"

void IEReloadRAWImage(TIEBitmap& bitmap, TIOParams& params) {
    const bool hadChain = bitmap.EffectsChain_Enabled();
    TIEMemoryStream saved;
    TIEBitmap previous;
    if (hadChain) {
        bitmap.EffectsChain().SaveToStream(saved);
        previous.Assign(bitmap.EffectsChain().OriginalBitmap());
        // The chain renders on top of its original: the new decode must become that
        // original, so the chain is taken down while the file loads.
        bitmap.SetEffectsChain_Enabled(false);
        bitmap.Assign(previous);
    }
    auto restore = [&] {
        if (!hadChain) return;
        bitmap.SetEffectsChain_Enabled(true);
        saved.Seek(0);
        bitmap.EffectsChain().LoadFromStream(saved, false);
    };
    try {
        IELoadFromFile(params.FileName, bitmap, params);
    } catch (const EIELoadError& e) {
        restore();
        throw EIELoadError(IECameraRawEngine() == ieenWIC ? kImageNotLoadedWIC : kImageNotLoaded, e.Reason(), e.Detail(),
                           e.Preview());
    } catch (const std::exception& e) {
        restore();
        throw EIELoadError(IECameraRawEngine() == ieenWIC ? kImageNotLoadedWIC : kImageNotLoaded,
                           TIELoadFailure::Damaged, e.what());
    }
    restore();
}
