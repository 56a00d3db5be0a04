/*
 * Keeps a bitmap's adjustment records and re-renders its owner from a kept unadjusted copy, either
 * at full size or on a reduced preview proxy for interactive work. Update renders on the owner's
 * thread from copies of the records; Snapshot and RegionRequest package the same inputs for
 * another thread, and TakeRendered and KeepEnhancedProxy accept the results back only while the
 * serial and epoch still match. Every change of the original or the proxy bumps fEpoch, which
 * makes older snapshots stale. Record hashes saved after each rendering let ChangeState tell a
 * pure append from any other edit.
 */
#include "engine/effects/effectslist.h"

#include <cmath>
#include <stdexcept>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/effects/chainsnapshot.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/bitmapview.h"
#include "engine/processing/resample.h"

// Scale to fit both the pixel budget and the side limit; for 4000 x 3000, sqrt(2M/12M) is about
// 0.408, the side limit gives 1600/4000 = 0.4, so s is 0.4 and the proxy is 1600 x 1200.
double IEPreviewProxyScale(int w, int h) {
    double s = std::sqrt(kPreviewProxyMaxPixels / (double(w) * double(h)));
    if (w > kPreviewProxyMaxSide) s = std::min(s, double(kPreviewProxyMaxSide) / w);
    if (h > kPreviewProxyMaxSide) s = std::min(s, double(kPreviewProxyMaxSide) / h);
    return s;
}

std::unique_ptr<TIEBitmap> IEMakeFastPreview(const TIEBitmap& original) {
    // The result is a copy even when no reduction is needed.
    auto proxy = std::make_unique<TIEBitmap>(original);
    const double s = IEPreviewProxyScale(original.Width(), original.Height());
    if (s < 1) IEResample(*proxy, s, rfFastLinear);
    return proxy;
}

namespace {
// The size of the proxy IEMakeFastPreview makes of a w x h original (as IEResample
// rounds it); false when the original needs none.
bool FastPreviewSize(int w, int h, int& proxyWidth, int& proxyHeight) {
    if (w <= 0 || h <= 0) return false;
    const double s = IEPreviewProxyScale(w, h);
    if (s >= 1) return false;
    proxyWidth = int(ie::Round(w * s));
    proxyHeight = int(ie::Round(h * s));
    return proxyWidth > 0 && proxyHeight > 0;
}
}  // namespace

std::unique_ptr<TIEBitmap> IEMakeFastPreviewFrom(const TIEBitmap& smaller, int originalWidth, int originalHeight) {
    int w = 0, h = 0;
    // For a 6000 x 4000 original the scale is 1600/6000, so the target is 1600 x 1067, and a 3000
    // x 2000 half-size picture is resampled to exactly that.
    if (smaller.IsEmpty() || !FastPreviewSize(originalWidth, originalHeight, w, h)) return nullptr;
    auto proxy = std::make_unique<TIEBitmap>();
    if (smaller.Width() == w && smaller.Height() == h)
        proxy->Assign(smaller);
    else
        IEResampleFastLinear(smaller, *proxy, w, h);
    return proxy;
}

bool TIEImageEffectsList::ShowFastPreview(std::unique_ptr<TIEBitmap> proxy) {
    if (!proxy || !fEnabled || !fOriginalBitmap || !ProxyWanted()) return false;
    const int w = fOriginalBitmap->Width(), h = fOriginalBitmap->Height();
    int pw = 0, ph = 0;
    // The proxy must match the size the current original would get, so that crop scaling and later
    // reuse stay consistent.
    if (!FastPreviewSize(w, h, pw, ph) || proxy->Width() != pw || proxy->Height() != ph) return false;
    fOfferedPreview.reset();
    // This also resets the baked enhancement state to 0, so the new proxy counts as clean.
    DropFastPreview();  // a new epoch: pictures rendered from the previous proxy are stale
    // The clean and shown proxy start as one shared object until an enhancement is baked into a
    // copy.
    std::shared_ptr<const TIEBitmap> clean = std::move(proxy);
    fCleanPreview = clean;
    fFastPreviewBitmap = std::move(clean);
    fFastPreviewSourceWidth = w;
    fFastPreviewSourceHeight = h;
    // Forces the next Update to render even if no record changed.
    fChanged = true;
    return true;
}

