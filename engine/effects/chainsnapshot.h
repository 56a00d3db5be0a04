#pragma once
// One rendering of an effect chain taken apart from the chain, so that it can run on
// another thread while the chain goes on being edited: copies of the records and the
// unadjusted picture, shared read-only. The rendering gives the same bytes as the
// chain's own Update with the same records and proxy.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effects/effect.h"
#include "engine/processing/bitmap.h"
#include "engine/processing/histogram.h"

struct TIERenderSnapshot {
    uint64_t serial = 0;  // numbered by the chain: a later snapshot has a larger one
    uint64_t epoch = 0;   // the chain's original and proxy it was taken from
    std::vector<TIEImageEffect> records;  // as the user set them (crop margins in full-size pixels)
    std::vector<int32_t> hashes;          // their AsHash
    // The unadjusted picture: the preview proxy, or a copy of the original.
    std::shared_ptr<const TIEBitmap> source;
    bool fromProxy = false;
    int originalWidth = 0, originalHeight = 0;
    // On the proxy, the first enabled enhancement is applied once and kept apart
    // (enhancement is slow); the other records render on top of that.
    int enhanceIndex = -1;
    uint32_t enhanceHash = 0;
    std::shared_ptr<const TIEBitmap> enhanced;  // the proxy with it, when already made
};

// What a rendering on another thread keeps from one to the next: the enhanced proxy
// and the half-size starting picture. Owned by that thread.
struct TIERenderCache {
    std::shared_ptr<const TIEBitmap> enhancedFrom;  // the proxy the enhanced one was made from
    uint32_t enhancedHash = 0;
    std::shared_ptr<const TIEBitmap> enhanced;
    std::shared_ptr<const TIEBitmap> reducedFrom;
    std::shared_ptr<const TIEBitmap> reduced;
};

struct TIERenderResult {
    TIEBitmap picture;
    bool reduced = false;
    // The enhanced proxy, when this rendering made it (the chain keeps it).
    std::shared_ptr<const TIEBitmap> enhanced;
    // The picture's red, green and blue counts, when the one who rendered made them.
    std::shared_ptr<const TIEHistogram> histogram;
};

// Renders a snapshot. Reduced renders from a copy of the starting picture with a
// quarter of its pixels (half each side), with the crop margins scaled to it: a quick
// picture to be shown enlarged while a control moves. Raises what the operations
// raise, and EIECancelled when the thread's cancel flag (IECancelScope) is set.
TIERenderResult IERenderSnapshot(const TIERenderSnapshot& snapshot, bool reduced, TIERenderCache& cache);

// The records as they render on a picture of w x h from an original of the snapshot's
// size: crop margins scaled (ties to even), the enhancement kept apart switched off.
std::vector<TIEImageEffect> IERecordsForSource(const TIERenderSnapshot& snapshot, int w, int h, bool enhancementBaked);

// The crop records' margins scaled by sx across and sy down (ties to even), for a
// rendering from a reduced copy of the original.
void IEScaleCropMargins(std::vector<TIEImageEffect>& records, double sx, double sy);
