#pragma once
// TIEImageEffectsList: the non-destructive adjustment stack of one bitmap (its owner).
// It keeps the owner's unadjusted pixels (the original bitmap), an ordered list of
// effect records, and re-renders the owner as original + enabled records in order.
// Changes are found by comparing each record's hash with the one of the last
// rendering. An interactive rendering (the one a caller asks for when the owner is
// shown by the marked view) renders large images on a reduced copy (the preview
// proxy); Apply renders at full size for good.
//
// The window renders through Snapshot on another thread, the chain's own Update
// (opening, the crop tool, Apply) on the owner's; both render from copies of the
// records, with the crop margins scaled to the proxy and an enhancement baked into it
// left out, so the user's records are never changed by a rendering.
//
// Threading: one thread owns the chain; fIgnoreChange guards against re-entry from the
// rendering's progress handlers, not against other threads. Snapshot hands what one rendering
// needs to another thread (copies of the records, the unadjusted picture shared
// read-only); TakeRendered puts the picture rendered there into the owner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/chainsnapshot.h"
#include "engine/effects/effect.h"
#include "engine/processing/bitmap.h"

class TIEStream;

enum TIEChangeState : uint8_t { eccChanged = 0, eccAddedNew = 1, eccNoChange = 2 };

// The largest preview proxy: pixels in all, and pixels a side.
inline constexpr double kPreviewProxyMaxPixels = 2000000.0;
inline constexpr int kPreviewProxyMaxSide = 1600;

// The factor by which the preview proxy of a w x h original is reduced (1 or more
// means the original is small enough to render as it is).
double IEPreviewProxyScale(int w, int h);
// The preview proxy of an original, as the chain makes it (thread-safe: the window
// makes it ahead, off the GUI thread, and offers it to the chain).
std::unique_ptr<TIEBitmap> IEMakeFastPreview(const TIEBitmap& original);
// The preview proxy of an originalWidth x originalHeight original made from a smaller
// picture of it (a RAW photo developed at half size): reduced to exactly the size
// IEMakeFastPreview gives that original. Null when the original needs no proxy.
std::unique_ptr<TIEBitmap> IEMakeFastPreviewFrom(const TIEBitmap& smaller, int originalWidth, int originalHeight);

// A bitmap's chain hangs on the bitmap as its attachment, so that it lives and dies
// with it; the effect model is the only layer that attaches anything to a bitmap.
class TIEImageEffectsList : public TIEBitmapAttachment {
public:
    // A chain with an owner starts disabled; a free-standing one enabled.
    explicit TIEImageEffectsList(TIEBitmap* owner = nullptr);
    ~TIEImageEffectsList() override;
    TIEImageEffectsList(const TIEImageEffectsList&) = delete;
    TIEImageEffectsList& operator=(const TIEImageEffectsList&) = delete;

    int Add(TPreviewEffect operation);
    int Add(const TIEImageEffect& v);  // appends a copy
    // Inserts at index (negative = the end); inserting before existing records marks
    // the chain changed. The new record becomes the current one.
    int Insert(int index, TPreviewEffect operation);
    int Insert(int index, const TIEImageEffect& v);
    void Delete(int index);
    void Clear();

