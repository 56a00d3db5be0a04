#pragma once
// Adjustments of photos the window has left although their sidecars could not be
// written (a read-only or full sidecar folder). They stay in memory until a later
// try writes them or the program closes; a photo opened again takes its adjustments
// from here, not from the older files on disk.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/photo/photosave.h"

struct TUnsavedAdjustments {
    std::string key;
    std::string photoPath;  // the photo's file, for the list shown at close
    TPhotoSidecarChanges changes;
    TPhotoSidecarsSeen seen;  // the sidecars as the window last saw them
    std::string reason;       // why the last write failed
};

class TUnsavedAdjustmentsList {
public:
    // Keeps the entry, in place of an earlier one of the same photo.
    void Keep(TUnsavedAdjustments entry);
    // Removes and returns the photo's entry.
    std::optional<TUnsavedAdjustments> Take(const std::string& key);
    bool Empty() const { return fEntries.empty(); }
    const std::vector<TUnsavedAdjustments>& Entries() const { return fEntries; }

    // Tries to write every entry (SavePhotoSidecars, with keepOurs asked about the
    // entry whose files another program changed meanwhile). Entries written, or whose
    // files the user chose to take, leave the list; the others stay with the new reason.
    void WriteAll(const TSidecarStore& store, const std::function<bool(const TUnsavedAdjustments&)>& keepOurs);

private:
    std::vector<TUnsavedAdjustments> fEntries;
};