void TIEImageEffectsList::OfferFastPreview(std::unique_ptr<TIEBitmap> proxy, int sourceWidth, int sourceHeight) {
    fOfferedPreview = std::move(proxy);
    fOfferedSourceWidth = sourceWidth;
    fOfferedSourceHeight = sourceHeight;
}

TIEImageEffectsList& EffectsChain(TIEBitmap& bitmap) {
    // The static_cast relies on the chain being the only kind of attachment a bitmap carries.
    if (!bitmap.Attachment()) bitmap.SetAttachment(std::make_unique<TIEImageEffectsList>(&bitmap));
    return static_cast<TIEImageEffectsList&>(*bitmap.Attachment());
}

void IEApplyAdjustmentsInPlace(TIEBitmap& bitmap, const TIEImageEffectsList& chain) {
    if (chain.Count() == 0) return;
    TImageProc proc(&bitmap);
    proc.ApplyPreviews(&bitmap, &chain);
}

bool HasEffectsChain(const TIEBitmap& bitmap) { return bitmap.Attachment() != nullptr; }

bool EffectsChain_Enabled(const TIEBitmap& bitmap) {
    return HasEffectsChain(bitmap) && static_cast<const TIEImageEffectsList&>(*bitmap.Attachment()).Enabled();
}

void SetEffectsChain_Enabled(TIEBitmap& bitmap, bool value) {
    // Disabling a bitmap with no chain returns here, so no chain is created just to be disabled.
    if (EffectsChain_Enabled(bitmap) == value) return;
    EffectsChain(bitmap).SetEnabled(value);
}

TIEImageEffectsList::TIEImageEffectsList(TIEBitmap* owner) : fEnabled(owner == nullptr), fOwner(owner) {}

TIEImageEffectsList::~TIEImageEffectsList() {
    // The proxy goes first, then the original, then the records.
    DropFastPreview();
    fOriginalBitmap.reset();
    fOwner = nullptr;
    fItems.clear();
}

void TIEImageEffectsList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

TIEImageEffect& TIEImageEffectsList::At(int index) {
    CheckIndex(index, Count());
    return *fItems[size_t(index)];
}

const TIEImageEffect& TIEImageEffectsList::Item(int index) const {
    CheckIndex(index, Count());
    return *fItems[size_t(index)];
}

int TIEImageEffectsList::Add(TPreviewEffect operation) {
    fItems.push_back(std::make_unique<TIEImageEffect>(operation));
    return Count() - 1;
}

int TIEImageEffectsList::Add(const TIEImageEffect& v) {
    auto copy = std::make_unique<TIEImageEffect>();
    copy->Assign(v);
    fItems.push_back(std::move(copy));
    return Count() - 1;
}

int TIEImageEffectsList::Insert(int index, TPreviewEffect operation) {
    return Insert(index, TIEImageEffect(operation));
}

int TIEImageEffectsList::Insert(int index, const TIEImageEffect& v) {
    // Inserting at Count() is an append and is allowed; anything beyond that reaches CheckIndex
    // with limit Count()+1 and throws.
    if (index < 0) index = Count();
    if (index > Count()) CheckIndex(index, Count() + 1);
    auto copy = std::make_unique<TIEImageEffect>();
    copy->Assign(v);
    // An append leaves fChanged alone, because ChangeState can report it as eccAddedNew and Update
    // then renders only the new record.
    if (index < Count()) fChanged = true;
    fItems.insert(fItems.begin() + index, std::move(copy));
    fCurrentItemIndex = index;
    return index;
}

void TIEImageEffectsList::Delete(int index) {
    CheckIndex(index, Count());
    fItems.erase(fItems.begin() + index);
    fChanged = true;
    NotifyOwner();
}

void TIEImageEffectsList::Clear() {
    // Removing records puts the unadjusted pixels back into the owner first; an empty chain leaves
    // the owner as it is.
    if (!fItems.empty() && fOwner && fOriginalBitmap) fOwner->Assign(*fOriginalBitmap);
    FreeRecords();
    DropFastPreview();
    fChanged = true;
    fCurrentState.clear();
    NotifyOwner();
}