    int Count() const { return int(fItems.size()); }
    // Items[index]: the record, which also becomes the current one.
    TIEImageEffect& Items(int index);
    void SetItems(int index, const TIEImageEffect& v);
    // Read-only access that leaves the current index alone.
    const TIEImageEffect& Item(int index) const;
    int CurrentItemIndex() const { return fCurrentItemIndex; }
    TIEImageEffect& CurrentItem();
    void SetCurrentItem(const TIEImageEffect& v);

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool value);

    TIEBitmap* Owner() const { return fOwner; }
    // The unadjusted picture, for reading: its pixels may be shared with a rendering
    // on another thread (SharedOriginal), so the chain puts a new original in place
    // rather than changing the one it has.
    TIEBitmap& OriginalBitmap();
    std::shared_ptr<const TIEBitmap> SharedOriginal() const { return fOriginalBitmap; }
    bool HasOriginalBitmap() const { return fOriginalBitmap != nullptr; }
    TIEChangeState ChangeState() const;

    // Renders the changed chain into the owner. interactive: the caller shows the owner
    // in the marked view, so a large original or an enhancement renders on the preview
    // proxy; otherwise the original renders at full size (and a proxy is dropped).
    void Update(bool fullUpdate, bool interactive);
    // Renders the chain into the owner at full size and empties it. With keepOriginal
    // the result also becomes the new original, so a view can go on adjusting from it.
    // A caller that only wants the result (an export, the command line) passes false:
    // the original's pixels are then moved into the owner to be rendered instead of
    // copied, and no original is kept afterwards, so one full-size copy fewer is held.
    // Without an original there is nothing to retry from: when the rendering fails,
    // the owner's pixels are undefined.
    void Apply(bool keepOriginal = true);
    void IE_Reset(bool disable);
    // A proxy made ahead by IEMakeFastPreview from an original of sourceWidth x
    // sourceHeight: the next time the chain needs a proxy for an original of that
    // size, it takes this one instead of reducing the original again. The caller
    // vouches that it was made from the chain's coming original; IE_Reset and a new
    // offer drop it, and so does OfferFastPreview(nullptr, 0, 0).
    void OfferFastPreview(std::unique_ptr<TIEBitmap> proxy, int sourceWidth, int sourceHeight);
    // A proxy of a newer picture of the same size as the present original, made ahead
    // of that picture (IEMakeFastPreviewFrom): it becomes the proxy at once, so that
    // interactive renderings show the newer picture while the original stays until it
    // is replaced. A rendering at full size drops it. Refused (false) when the chain
    // has no original that renders through a proxy, or the proxy is not of its size.
    bool ShowFastPreview(std::unique_ptr<TIEBitmap> proxy);

    // What the next rendering of the chain needs, for a rendering on another thread
    // (IERenderSnapshot). With interactive set, a large original or an enhancement is
    // rendered from the preview proxy, as for the marked view; otherwise from the
    // original at full size. Null when the chain has nothing to render (no owner, no
    // original, disabled). The proxy is made here when the chain has none yet.
    std::shared_ptr<const TIERenderSnapshot> Snapshot(bool interactive);
    // The picture rendered from a snapshot of this chain becomes the owner's image and
    // the chain counts as rendered with the snapshot's records. Refused (false, the
    // picture untouched) when the chain rendered a newer state meanwhile, or its
    // original or proxy changed since the snapshot was taken.
    bool TakeRendered(const TIERenderSnapshot& snapshot, TIEBitmap& picture);
    // Whether a picture of the snapshot is newer than what the owner shows, from the
    // same original and proxy.
    // The hashes of the records the owner shows rendered, and the count of changes of
    // the original and the proxy (a region of the full-size picture is of the shown
    // state when both still match).
    const std::vector<int32_t>& RenderedHashes() const { return fCurrentState; }
    uint64_t Epoch() const { return fEpoch; }
    bool IsCurrent(const TIERenderSnapshot& snapshot) const {
        return fOwner && fEnabled && snapshot.epoch == fEpoch && snapshot.serial > fShownSerial;
    }
    // What rendering the region at x, y of the full-size picture needs on another
    // thread (IERenderRegion): the records as they are now and the original, shared.
    // Null when the chain has nothing to render.
    std::shared_ptr<const TIERegionRequest> RegionRequest(int x, int y, int width, int height) const;
    // Keeps an enhanced proxy made from a snapshot of this chain, so that the next
    // renderings start from it (ignored when the proxy changed since).
    void KeepEnhancedProxy(const TIERenderSnapshot& snapshot, std::shared_ptr<const TIEBitmap> enhanced);

    void SaveToStream(TIEStream& stream) const;
    void LoadFromStream(TIEStream& stream, bool append);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName, bool append);
    void Assign(const TIEImageEffectsList& source, bool append);

    // Inspection for the GUI and tests.
    const TIEBitmap* FastPreviewBitmap() const { return fFastPreviewBitmap.get(); }
    uint32_t FastPreviewAutoEnhanceState() const { return fFastPreviewAutoEnhanceState; }
    bool IsChanged() const { return fChanged; }

private:
    TIEImageEffect& At(int index);
    void CheckIndex(int index, int limit) const;
    void NotifyOwner();
    void FreeRecords();
    void DropFastPreview();
    bool ProxyWanted() const;
    const TIEBitmap* RenderSource(bool useProxy);
    void RebuildFastPreview();
    void Render(TIEBitmap& target, const TIEImageEffect* single);
    void Render(TIEBitmap& target, const std::vector<TIEImageEffect>& records);
    const TIEImageEffect* EnabledEnhancement() const;
    void SetOriginal(const TIEBitmap& picture);  // a new original object: the old one may be shared

    bool fEnabled = false;
    int32_t fCurrentItemIndex = -1;
    TIEBitmap* fOwner = nullptr;
    std::shared_ptr<TIEBitmap> fOriginalBitmap;
    bool fChanged = false;
    std::vector<int32_t> fCurrentState;
    bool fIgnoreChange = false;
    // The proxy, with the enhancement of fFastPreviewAutoEnhanceState baked in when that
    // is not 0, and the same proxy without it. Both are never changed once made: a
    // snapshot on another thread may still read them.
    std::shared_ptr<const TIEBitmap> fFastPreviewBitmap;
    std::shared_ptr<const TIEBitmap> fCleanPreview;
    int32_t fFastPreviewSourceWidth = 0;
    int32_t fFastPreviewSourceHeight = 0;
    uint32_t fFastPreviewAutoEnhanceState = 0;
    std::unique_ptr<TIEBitmap> fOfferedPreview;
    int32_t fOfferedSourceWidth = 0, fOfferedSourceHeight = 0;
    bool fMoveOriginalIntoOwner = false;  // set by Apply(false) for its rendering
    // Renderings and snapshots are numbered; fShownSerial is the one the owner shows.
    // fEpoch counts the changes of the original and the proxy.
    uint64_t fSerial = 0, fShownSerial = 0, fEpoch = 0;

    std::vector<std::unique_ptr<TIEImageEffect>> fItems;
};

// The bitmap's chain, created on first read with the bitmap as owner (and so disabled).
TIEImageEffectsList& EffectsChain(TIEBitmap& bitmap);
bool HasEffectsChain(const TIEBitmap& bitmap);
// Whether the bitmap's chain is enabled: false while it has none. Setting the value it
// already has does nothing; otherwise the chain is created when needed.
bool EffectsChain_Enabled(const TIEBitmap& bitmap);
void SetEffectsChain_Enabled(TIEBitmap& bitmap, bool value);

// Renders the enabled records of a chain onto the bitmap at full size: the pixels that
// an attached, enabled chain's Apply(false) leaves, without the chain's copy of the
// original (the bitmap's own pixels are the original, and are not needed afterwards).
void IEApplyAdjustmentsInPlace(TIEBitmap& bitmap, const TIEImageEffectsList& chain);

// The chain stream version this program writes.
inline constexpr int32_t kChainStreamVersion = 11300;
