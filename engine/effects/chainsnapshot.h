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

// A part of the full-size picture: the region of the photo the view shows enlarged,
// rendered from the original through the same records, so that its pixels are those
// of the full-size rendering (the export, the command line).
struct TIERegionRequest {
    std::shared_ptr<const TIEBitmap> original;  // the chain's original, shared read-only
    std::vector<TIEImageEffect> records;        // as the user set them (full-size crop margins)
    std::vector<int32_t> hashes;                // their AsHash: the cache's key with the original
    uint64_t epoch = 0;                         // the chain's original it was taken from
    int x = 0, y = 0, width = 0, height = 0;    // wanted, in full-size picture pixels
};

struct TIERegionResult {
    TIEBitmap picture;                   // the region, cut to the full-size picture
    int x = 0, y = 0;                    // where it lies in the full-size picture
    int fullWidth = 0, fullHeight = 0;   // the full-size picture's size
    bool whole = false;                  // the full-size picture was rendered whole for it
};

// What region renderings keep from one to the next: the full-size picture of a chain
// that renders whole. Owned by the rendering thread.
struct TIERegionCache {
    std::shared_ptr<const TIEBitmap> from;
    std::vector<int32_t> hashes;
    std::shared_ptr<const TIEBitmap> whole;
};

// Whether the enabled records each change every pixel by itself alone (tones and
// colours: light, temperature, tint and saturation, colour balance, hue band,
// colourise, levels, curve), only cut the picture (crops without negative margins) or
// do nothing. A region of the full-size picture then renders from the same region of
// the original, moved by the crops' margins. Records that look at the whole picture
// (auto-enhance's statistics) or move pixels (rotation, flips, lens correction,
// borders) make the chain render whole.
bool IERecordsArePointwise(const std::vector<TIEImageEffect>& records);

// Renders the request's region. A pointwise chain renders only the region of the
// original; another renders the full-size picture once (kept in the cache for the
// same original and records) and cuts the region from it. Raises what the operations
// raise, and EIECancelled when the thread's cancel flag is set.
TIERegionResult IERenderRegion(const TIERegionRequest& request, TIERegionCache& cache);