TIEImageEffect& TIEImageEffectsList::Items(int index) {
    TIEImageEffect& e = At(index);
    fCurrentItemIndex = index;
    return e;
}

void TIEImageEffectsList::SetItems(int index, const TIEImageEffect& v) {
    CheckIndex(index, Count());
    auto copy = std::make_unique<TIEImageEffect>();
    copy->Assign(v);
    fItems[size_t(index)] = std::move(copy);
    fCurrentItemIndex = index;
}

TIEImageEffect& TIEImageEffectsList::CurrentItem() {
    // Delete does not move the current index, so it is clamped here; an empty list leaves it at -1
    // and throws.
    if (fCurrentItemIndex > Count() - 1) fCurrentItemIndex = Count() - 1;
    if (fCurrentItemIndex < 0) throw EIEException("Current Item is invalid");
    return *fItems[size_t(fCurrentItemIndex)];
}

void TIEImageEffectsList::SetCurrentItem(const TIEImageEffect& v) {
    if (fCurrentItemIndex > Count() - 1) fCurrentItemIndex = Count() - 1;
    if (fCurrentItemIndex < 0) throw EIEException("Current Item is invalid");
    SetItems(fCurrentItemIndex, v);
}

void TIEImageEffectsList::SetEnabled(bool value) {
    if (value == fEnabled) return;
    if (value) {
        fEnabled = true;
        DropFastPreview();
        // The owner's present pixels become the new original to adjust from.
        if (fOwner) SetOriginal(*fOwner);
        NotifyOwner();
    } else {
        fEnabled = false;
        // Clear runs while the original still exists, so the owner gets its unadjusted pixels
        // back.
        Clear();
    }
}

TIEBitmap& TIEImageEffectsList::OriginalBitmap() {
    // Read access on a chain without an original creates an empty one, which makes
    // HasOriginalBitmap true afterwards.
    if (!fOriginalBitmap) fOriginalBitmap = std::make_shared<TIEBitmap>();
    return *fOriginalBitmap;
}

void TIEImageEffectsList::SetOriginal(const TIEBitmap& picture) {
    // Releasing first lowers the peak to one full-size copy, unless a snapshot or region request
    // still shares the old pixels.
    fOriginalBitmap.reset();  // the old pixels go first (unless a rendering still holds them)
    auto original = std::make_shared<TIEBitmap>();
    original->Assign(picture);
    fOriginalBitmap = std::move(original);
}

TIEChangeState TIEImageEffectsList::ChangeState() const {
    const size_t N = fItems.size(), L = fCurrentState.size();
    // Any record count change other than an append is a full change, as is the first record added
    // to an empty rendered state.
    if (fChanged || ((L == 0) != (N == 0)) || L > N) return eccChanged;
    for (size_t i = 0; i < N; ++i) {
        // Only one new record at the end counts as added; with 1 rendered hash and 3 records, i =
        // 1 is not the last index, so the result is eccChanged.
        if (i >= L) return i == N - 1 ? eccAddedNew : eccChanged;
        if (fCurrentState[i] != fItems[i]->AsHash()) return eccChanged;
    }
    return eccNoChange;
}

void TIEImageEffectsList::NotifyOwner() {
    if (fOwner && fOwner->DisplayView()) fOwner->DisplayView()->ImageChanged();
}

void TIEImageEffectsList::FreeRecords() {
    fItems.clear();
}

void TIEImageEffectsList::DropFastPreview() {
    fFastPreviewBitmap.reset();
    fCleanPreview.reset();
    fFastPreviewSourceWidth = 0;
    fFastPreviewSourceHeight = 0;
    fFastPreviewAutoEnhanceState = 0;
    // Snapshots and region requests taken before this no longer pass IsCurrent or
    // KeepEnhancedProxy.
    ++fEpoch;
}

const TIEImageEffect* TIEImageEffectsList::EnabledEnhancement() const {
    for (const auto& e : fItems)
        if (e->Enabled && e->Operation == peAutoEnhance) return e.get();
    return nullptr;
}

