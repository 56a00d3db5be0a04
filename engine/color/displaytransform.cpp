/*
 * Paints a photo as its profile means it by converting the window's bytes in place to the
 * display's profile. An empty profile counts as sRGB on both sides, and equal profiles skip all
 * work. Transforms are built per profile pair and layout and kept in a small most-recently-used
 * list behind a mutex. Callers hold them by shared_ptr, so an eviction never frees a transform
 * still in use. Rows are split into at most 16 bands that run in parallel on one shared transform.
 */
#include "engine/color/displaytransform.h"

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/color/lcmshandles.h"
#include "engine/processing/parallel.h"

namespace iecolor {

namespace {

// One transform with the context it was made in, usable from several threads at once
// (made without the one-pixel cache, which is not shared safely).
struct TKeptTransform {
    // The profile bytes are kept as the cache key, compared byte for byte on lookup.
    TICCBytes from, to;
    TDisplayLayout layout;
    // Members are destroyed in reverse order, so the transform goes before the context it was made
    // in.
    std::unique_ptr<TContext> context;
    TTransform transform;
};

const TICCBytes& OrSRGB(const TICCBytes& profile) { return profile.empty() ? SRGBProfile() : profile; }

// The transform of a profile pair, made on first use; the most recently used few are
// kept. Null when Little CMS cannot make it.
std::shared_ptr<const TKeptTransform> TransformFor(const TICCBytes& from, const TICCBytes& to, TDisplayLayout layout) {
    static std::mutex mutex;
    static std::list<std::shared_ptr<const TKeptTransform>> kept;  // newest first
    constexpr size_t kKeep = 6;
    std::lock_guard<std::mutex> g(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if ((*it)->layout == layout && (*it)->from == from && (*it)->to == to) {
            // A hit moves to the front without copying, keeping the list ordered newest first.
            kept.splice(kept.begin(), kept, it);
            return kept.front();
        }
    auto t = std::make_shared<TKeptTransform>();
    t->from = from;
    t->to = to;
    t->layout = layout;
    t->context = std::make_unique<TContext>();
    TProfile source = Open(*t->context, from), target = Open(*t->context, to);
    // A failure is not stored, so the next call for the same pair tries again.
    if (!source || !target) return nullptr;
    const cmsUInt32Number format = layout == TDisplayLayout::BGR8 ? TYPE_BGR_8 : TYPE_BGRA_8;
    // No one-pixel cache, since one transform serves several threads at once.
    cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;
    if (layout == TDisplayLayout::BGRA8) flags |= cmsFLAGS_COPY_ALPHA;
    t->transform.reset(cmsCreateTransformTHR(t->context->Get(), source.get(), format, target.get(), format,
                                             INTENT_RELATIVE_COLORIMETRIC, flags));
    if (!t->transform) return nullptr;
    kept.push_front(std::move(t));
    // Adding a seventh transform drops the least recently used one.
    if (kept.size() > kKeep) kept.pop_back();
    return kept.front();
}

}  // namespace

bool NeedsDisplayTransform(const TICCBytes& photo, const TICCBytes& display) {
    return OrSRGB(photo) != OrSRGB(display);
}

bool TransformForDisplay(uint8_t* pixels, int width, int height, size_t stride, TDisplayLayout layout,
                         const TICCBytes& photo, const TICCBytes& display) {
    // Nothing to do counts as success.
    if (!pixels || width <= 0 || height <= 0 || !NeedsDisplayTransform(photo, display)) return true;
    const auto t = TransformFor(OrSRGB(photo), OrSRGB(display), layout);
    if (!t) return false;
    const int bands = std::min(height, 16);
    IERunRowBands(0, bands, std::min(IEThreadCount(), bands), [&](int band) {
        // int64_t keeps height times band from overflowing. With height 100, band 0 covers rows 0
        // to 5 and band 15 covers rows 93 to 99.
        const int first = int(int64_t(height) * band / bands), last = int(int64_t(height) * (band + 1) / bands);
        // Input and output are the same rows, so the conversion is in place.
        cmsDoTransformLineStride(t->transform.get(), pixels + stride * size_t(first), pixels + stride * size_t(first),
                                 cmsUInt32Number(width), cmsUInt32Number(last - first), cmsUInt32Number(stride),
                                 cmsUInt32Number(stride), 0, 0);
    });
    return true;
}

}  // namespace iecolor
