#pragma once
// Copying adjustments from one photo onto others: the chosen slots of the source's
// chain replace the same slots of each target's chain, the target's other slots stay
// as they are, and each target's sidecars are written by its own photo key, exactly as
// the window would write them.
#include <array>
#include <string>
#include <vector>

#include "engine/effects/programslots.h"
#include "engine/imageio/ioparams.h"

class TIEImageEffectsList;
class TSidecarStore;

// What a paste carries: any of the twelve slots, and the RAW options.
struct TPasteSelection {
    std::array<bool, kAdjustmentSlotCount> chosenSlots{};
    bool rawOptions = false;

    static TPasteSelection All();
    bool Empty() const;
};

// Parses a comma-separated list of slot names (light, levels, tint, color-balance,
// replace-color, curve, sepia, lens, rotate, crop, auto-enhance, turn) and "raw".
// Throws std::invalid_argument naming the first unknown entry.
TPasteSelection ParsePasteSelection(const std::string& list);

// The adjustments of one photo as they are stored: the chain with all twelve slots
// (a photo without an adjustment sidecar, and a slot its sidecar lacks, give slots
// that are switched off) and, for a RAW photo, its RAW options (the defaults when it
// has no RAW sidecar). Throws when the file does not exist or a sidecar is damaged.
struct TPhotoAdjustments {
    std::string key;
    bool isRAW = false;
    TIOParams raw;
};
TPhotoAdjustments ReadPhotoAdjustments(const TSidecarStore& store, const std::string& file,
                                       TIEImageEffectsList& chain);

// Replaces the selected slots of the target photo's chain with those of `source` (a
// chain of at least twelve records) and writes the target's adjustment sidecar, or
// deletes it when nothing is switched on afterwards. When the selection has the RAW
// options, `sourceRAW` is given and the target is a RAW file, the RAW options of
// `sourceRAW` replace the target's in its RAW sidecar (its other fields are kept).
// A pasted crop is scaled from the size of `sourceFile` (the photo the adjustments were
// copied from) to the target's size, both read from the files (ScalePastedCrop); without
// a source file, or when a size cannot be read, the margins are pasted as they are.
// Throws with the target's name when it cannot be read or its sidecars cannot be
// read or written; nothing of any other photo is touched.
void PasteAdjustmentsToPhoto(const TSidecarStore& store, const std::string& target,
                             const TIEImageEffectsList& source, const TIOParams* sourceRAW,
                             const TPasteSelection& selection, const std::string& sourceFile = {});

// Copies the RAW development options (the RAW_ fields) and nothing else.
void AssignRAWOptions(TIOParams& target, const TIOParams& source);