// Whether an interactive rendering goes through the proxy: a large original, or an
// enhancement to keep apart.
bool TIEImageEffectsList::ProxyWanted() const {
    // A chain without an original, or with an empty one, always renders at full size.
    if (!fOriginalBitmap || fOriginalBitmap->IsEmpty()) return false;
    const int w = fOriginalBitmap->Width(), h = fOriginalBitmap->Height();
    if (double(w) * double(h) > kPreviewProxyMaxPixels || w > kPreviewProxyMaxSide || h > kPreviewProxyMaxSide)
        return true;
    return EnabledEnhancement() != nullptr;
}

// The proxy without enhancement: the one made before for an original of this size,
// else the one offered, else a new reduction of the original (the same bytes each way).
void TIEImageEffectsList::RebuildFastPreview() {
    // Callers must have an original, because this dereferences it without checking.
    const TIEBitmap& original = *fOriginalBitmap;
    const int w = original.Width(), h = original.Height();
    std::shared_ptr<const TIEBitmap> clean;
    // The cached clean proxy is reused only when it was made for an original of the current size.
    if (fCleanPreview && fFastPreviewSourceWidth == w && fFastPreviewSourceHeight == h)
        clean = fCleanPreview;
    else if (fOfferedPreview && fOfferedSourceWidth == w && fOfferedSourceHeight == h)
        clean = std::move(fOfferedPreview);
    else
        clean = IEMakeFastPreview(original);
    fOfferedPreview.reset();
    // Holding the clean proxy in the local keeps it alive through this reset, which drops any
    // enhanced copy and starts a new epoch.
    DropFastPreview();
    fCleanPreview = clean;
    fFastPreviewBitmap = std::move(clean);
    fFastPreviewSourceWidth = w;
    fFastPreviewSourceHeight = h;
}

const TIEBitmap* TIEImageEffectsList::RenderSource(bool useProxy) {
    if (!useProxy) {
        // A full-size rendering makes any proxy stale, including one shown by ShowFastPreview.
        if (fFastPreviewBitmap) DropFastPreview();
        return fOriginalBitmap.get();
    }
    // A proxy made for an original of another size is rebuilt before use.
    if (!fFastPreviewBitmap || fFastPreviewSourceWidth != fOriginalBitmap->Width() ||
        fFastPreviewSourceHeight != fOriginalBitmap->Height())
        RebuildFastPreview();
    return fFastPreviewBitmap.get();
}

// Renders one record (single) or the enabled records of the chain onto target with a
// fresh engine that borrows the displaying view's progress and finish handlers.
void TIEImageEffectsList::Render(TIEBitmap& target, const TIEImageEffect* single) {
    TImageProc proc(&target);
    // Handlers are borrowed only when the owner is displayed; otherwise the engine keeps its
    // defaults.
    if (fOwner && fOwner->DisplayView()) proc.SetHandlers(fOwner->DisplayView()->ProgressHandlers());
    if (single)
        proc.ApplyPreviews(&target, *single);
    else
        proc.ApplyPreviews(&target, this);
}

void TIEImageEffectsList::Render(TIEBitmap& target, const std::vector<TIEImageEffect>& records) {
    TImageProc proc(&target);
    if (fOwner && fOwner->DisplayView()) proc.SetHandlers(fOwner->DisplayView()->ProgressHandlers());
    proc.ApplyPreviews(&target, records);
}

