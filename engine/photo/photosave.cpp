/*
 * Writes one photo's changed sidecars unless another writer changed them since `seen`. Each pass
 * stamps the files, and asks keepOurs without the lock only when such a change is found. It then
 * locks and stamps again, and starts over if the files moved in between. Each written file's new
 * stamp goes into `seen` at once, so a later failing write leaves the earlier ones recorded.
 */
#include "engine/photo/photosave.h"

#include "engine/base/stream.h"
#include "engine/photo/sidecarlock.h"

TPhotoSaveOutcome SavePhotoSidecars(const TSidecarStore& store, const std::string& key,
                                    const TPhotoSidecarChanges& changes, TPhotoSidecarsSeen& seen,
                                    const std::function<bool()>& keepOurs) {
    const std::string adjustmentPath = store.AdjustmentPath(key), rawPath = store.RAWPath(key);
    for (;;) {
        const TPhotoSidecarsSeen asked = TPhotoSidecarsSeen::Now(store, key);
        // Only files this save writes count: with changes.raw empty, a RAW sidecar changed
        // elsewhere asks nothing.
        const bool changedBehind = (changes.adjustments && asked.adjustments != seen.adjustments) ||
                                   (changes.raw && asked.raw != seen.raw);
        if (changedBehind && !keepOurs()) {
            seen = asked;
            return TPhotoSaveOutcome::TookTheFiles;
        }
        const TSidecarLock lock(store.Folder(), key);
        const TPhotoSidecarsSeen now = TPhotoSidecarsSeen::Now(store, key);
        // Changed again while the question was open: the answer was about another version.
        if (now.adjustments != asked.adjustments || now.raw != asked.raw) continue;
        if (changes.adjustments) {
            store.SaveAdjustmentBytes(key, *changes.adjustments);
            seen.adjustments = SidecarStampOf(adjustmentPath);
        }
        if (changes.raw) {
            store.SaveRAWParameters(key, [&](TIEStream& s) { s.Write(changes.raw->data(), changes.raw->size()); });
            seen.raw = SidecarStampOf(rawPath);
        }
        return TPhotoSaveOutcome::Written;
    }
}
