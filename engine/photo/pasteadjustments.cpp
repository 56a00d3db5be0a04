/*
 * Reads a photo's stored adjustments by its photo key and pastes chosen slots of one chain onto a
 * target photo. PasteAdjustmentsToPhoto hashes the target once and locks its sidecars under that
 * key. It then reads them through ReadWithKey, overwrites the selected slots, fixes the crop for a
 * pasted turn or another photo size, and writes the sidecars before the lock is released.
 * ReadPhotoAdjustments shares that reading path.
 */
#include "engine/photo/pasteadjustments.h"

#include <optional>
#include <stdexcept>

#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/pastecrop.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarlock.h"
#include "engine/photo/sidecarstore.h"

namespace {

// The names scripts use for the slots, in slot order.
constexpr const char* kSlotNames[kAdjustmentSlotCount] = {
    "auto-enhance", "turn",  "light", "levels", "tint", "color-balance",
    "replace-color", "curve", "sepia", "lens",  "rotate", "crop"};

// Gives the chain all twelve slots; a slot that was missing is added switched off, as a
// photo without that adjustment has it.
void CompleteSlots(TIEImageEffectsList& chain) {
    // ReadWithKey reads Enabled() before calling this, as its sign that a sidecar was loaded,
    // because from here on the chain is marked enabled.
    chain.SetEnabled(true);
    const int had = chain.Count();
    PrepareEffectsChain(chain);
    // Only records from index had onward are switched off: a sidecar holding 10 records keeps
    // those as loaded and gets slots 10 and 11 added switched off.
    for (int i = had; i < chain.Count(); ++i) chain.Items(i).Enabled = false;
}

}  // namespace

TPasteSelection TPasteSelection::All() {
    TPasteSelection s;
    s.chosenSlots.fill(true);
    s.rawOptions = true;
    return s;
}

bool TPasteSelection::Empty() const {
    for (bool b : chosenSlots)
        if (b) return false;
    return !rawOptions;
}

TPasteSelection ParsePasteSelection(const std::string& list) {
    TPasteSelection s;
    size_t start = 0;
    // The <= also reads the piece after the last comma, so an empty list or a trailing comma
    // yields an empty name, which throws.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        bool known = false;
        if (name == "raw") {
            s.rawOptions = known = true;
        } else {
            for (int i = 0; i < kAdjustmentSlotCount; ++i)
                if (name == kSlotNames[i]) s.chosenSlots[i] = known = true;
        }
        if (!known) throw std::invalid_argument("unknown adjustment \"" + name + "\"");
        // For "light,crop": "light" ends at 5, start becomes 6, "crop" runs to the end at 10,
        // start becomes 11 and the loop stops.
        start = end + 1;
    }
    return s;
}

// Any RAW_ field not listed here keeps the target's own value after a paste.
void AssignRAWOptions(TIOParams& t, const TIOParams& s) {
    t.RAW_HalfSize = s.RAW_HalfSize;
    t.RAW_Gamma = s.RAW_Gamma;
    t.RAW_GammaToeSlope = s.RAW_GammaToeSlope;
    t.RAW_Bright = s.RAW_Bright;
    t.RAW_AutoBright = s.RAW_AutoBright;
    t.RAW_Highlight = s.RAW_Highlight;
    t.RAW_RedScale = s.RAW_RedScale;
    t.RAW_BlueScale = s.RAW_BlueScale;
    t.RAW_Interpolation = s.RAW_Interpolation;
    t.RAW_QuickInterpolate = s.RAW_QuickInterpolate;
    t.RAW_UseAutoWB = s.RAW_UseAutoWB;
    t.RAW_UseCameraWB = s.RAW_UseCameraWB;
    t.RAW_FourColorRGB = s.RAW_FourColorRGB;
    t.RAW_OutputColorSpace = s.RAW_OutputColorSpace;
    t.RAW_GetEmbeddedJpeg = s.RAW_GetEmbeddedJpeg;
    t.RAW_UserWhiteBalance = s.RAW_UserWhiteBalance;
    t.RAW_EmbeddedJpegMinWidth = s.RAW_EmbeddedJpegMinWidth;
    t.RAW_EmbeddedJpegMinHeight = s.RAW_EmbeddedJpegMinHeight;
    t.RAW_EmbeddedJpegLoading = s.RAW_EmbeddedJpegLoading;
    t.RAW_Camera = s.RAW_Camera;
    t.RAW_GetExifThumbnail = s.RAW_GetExifThumbnail;
    t.RAW_AutoAdjustColors = s.RAW_AutoAdjustColors;
    t.RAW_ExtraParams = s.RAW_ExtraParams;
    t.RAW_FallbackToEmbeddedJpeg = s.RAW_FallbackToEmbeddedJpeg;
}

