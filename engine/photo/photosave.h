#pragma once
// The save of one photo's changed sidecars by a program that keeps the photo open for
// a while (the window): it never writes over a sidecar that another program (a paste,
// a second window, a restore of a backup) changed since this one last read or wrote
// it, unless the user says so.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/photo/sidecarstore.h"

// The photo's sidecars as the program last read or wrote them.
struct TPhotoSidecarsSeen {
    TSidecarStamp adjustments;
    TSidecarStamp raw;
    static TPhotoSidecarsSeen Now(const TSidecarStore& store, const std::string& key) {
        return {SidecarStampOf(store.AdjustmentPath(key)), SidecarStampOf(store.RAWPath(key))};
    }
};

// What is to be written: the adjustment sidecar's bytes (AdjustmentBytes: empty bytes
// delete it) and the RAW record's bytes; an empty optional leaves that file alone.
struct TPhotoSidecarChanges {
    std::optional<std::vector<uint8_t>> adjustments;
    std::optional<std::vector<uint8_t>> raw;
    bool Any() const { return adjustments || raw; }
};

enum class TPhotoSaveOutcome { Written, TookTheFiles };

// Writes the changes under the photo's sidecar lock. When a file to be written is no
// longer as `seen` says, keepOurs() decides (asked without the lock held, so other
// writers are not kept waiting on a question): true writes over it, false writes
// nothing and the caller takes the files as they are (TookTheFiles). `seen` is updated
// to what is on disk afterwards. Write errors propagate; what was written before the
// error is recorded in `seen`.
TPhotoSaveOutcome SavePhotoSidecars(const TSidecarStore& store, const std::string& key,
                                    const TPhotoSidecarChanges& changes, TPhotoSidecarsSeen& seen,
                                    const std::function<bool()>& keepOurs);