void TIEImageEffectsList::Update(bool fullUpdate, bool interactive) {
    // Progress handlers that ask for an update during a rendering return here.
    if (fIgnoreChange) return;
    if (fullUpdate) fChanged = true;
    const TIEChangeState state = ChangeState();
    // A full update on a disabled chain or one without an original still ends here, leaving
    // fChanged set.
    if (!fOwner || !fOriginalBitmap || state == eccNoChange || !fEnabled) return;

    {
    fIgnoreChange = true;  // the rendering's progress may ask for another update
    struct TGuard {
        bool& flag;
        // Resets the flag on every exit from the block, including when a rendering throws.
        ~TGuard() { flag = false; }
    } guard{fIgnoreChange};
    // The rendering works on copies of the records: from the preview proxy the crop
    // margins are scaled to the proxy and an enhancement baked into it is left out,
    // and the user's records stay as they are (as a snapshot's rendering does).
    std::vector<TIEImageEffect> records;
    records.reserve(fItems.size());
    for (const auto& e : fItems) records.push_back(*e);

    // Taken before RenderSource, which may drop or rebuild the proxy.
    const bool hadProxy = fFastPreviewBitmap != nullptr;
    const TIEBitmap* source = RenderSource(interactive && ProxyWanted());
    if (source != fOriginalBitmap.get()) {
        // A proxy with state 0 holds no enhancement, whether it was just built or earlier.
        const bool proxyIsClean = !hadProxy || fFastPreviewAutoEnhanceState == 0;
        if (const TIEImageEffect* enhance = EnabledEnhancement()) {
            const uint32_t H = uint32_t(enhance->AsHash());
            // The enhancement is re-baked only when its hash differs from the one already in the
            // proxy.
            if (H != fFastPreviewAutoEnhanceState) {
                // A proxy that holds no enhancement yet need not be made again.
                if (!proxyIsClean) RebuildFastPreview();
                // A copy is enhanced so the clean proxy, which a snapshot may still read, is never
                // changed.
                auto enhanced = std::make_shared<TIEBitmap>(*fFastPreviewBitmap);
                Render(*enhanced, enhance);
                fFastPreviewBitmap = std::move(enhanced);
                fFastPreviewAutoEnhanceState = H;
            }
            for (size_t i = 0; i < fItems.size(); ++i)
                if (fItems[i].get() == enhance) records[i].Enabled = false;
        } else if (fFastPreviewAutoEnhanceState != 0) {
            // The enhancement was removed or disabled, so the proxy goes back to the clean
            // version.
            RebuildFastPreview();
        }
        source = fFastPreviewBitmap.get();
    }

    const TIEBitmap& original = *fOriginalBitmap;
    // Crop margins are given in full-size pixels; with a 0.4 proxy a 100-pixel margin becomes 40.
    if (source != &original && original.Width() > 0 && original.Height() > 0)
        IEScaleCropMargins(records, double(source->Width()) / original.Width(),
                           double(source->Height()) / original.Height());

    auto startFromSource = [&] {
        // Moving is allowed only when no snapshot or region request shares the original's pixels.
        if (fMoveOriginalIntoOwner && source == fOriginalBitmap.get() && fOriginalBitmap.use_count() == 1) {
            // The owner's present pixels are not needed: free them before rendering.
            fOwner->SwapImage(*fOriginalBitmap);
            // After the swap the original holds the owner's old pixels, which are not needed.
            fOriginalBitmap->Clear();
        } else {
            fOwner->Assign(*source);
        }
    };
    if (records.empty()) {
        // With no records the owner simply shows the source.
        startFromSource();
    } else if (records.size() > 1 && state == eccAddedNew) {
        // The earlier records' result is already in the owner.
        Render(*fOwner, &records.back());
    } else {
        startFromSource();
        Render(*fOwner, records);
    }
    }
    fChanged = false;
    fCurrentState.clear();
    for (const auto& e : fItems) fCurrentState.push_back(e->AsHash());
    // Bumping the serial makes snapshots taken before this rendering fail IsCurrent.
    fShownSerial = ++fSerial;
    // Only a full update notifies the view.
    if (fullUpdate) NotifyOwner();
}

std::shared_ptr<const TIERenderSnapshot> TIEImageEffectsList::Snapshot(bool interactive) {
    if (!fOwner || !fOriginalBitmap || !fEnabled) return nullptr;
    auto s = std::make_shared<TIERenderSnapshot>();
    for (const auto& e : fItems) {
        s->records.push_back(*e);
        s->hashes.push_back(e->AsHash());
    }
    s->originalWidth = fOriginalBitmap->Width();
    s->originalHeight = fOriginalBitmap->Height();
    const TIEBitmap* source = RenderSource(interactive && ProxyWanted());
    if (source == fOriginalBitmap.get()) {
        // A full-size snapshot gets its own copy of the original.
        s->source = std::make_shared<TIEBitmap>(*fOriginalBitmap);
    } else {
        s->fromProxy = true;
        // The snapshot always gets the clean proxy; the enhanced one is added only when it matches
        // the current enhancement.
        s->source = fCleanPreview;
        for (size_t i = 0; i < fItems.size(); ++i)
            if (fItems[i]->Enabled && fItems[i]->Operation == peAutoEnhance) {
                s->enhanceIndex = int(i);
                s->enhanceHash = uint32_t(fItems[i]->AsHash());
                break;
            }
        // An enhanced proxy that matches the current enhancement hash is passed along so the other
        // thread need not enhance again.
        if (s->enhanceIndex >= 0 && fFastPreviewAutoEnhanceState == s->enhanceHash && fFastPreviewBitmap != fCleanPreview)
            s->enhanced = fFastPreviewBitmap;
    }
    s->serial = ++fSerial;
    s->epoch = fEpoch;
    return s;
}

