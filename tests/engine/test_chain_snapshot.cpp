// A rendering taken apart from the chain (a snapshot rendered on another thread) gives
// the bytes the chain's own rendering gives, and those of the steps done by hand: the
// proxy reduced from the original, the enhancement applied to it alone, the crop
// margins scaled to it, the other records on top. The user's records stay untouched,
// and a rendering whose cancel flag is set stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "engine/effects/chainsnapshot.h"
#include "engine/effects/imageproc.h"
#include "engine/processing/parallel.h"
#include "typical_chain.h"
#include "view_double.h"

namespace {

// The preview as the steps define it, without the chain's machinery.
TIEBitmap RenderedByHand(const TIEBitmap& original, const TIEImageEffectsList& chain, bool proxy) {
    TIEBitmap source = proxy ? *IEMakeFastPreview(original) : original;
    TIEImageEffectsList records;
    for (int i = 0; i < chain.Count(); ++i) records.Add(chain.Item(i));
    for (int i = 0; i < records.Count() && proxy; ++i) {
        TIEImageEffect& e = records.Items(i);
        if (e.Enabled && e.Operation == peAutoEnhance) {
            TImageProc(&source).ApplyPreviews(&source, e);
            e.Enabled = false;
        }
        if (e.Operation == peCrop) {
            const double sx = double(source.Width()) / original.Width(), sy = double(source.Height()) / original.Height();
            e.Crop_Left = int32_t(std::nearbyint(e.Crop_Left * sx));
            e.Crop_Top = int32_t(std::nearbyint(e.Crop_Top * sy));
            e.Crop_Right = int32_t(std::nearbyint(e.Crop_Right * sx));
            e.Crop_Bottom = int32_t(std::nearbyint(e.Crop_Bottom * sy));
        }
    }
    TImageProc(&source).ApplyPreviews(&source, &records);
    return source;
}

}  // namespace

TEST(ChainSnapshot, RendersTheBytesOfTheChainsOwnRendering) {
    struct Case {
        int w, h;
        bool enhance;
        bool proxy;  // the window renders it from the proxy
    };
    for (const Case c : {Case{2400, 1600, true, true}, Case{2400, 1600, false, true}, Case{80, 60, true, true},
                         Case{80, 60, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " enhance " << c.enhance);
        const TIEBitmap original = SyntheticPhoto(c.w, c.h);
        // Old path: the chain renders into the bitmap the marked view shows.
        TIEBitmap shown = original;
        TestView view(shown);
        SetEffectsChain_Enabled(shown, true);
        FillTypicalChain(EffectsChain(shown), c.enhance);
        // New path: a snapshot of the same chain, rendered apart.
        TIEBitmap other = original;
        SetEffectsChain_Enabled(other, true);
        FillTypicalChain(EffectsChain(other), c.enhance);
        TIERenderCache cache;
        for (int exposure : {12, -30}) {  // the second starts from the kept enhancement
            EffectsChain(shown).Items(slotLight).BrightnessContrastExposure_Exposure = exposure;
            EffectsChain(other).Items(slotLight).BrightnessContrastExposure_Exposure = exposure;
            UpdateAsShown(shown, true);
            auto snapshot = EffectsChain(other).Snapshot(true);
            ASSERT_NE(snapshot, nullptr);
            EXPECT_EQ(snapshot->fromProxy, c.proxy);
            TIERenderResult result = IERenderSnapshot(*snapshot, false, cache);
            EXPECT_EQ(result.enhanced != nullptr, c.enhance && exposure == 12);
            EffectsChain(other).KeepEnhancedProxy(*snapshot, result.enhanced);
            EXPECT_TRUE(result.picture.SameImage(shown));
            EXPECT_TRUE(result.picture.SameImage(RenderedByHand(original, EffectsChain(other), c.proxy)));

            // The picture becomes the owner's, and the chain counts as rendered.
            EXPECT_TRUE(EffectsChain(other).TakeRendered(*snapshot, result.picture));
            EXPECT_TRUE(other.SameImage(shown));
            EXPECT_EQ(EffectsChain(other).ChangeState(), eccNoChange);
            EXPECT_FALSE(EffectsChain(other).TakeRendered(*snapshot, result.picture));  // not twice
        }
        // The user's records keep their full-size margins and their enhancement on.
        EXPECT_EQ(EffectsChain(other).Item(slotCrop).Crop_Left, 3);
        EXPECT_EQ(EffectsChain(other).Item(slotCrop).Crop_Right, 4);
        EXPECT_EQ(EffectsChain(other).Item(slotAutoEnhance).Enabled, c.enhance);
        EXPECT_EQ(EffectsChain(shown).Item(slotCrop).Crop_Left, 3);
    }
}

TEST(ChainSnapshot, AReducedRenderHasAQuarterOfThePixels) {
    TIEBitmap photo = SyntheticPhoto(2400, 1600);
    SetEffectsChain_Enabled(photo, true);
    FillTypicalChain(EffectsChain(photo), true);
    auto snapshot = EffectsChain(photo).Snapshot(true);
    TIERenderCache cache;
    const TIERenderResult full = IERenderSnapshot(*snapshot, false, cache);
    const TIERenderResult quick = IERenderSnapshot(*snapshot, true, cache);
    EXPECT_TRUE(quick.reduced);
    EXPECT_NEAR(quick.picture.Width(), full.picture.Width() / 2, 2);
    EXPECT_NEAR(quick.picture.Height(), full.picture.Height() / 2, 2);
    // A picture older than the one shown, or of another original, is refused.
    auto newer = EffectsChain(photo).Snapshot(true);
    TIEBitmap picture = full.picture;
    EXPECT_TRUE(EffectsChain(photo).TakeRendered(*newer, picture));
    picture = full.picture;
    EXPECT_FALSE(EffectsChain(photo).TakeRendered(*snapshot, picture));
    auto beforeReset = EffectsChain(photo).Snapshot(true);
    EffectsChain(photo).IE_Reset(false);
    EXPECT_FALSE(EffectsChain(photo).IsCurrent(*beforeReset));
}

TEST(ChainSnapshot, ARenderWhoseFlagIsSetStops) {
    TIEBitmap photo = SyntheticPhoto(400, 300);
    SetEffectsChain_Enabled(photo, true);
    FillTypicalChain(EffectsChain(photo), false);
    auto snapshot = EffectsChain(photo).Snapshot(false);
    std::atomic<bool> stop{true};
    TIERenderCache cache;
    IECancelScope scope(&stop);
    EXPECT_THROW(IERenderSnapshot(*snapshot, false, cache), EIECancelled);
}

TEST(RowBands, ACancelledRunStopsAtTheNextBand) {
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        IEThreadScope count(threads);
        std::atomic<bool> stop{false};
        std::atomic<int> rows{0};
        IECancelScope scope(&stop);
        EXPECT_THROW(IEParallelRows(4000,
                                    [&](int) {
                                        stop = true;  // asked to stop while the first rows run
                                        ++rows;
                                    }),
                     EIECancelled);
        EXPECT_LT(rows.load(), 4000);
        stop = false;
        rows = 0;
        IEParallelRows(100, [&](int) { ++rows; });  // a flag that is clear stops nothing
        EXPECT_EQ(rows.load(), 100);
    }
}