namespace {

std::string KeyOf(const std::string& file) {
    std::string key = GetFileMD5Hash(file);
    if (key.empty()) throw std::runtime_error(file + ": no such file");
    return key;
}

// Takes the key from the caller so a paste hashes the target only once and reads the sidecars of
// the same key it locked.
TPhotoAdjustments ReadWithKey(const TSidecarStore& store, const std::string& file, const std::string& key,
                              TIEImageEffectsList& chain) {
    TPhotoAdjustments a;
    a.key = key;
    try {
        // No sidecar leaves an empty chain; a load failure is rethrown with the photo's name and
        // the sidecar's path.
        if (!store.LoadAdjustments(a.key, chain)) chain.Clear();
    } catch (const std::exception& e) {
        throw std::runtime_error(file + ": its adjustment sidecar " + store.AdjustmentPath(a.key) +
                                 " cannot be read: " + e.what());
    }
    const bool hadSidecar = chain.Enabled();
    CompleteSlots(chain);
    // When the chain was not marked enabled after loading, every slot, loaded or added, is
    // switched off, so the photo reads as unadjusted.
    if (!hadSidecar)
        for (int i = 0; i < chain.Count(); ++i) chain.Items(i).Enabled = false;

    a.isRAW = IEIsRAWFileName(file);
    // Defaults are set for every photo, so a non-RAW photo also carries a full set of options.
    a.raw.SetDefaultRAWParameters();
    if (a.isRAW) {
        try {
            store.LoadRAWParameters(a.key, [&](TIEStream& s) { a.raw.LoadFromStream(s); });
        } catch (const std::exception& e) {
            throw std::runtime_error(file + ": its RAW sidecar " + store.RAWPath(a.key) + " cannot be read: " +
                                     e.what());
        }
    }
    return a;
}

}  // namespace

TPhotoAdjustments ReadPhotoAdjustments(const TSidecarStore& store, const std::string& file,
                                       TIEImageEffectsList& chain) {
    return ReadWithKey(store, file, KeyOf(file), chain);
}

void PasteAdjustmentsToPhoto(const TSidecarStore& store, const std::string& target,
                             const TIEImageEffectsList& source, const TIOParams* sourceRAW,
                             const TPasteSelection& selection, const std::string& sourceFile) {
    if (source.Count() < kAdjustmentSlotCount)
        throw std::invalid_argument("the adjustments to paste do not hold every slot");
    const std::string key = KeyOf(target);
    // From the read to the write no other program changes these sidecars, so a paste
    // of other adjustments running at the same time is not lost.
    std::optional<TSidecarLock> lock;
    try {
        // Built inside try so that a failure names the target; it is held until the function
        // returns, past the sidecar writes.
        lock.emplace(store.Folder(), key);
    } catch (const std::exception& e) {
        throw std::runtime_error(target + ": " + e.what());
    }
    TIEImageEffectsList chain;
    TPhotoAdjustments own = ReadWithKey(store, target, key, chain);
    // Taken before the loop, which may replace the turn slot with the source's.
    const double turnBefore = QuarterTurnAngle(chain.Item(slotQuarterTurn));
    for (int i = 0; i < kAdjustmentSlotCount; ++i)
        if (selection.chosenSlots[i]) chain.SetItems(i, source.Item(i));
    // A pasted turn under the target's own crop turns that crop along with the picture.
    if (selection.chosenSlots[slotQuarterTurn] && !selection.chosenSlots[slotCrop])
        TurnCropMargins(chain.Items(slotCrop), turnBefore, QuarterTurnAngle(chain.Item(slotQuarterTurn)));
    if (selection.chosenSlots[slotCrop] && !sourceFile.empty()) {
        const auto from = IEReadUprightSize(sourceFile), to = IEReadUprightSize(target);
        if (from && to) ScalePastedCrop(chain, source, *from, *to);
    }
    try {
        store.SaveAdjustments(own.key, &chain);
        // own.raw came from the target's sidecar, so only its RAW_ fields change before it is
        // saved back.
        if (selection.rawOptions && sourceRAW && own.isRAW) {
            AssignRAWOptions(own.raw, *sourceRAW);
            store.SaveRAWParameters(own.key, [&](TIEStream& s) { own.raw.SaveToStream(s); });
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(target + ": its sidecars cannot be written: " + e.what());
    }
}