std::shared_ptr<const TIERegionRequest> TIEImageEffectsList::RegionRequest(int x, int y, int width, int height) const {
    if (!fOwner || !fOriginalBitmap || fOriginalBitmap->IsEmpty() || !fEnabled) return nullptr;
    auto q = std::make_shared<TIERegionRequest>();
    // The original is shared and not copied, which is why the chain replaces its original instead
    // of changing it.
    q->original = fOriginalBitmap;
    for (const auto& e : fItems) {
        q->records.push_back(*e);
        q->hashes.push_back(e->AsHash());
    }
    q->epoch = fEpoch;
    q->x = x, q->y = y, q->width = width, q->height = height;
    return q;
}

bool TIEImageEffectsList::TakeRendered(const TIERenderSnapshot& snapshot, TIEBitmap& picture) {
    if (!IsCurrent(snapshot)) return false;
    // The owner's previous pixels end up in picture.
    fOwner->SwapImage(picture);
    fShownSerial = snapshot.serial;
    fChanged = false;
    // The snapshot's hashes become the rendered state, so the next ChangeState compares against
    // the records that produced this picture.
    fCurrentState = snapshot.hashes;
    return true;
}

void TIEImageEffectsList::KeepEnhancedProxy(const TIERenderSnapshot& snapshot, std::shared_ptr<const TIEBitmap> enhanced) {
    // Accepted only while the proxy the snapshot read is still the clean proxy of the same epoch.
    if (!enhanced || snapshot.epoch != fEpoch || !snapshot.fromProxy || snapshot.source != fCleanPreview) return;
    fFastPreviewBitmap = std::move(enhanced);
    fFastPreviewAutoEnhanceState = snapshot.enhanceHash;
}

void TIEImageEffectsList::Apply(bool keepOriginal) {
    if (!fOwner) throw EIEException("Cannot apply unless attached to a TIEBitmap");
    if (!fEnabled) throw EIEException("Effects Chain is not active");
    TIEBitmapView* view = fOwner->DisplayView();
    // The unadjusted picture is saved for undo before the rendering can move it away.
    if (fOriginalBitmap && view && view->KeepsUndo()) view->SaveUndo(*fOriginalBitmap);
    fMoveOriginalIntoOwner = !keepOriginal;
    // Forces Update to render even if the owner already shows the current records.
    fChanged = true;
    try {
        // Non-interactive, so any proxy is dropped and the owner gets the full-size result.
        Update(false, false);  // at full size, whatever shows the owner
    } catch (...) {
        fMoveOriginalIntoOwner = false;
        throw;
    }
    fMoveOriginalIntoOwner = false;
    // Snapshots of the old original must not be taken after this.
    ++fEpoch;  // the original changes (or goes)
    if (keepOriginal)
        SetOriginal(*fOwner);
    else
        fOriginalBitmap.reset();
    FreeRecords();
    fChanged = false;
    fCurrentState.clear();
    NotifyOwner();
}

void TIEImageEffectsList::IE_Reset(bool disable) {
    // An offered proxy is dropped even on a disabled chain.
    fOfferedPreview.reset();
    if (!fEnabled) return;
    FreeRecords();
    DropFastPreview();
    fChanged = false;
    fCurrentState.clear();
    if (disable && fOriginalBitmap)
        fOriginalBitmap.reset();
    else if (fOwner)
        SetOriginal(*fOwner);
    fEnabled = !disable;
}