// The region the view shows enlarged has the pixels of the same region of the
// full-size rendering (what the command line's render writes), for a chain that works
// pixel by pixel (rendered from the region alone) and for one with a rotation, an
// enhancement and a crop (rendered whole once, then cut).
TEST(ChainSnapshot, ARegionHasThePixelsOfTheFullSizeRendering) {
    struct Case {
        const char* name;
        bool pointwise;
    };
    struct Rect {
        int x, y, w, h;
    };
    for (const Case c : {Case{"tones and crop", true}, Case{"rotation, enhancement and crop", false}}) {
        SCOPED_TRACE(c.name);
        TIEBitmap photo = SyntheticPhoto(900, 600);
        SetEffectsChain_Enabled(photo, true);
        TIEImageEffectsList& chain = EffectsChain(photo);
        FillTypicalChain(chain, !c.pointwise);
        if (c.pointwise) {
            chain.Items(slotRotate).Enabled = false;
            chain.Items(slotLensCorrection).Enabled = false;
        } else {
            chain.Items(slotRotate).Enabled = true;
        }
        chain.Items(slotCrop).Enabled = true;
        TIEBitmap full = photo;  // the command line's rendering: the chain applied at full size
        SetEffectsChain_Enabled(full, true);
        EffectsChain(full).Assign(chain, false);
        EffectsChain(full).Apply(false);

        TIERegionCache cache;
        // Inside; across the bottom-right corner (cut to the picture); a small scroll.
        for (const Rect r : {Rect{130, 95, 320, 210}, Rect{700, 480, 400, 300}, Rect{140, 95, 320, 210}}) {
            auto request = chain.RegionRequest(r.x, r.y, r.w, r.h);
            ASSERT_NE(request, nullptr);
            const TIERegionResult region = IERenderRegion(*request, cache);
            EXPECT_EQ(region.whole, !c.pointwise);
            EXPECT_EQ(region.fullWidth, full.Width());
            EXPECT_EQ(region.fullHeight, full.Height());
            EXPECT_EQ(region.x, r.x);
            EXPECT_EQ(region.y, r.y);
            ASSERT_EQ(region.picture.Width(), std::min(r.w, full.Width() - r.x));
            ASSERT_EQ(region.picture.Height(), std::min(r.h, full.Height() - r.y));
            ASSERT_EQ(region.picture.PixelFormat(), full.PixelFormat());
            int differing = 0;
            for (int y = 0; y < region.picture.Height(); ++y)
                differing += std::memcmp(region.picture.Scanline(y), full.Scanline(r.y + y) + size_t(r.x) * 3,
                                         size_t(region.picture.Width()) * 3) != 0;
            EXPECT_EQ(differing, 0);
        }
        if (!c.pointwise) {
            // The whole picture is kept for the next region of the same records and dropped for others.
            const auto kept = cache.whole;
            IERenderRegion(*chain.RegionRequest(0, 0, 10, 10), cache);
            EXPECT_EQ(cache.whole, kept);
            chain.Items(slotLight).BrightnessContrastExposure_Exposure = 40;
            IERenderRegion(*chain.RegionRequest(0, 0, 10, 10), cache);
            EXPECT_NE(cache.whole, kept);
        }
    }
}
