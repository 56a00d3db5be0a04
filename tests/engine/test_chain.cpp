/*
 * Checks the effects chain each bitmap can carry: when it is created and enabled, and when
 * UpdateAsShown renders it. It also covers the reduced proxy rendered for large images, and how
 * Apply, Assign, IE_Reset and list editing behave. Fixture enables a chain on a PatternBitmap
 * shown through a TestView. The view's counters and onProgress hook let tests count renderings and
 * notifications and throw during a rendering. A proxy can also be offered ahead of time or made
 * from a half-size development. It is only accepted at the size the chain's own reduction would
 * give.
 */
#include <gtest/gtest.h>

#include "engine/base/ieexception.h"
#include "engine/effects/effectslist.h"
#include "view_double.h"

namespace {

// An enabled chain on a displayed bitmap.
struct Fixture {
    // marked is passed to TestView; PreviewProxyRules shows that an unmarked view gets no proxy.
    explicit Fixture(int w, int h, bool marked = true) : bitmap(PatternBitmap(w, h)), view(bitmap, marked) {
        // The chain is enabled only after the view exists, so the view sees the chain from the
        // start.
        SetEffectsChain_Enabled(bitmap, true);
    }
    TIEImageEffectsList& chain() { return EffectsChain(bitmap); }
    // bitmap is declared before view, so it is built first and the view can take it in its
    // constructor.
    TIEBitmap bitmap;
    TestView view;
};

}  // namespace

TEST(Chain, StartsDisabledOnABitmapAndEnabledAlone) {
    // A new bitmap has no chain. Once created, the chain reports this bitmap as owner and no
    // current item (-1).
    TIEBitmap b(4, 4);
    EXPECT_FALSE(EffectsChain_Enabled(b));
    EXPECT_FALSE(HasEffectsChain(b));
    EXPECT_FALSE(EffectsChain(b).Enabled());
    EXPECT_EQ(EffectsChain(b).Owner(), &b);
    EXPECT_EQ(EffectsChain(b).CurrentItemIndex(), -1);
    // A list made on its own starts enabled and has no owner.
    TIEImageEffectsList alone;
    EXPECT_TRUE(alone.Enabled());
    EXPECT_EQ(alone.Owner(), nullptr);
}

TEST(Chain, IsAPropertyOfTheBitmap) {
    TIEBitmap b = PatternBitmap(4, 4);
    SetEffectsChain_Enabled(b, false);  // unchanged: no chain is made
    EXPECT_FALSE(HasEffectsChain(b));
    SetEffectsChain_Enabled(b, true);
    EXPECT_TRUE(EffectsChain_Enabled(b));
    // Enabling stores the present pixels as the chain's original.
    EXPECT_TRUE(EffectsChain(b).OriginalBitmap().SameImage(b));
    TIEBitmap copy = b;  // copies pixels, never the chain
    EXPECT_FALSE(HasEffectsChain(copy));
}

TEST(Chain, PreviewProxyRules) {
    struct Case { int w, h; bool marked, enhance; int pw, ph; };  // pw = 0: no proxy
    // 6000 x 4000 scales by 1600 / 6000, so 4000 becomes 1066.67, rounded to 1067. 1500 x 1500
    // fits within 1600 yet still shrinks to 1414, so more than the longer side limits the proxy.
    // Small or unmarked images get none.
    for (const Case& c : {Case{6000, 4000, true, false, 1600, 1067}, Case{1200, 800, true, false, 0, 0},
                          Case{1200, 800, true, true, 1200, 800}, Case{6000, 4000, false, false, 0, 0},
                          Case{1700, 100, true, false, 1600, 94}, Case{2000, 1000, true, false, 1600, 800},
                          Case{1500, 1500, true, false, 1414, 1414}}) {
        Fixture f(c.w, c.h, c.marked);
        int i = f.chain().Add(peLevels);
        // An AutoEnhance record with method 4 gives even a 1200 x 800 image a proxy, at its own
        // size.
        if (c.enhance) f.chain().Items(f.chain().Add(peAutoEnhance)).AutoEnhance_Method = 4;
        (void)i;
        // With true, UpdateAsShown renders even when nothing changed, as
        // RendersOnlyWhenSomethingChanged shows.
        UpdateAsShown(f.bitmap, true);
        const TIEBitmap* proxy = f.chain().FastPreviewBitmap();
        if (c.pw == 0) {
            EXPECT_EQ(proxy, nullptr) << c.w << "x" << c.h;
            EXPECT_EQ(f.bitmap.Width(), c.w);
        } else {
            ASSERT_NE(proxy, nullptr) << c.w << "x" << c.h;
            EXPECT_EQ(proxy->Width(), c.pw);
            EXPECT_EQ(proxy->Height(), c.ph);
            EXPECT_EQ(f.bitmap.Width(), c.pw);  // the owner shows the rendered proxy
        }
    }
}

TEST(Chain, CropMarginsAreScaledForTheProxyOnCopies) {
    Fixture f(6000, 4000);
    const int crop = f.chain().Add(peCrop);
    TIEImageEffect& e = f.chain().Items(crop);
    e.Crop_Left = 600, e.Crop_Right = 600, e.Crop_Top = 1, e.Crop_Bottom = 3;
    std::vector<int32_t> seen;
    // onProgress fires during the rendering, so it sees the record as it is mid-rendering.
    f.view.onProgress = [&](int) {
        const TIEImageEffect& r = f.chain().Item(crop);
        seen = {r.Crop_Left, r.Crop_Top, r.Crop_Right, r.Crop_Bottom};
    };
    UpdateAsShown(f.bitmap, true);
    // The user's record is never touched, not even while the rendering runs.
    EXPECT_EQ(seen, (std::vector<int32_t>{600, 1, 600, 3}));
    // The proxy (1600 x 1067) cropped by the scaled margins: 160, Round(0.26675) = 0,
    // 160, Round(0.80025) = 1.
    EXPECT_EQ(f.bitmap.Width(), 1600 - 160 - 160);
    EXPECT_EQ(f.bitmap.Height(), 1067 - 0 - 1);
    // The margins are compared in full-size units, so the proxy's scaled margins do not count as a
    // change.
    EXPECT_EQ(f.chain().ChangeState(), eccNoChange);  // hashed in full-size units
}

TEST(Chain, RendersOnlyWhenSomethingChanged) {
    Fixture f(64, 48);
    const int i = f.chain().Add(peCrop);
    UpdateAsShown(f.bitmap, false);
    const int after = f.view.renderings;
    EXPECT_EQ(after, 1);
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.view.renderings, 1);
    // This field does not count as a change, so no rendering follows.
    f.chain().Items(i).Crop_LockAspectRatio = 1.5;
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.view.renderings, 1);
    f.chain().Items(i).Crop_Left = 3;
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.view.renderings, 2);
    UpdateAsShown(f.bitmap, true);
    EXPECT_EQ(f.view.renderings, 3);
}

TEST(Chain, UpdateDoesNothingWithoutOwnerOriginalOrWhenDisabled) {
    TIEImageEffectsList alone;
    alone.Add(peCrop);
    // Without an owner, Update does nothing, and the state stays changed from the Add.
    alone.Update(true, true);  // no owner
    EXPECT_EQ(alone.ChangeState(), eccChanged);

    TIEBitmap b = PatternBitmap(8, 8);
    TestView v(b);
    // The chain exists here but was never enabled.
    EffectsChain(b).Add(peCrop);  // disabled chain
    UpdateAsShown(b, true);
    EXPECT_EQ(v.renderings, 0);
    EXPECT_FALSE(EffectsChain(b).HasOriginalBitmap());
}

TEST(Chain, ChangeStates) {
    Fixture f(16, 16);
    auto& c = f.chain();
    EXPECT_EQ(c.ChangeState(), eccNoChange);  // enabling renders nothing new
    c.Add(peCrop);
    EXPECT_EQ(c.ChangeState(), eccChanged);  // first record: L = 0, N = 1
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(c.ChangeState(), eccNoChange);
    c.Add(peLevels);
    // One record appended to an unchanged chain is eccAddedNew; a second one before rendering
    // makes it eccChanged.
    EXPECT_EQ(c.ChangeState(), eccAddedNew);
    c.Add(peRGB);
    EXPECT_EQ(c.ChangeState(), eccChanged);  // two appended
    UpdateAsShown(f.bitmap, false);
    // An insertion anywhere but the end is a change, and the inserted record becomes current.
    c.Insert(0, peHSL_);
    EXPECT_EQ(c.ChangeState(), eccChanged);
    EXPECT_TRUE(c.IsChanged());
    EXPECT_EQ(c.CurrentItemIndex(), 0);
}

TEST(Chain, AppendedRecordIsAppliedOnTopOfThePresentPixels) {
    Fixture f(16, 16);
    f.chain().Add(peLevels);
    UpdateAsShown(f.bitmap, false);
    // After eccAddedNew only the new record is applied to the present pixels, so this tampered
    // pixel survives. A forced rendering starts again from the original.
    f.bitmap.Pixel24(0, 0) = TRGB{1, 2, 3};  // only a full rendering would restore it
    f.chain().Add(peRGB);
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.bitmap.Pixel24(0, 0), (TRGB{1, 2, 3}));
    UpdateAsShown(f.bitmap, true);
    EXPECT_EQ(f.bitmap.Pixel24(0, 0), (TRGB{0, 0, 0}));
}

TEST(Chain, EnhancementIsBakedIntoTheProxyOnce) {
    Fixture f(1200, 800);
    const int ae = f.chain().Add(peAutoEnhance);
    f.chain().Add(peLevels);
    UpdateAsShown(f.bitmap, true);
    // The chain stores the hash of the enhancement record baked into the proxy, and 0 when none
    // is.
    const uint32_t baked = f.chain().FastPreviewAutoEnhanceState();
    EXPECT_EQ(baked, uint32_t(f.chain().Item(ae).AsHash()));
    EXPECT_TRUE(f.chain().Item(ae).Enabled);  // switched on again after the rendering
    const TIEBitmap* proxy = f.chain().FastPreviewBitmap();
    f.chain().Items(1).Levels_MidTone = 100;
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.chain().FastPreviewBitmap(), proxy);  // not rebuilt for another slider
    f.chain().Items(ae).Enabled = false;
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.chain().FastPreviewBitmap(), nullptr);  // small image, no enhancement: no proxy
    EXPECT_EQ(f.chain().FastPreviewAutoEnhanceState(), 0u);
}

TEST(Chain, BakedEnhancementIsRemovedWhenSwitchedOffOnALargeImage) {
    Fixture f(3000, 2000);
    const int ae = f.chain().Add(peAutoEnhance);
    UpdateAsShown(f.bitmap, true);
    EXPECT_NE(f.chain().FastPreviewAutoEnhanceState(), 0u);
    f.chain().Items(ae).Enabled = false;
    // A 3000 x 2000 image still needs a proxy for its size; only the baked enhancement is dropped.
    UpdateAsShown(f.bitmap, false);
    EXPECT_NE(f.chain().FastPreviewBitmap(), nullptr);
    EXPECT_EQ(f.chain().FastPreviewAutoEnhanceState(), 0u);
}

TEST(Chain, SwitchingOffShowsTheOriginalAndOnTakesThePresentPixels) {
    TIEBitmap b = PatternBitmap(8, 8);
    const TIEBitmap unadjusted = b;
    TestView v(b);
    SetEffectsChain_Enabled(b, true);
    EffectsChain(b).Add(peCrop);
    UpdateAsShown(b, true);
    b.Pixel24(1, 1) = TRGB{9, 9, 9};  // as if a record had changed it
    // Disabling puts back the original pixels and removes every record.
    SetEffectsChain_Enabled(b, false);
    EXPECT_TRUE(b.SameImage(unadjusted));
    EXPECT_EQ(EffectsChain(b).Count(), 0);
    b.Pixel24(2, 2) = TRGB{5, 5, 5};
    // Enabling again takes the pixels present now, not the earlier original.
    SetEffectsChain_Enabled(b, true);
    EXPECT_TRUE(EffectsChain(b).OriginalBitmap().SameImage(b));
}

TEST(Chain, LoadingWithoutAppendRestoresTheUnadjustedImageFirst) {
    Fixture f(8, 8);
    const TIEBitmap unadjusted = f.bitmap;
    f.chain().Add(peCrop);
    UpdateAsShown(f.bitmap, true);
    f.bitmap.Fill(0);
    TIEImageEffectsList other;
    other.Add(peLevels);
    // Loading notifies the view, which renders the loaded chain from the original.
    f.chain().Assign(other, false);
    EXPECT_EQ(f.chain().Count(), 1);
    EXPECT_TRUE(f.bitmap.SameImage(unadjusted));
}

TEST(Chain, ApplyMakesTheResultTheNewOriginal) {
    Fixture f(2000, 1000);
    // keepsUndo makes the view keep an undo entry when Apply runs.
    f.view.keepsUndo = true;
    f.chain().Add(peCrop);
    UpdateAsShown(f.bitmap, true);
    EXPECT_EQ(f.bitmap.Width(), 1600);  // the proxy
    // Apply renders from the full-size original, clears the records and keeps the result as the
    // new original, so nothing is left to render.
    f.chain().Apply();
    EXPECT_EQ(f.chain().Count(), 0);
    EXPECT_TRUE(f.chain().Enabled());
    EXPECT_EQ(f.bitmap.Width(), 2000);  // rendered at full size
    EXPECT_TRUE(f.chain().OriginalBitmap().SameImage(f.bitmap));
    EXPECT_EQ(f.view.undo.size(), 1u);
    const int before = f.view.renderings;
    UpdateAsShown(f.bitmap, false);
    EXPECT_EQ(f.view.renderings, before);

    TIEImageEffectsList alone;
    // Apply needs an owning bitmap and an enabled chain; each case throws with its own message.
    try {
        alone.Apply();
        ADD_FAILURE();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Cannot apply unless attached to a TIEBitmap");
    }
    TIEBitmap b(4, 4);
    try {
        EffectsChain(b).Apply();
        ADD_FAILURE();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Effects Chain is not active");
    }
}

TEST(Chain, AFailedRenderingRestoresItsStateAndIsRetried) {
    Fixture f(6000, 4000);
    const int crop = f.chain().Add(peCrop);
    f.chain().Items(crop).Crop_Left = 600;
    const int ae = f.chain().Add(peAutoEnhance);
    bool fail = true;
    // A throw during the rendering leaves it unfinished.
    f.view.onProgress = [&](int) {
        if (fail) throw std::runtime_error("out of memory");
    };
    EXPECT_THROW(UpdateAsShown(f.bitmap, false), std::runtime_error);
    // The full-size margin and the enhancement record's Enabled flag are restored, and the state
    // stays changed, so the next call renders again.
    EXPECT_EQ(f.chain().Item(crop).Crop_Left, 600);
    EXPECT_TRUE(f.chain().Item(ae).Enabled);
    EXPECT_EQ(f.chain().ChangeState(), eccChanged);
    fail = false;
    UpdateAsShown(f.bitmap, false);  // not blocked by a stale re-entry guard
    EXPECT_EQ(f.chain().ChangeState(), eccNoChange);
}

TEST(Chain, ResetForgetsRecords) {
    Fixture f(8, 8);
    f.chain().Add(peCrop);
    UpdateAsShown(f.bitmap, true);
    f.bitmap.Fill(0x0000FF);  // new pixels from outside
    // Reset without disabling keeps the chain enabled, drops the records and takes the present
    // pixels as the original. With true, it disables the chain and drops the original.
    f.chain().IE_Reset(false);
    EXPECT_TRUE(f.chain().Enabled());
    EXPECT_EQ(f.chain().Count(), 0);
    EXPECT_TRUE(f.chain().OriginalBitmap().SameImage(f.bitmap));
    f.chain().Add(peCrop);
    f.chain().IE_Reset(true);
    EXPECT_FALSE(f.chain().Enabled());
    EXPECT_FALSE(f.chain().HasOriginalBitmap());
    f.chain().IE_Reset(false);  // disabled: nothing happens
    EXPECT_FALSE(f.chain().Enabled());
}

TEST(Chain, ListOperationsAndErrors) {
    TIEImageEffectsList c;
    // An empty list has no current item.
    EXPECT_THROW(c.CurrentItem(), EIEException);
    TIEImageEffect v(peLevels);
    v.Levels_MidTone = 7;
    // Add returns the new index and copies the record.
    EXPECT_EQ(c.Add(v), 0);
    v.Levels_MidTone = 8;  // the chain holds its own copy
    EXPECT_EQ(c.Item(0).Levels_MidTone, 7);
    // Insert at -1 appends, returns index 1 and makes it current.
    EXPECT_EQ(c.Insert(-1, peCrop), 1);
    EXPECT_EQ(c.CurrentItem().Operation, peCrop);
    // Reading through Items makes that index current.
    c.Items(0);
    EXPECT_EQ(c.CurrentItemIndex(), 0);
    c.SetItems(1, TIEImageEffect(peRGB));
    EXPECT_EQ(c.Item(1).Operation, peRGB);
    c.Delete(1);
    EXPECT_EQ(c.CurrentItem().Operation, peLevels);  // lowered to Count - 1
    // Items(5), Delete(-1) and Insert(3), the last past Count, throw std::out_of_range.
    EXPECT_THROW(c.Items(5), std::out_of_range);
    EXPECT_THROW(c.Delete(-1), std::out_of_range);
    EXPECT_THROW(c.Insert(3, peCrop), std::out_of_range);
    c.Clear();
    try {
        c.CurrentItem();
        ADD_FAILURE();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Current Item is invalid");
    }
}

TEST(Chain, DeleteAndClearNotifyTheView) {
    Fixture f(8, 8);
    f.chain().Add(peCrop);
    f.chain().Add(peLevels);
    // Delete and Clear each notify the view once; the notified view renders, so the state is back
    // to eccNoChange.
    const int n = f.view.notifications;
    f.chain().Delete(0);
    EXPECT_EQ(f.view.notifications, n + 1);
    EXPECT_EQ(f.chain().ChangeState(), eccNoChange);  // the view re-rendered on notification
    f.chain().Clear();
    EXPECT_EQ(f.view.notifications, n + 2);
}

TEST(Chain, AProxyMadeAheadIsTakenForAnOriginalOfItsSizeOnly) {
    TIEBitmap shown = PatternBitmap(2000, 1200);
    TestView view(shown);
    // The chain's own reduction of 2000 x 1200 is 1600 wide; later proxies are compared with it.
    const auto expected = IEMakeFastPreview(shown);
    ASSERT_EQ(expected->Width(), 1600);

    // An offer for another size is not taken: the chain reduces its own original.
    EffectsChain(shown).OfferFastPreview(std::make_unique<TIEBitmap>(8, 8), 1000, 600);
    SetEffectsChain_Enabled(shown, true);
    UpdateAsShown(shown, true);
    ASSERT_NE(EffectsChain(shown).FastPreviewBitmap(), nullptr);
    EXPECT_TRUE(EffectsChain(shown).FastPreviewBitmap()->SameImage(*expected));

    // The matching offer is used as it is (here marked so that it can be told apart).
    EffectsChain(shown).IE_Reset(true);
    shown.Assign(PatternBitmap(2000, 1200));
    auto marked = std::make_unique<TIEBitmap>(*expected);
    marked->Pixel24(0, 0) = TRGB{1, 2, 3};
    const TIEBitmap* offered = marked.get();
    // The declared size matches the original, so the chain keeps this very object as its proxy.
    EffectsChain(shown).OfferFastPreview(std::move(marked), 2000, 1200);
    SetEffectsChain_Enabled(shown, true);
    UpdateAsShown(shown, true);
    EXPECT_EQ(EffectsChain(shown).FastPreviewBitmap(), offered);

    // A reset forgets an offer that was never taken.
    EffectsChain(shown).IE_Reset(true);
    EffectsChain(shown).OfferFastPreview(std::make_unique<TIEBitmap>(*expected), 2000, 1200);
    EffectsChain(shown).IE_Reset(true);
    shown.Assign(PatternBitmap(2000, 1200));
    SetEffectsChain_Enabled(shown, true);
    UpdateAsShown(shown, true);
    EXPECT_TRUE(EffectsChain(shown).FastPreviewBitmap()->SameImage(*expected));
}

// A RAW photo's half-size development becomes the proxy of its full-size original at
// once, of the size the chain's own reduction gives (odd sides too), and the chain
// renders from it until a rendering at full size; a proxy of another size is refused.
TEST(Chain, AProxyOfANewerPictureShowsAtOnceWhileTheOriginalStays) {
    for (const auto& [w, h] : {std::pair{2000, 1200}, std::pair{5184, 3456}, std::pair{3001, 2001}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TIEBitmap shown = PatternBitmap(w, h);
        TestView view(shown);
        SetEffectsChain_Enabled(shown, true);
        UpdateAsShown(shown, true);
        const auto own = IEMakeFastPreview(shown);
        // A half-size development rounds odd sides up: 3001 x 2001 gives 1501 x 1001.
        TIEBitmap half(((w + 1) / 2), ((h + 1) / 2));
        for (int y = 0; y < half.Height(); ++y)
            for (int x = 0; x < half.Width(); ++x) half.Pixel24(x, y) = TRGB{10, 20, 30};
        // IEMakeFastPreviewFrom scales the half image to the proxy size the chain would give a w x
        // h original.
        auto proxy = IEMakeFastPreviewFrom(half, w, h);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->Width(), own->Width());
        EXPECT_EQ(proxy->Height(), own->Height());
        EXPECT_EQ(proxy->Pixel24(3, 3).g, 20);

        TIEImageEffectsList& chain = EffectsChain(shown);
        // The unscaled half image does not have the proxy's size, so it is refused.
        EXPECT_FALSE(chain.ShowFastPreview(std::make_unique<TIEBitmap>(half)));  // not the proxy's size
        ASSERT_TRUE(chain.ShowFastPreview(std::move(proxy)));
        UpdateAsShown(shown, true);
        EXPECT_EQ(shown.Width(), own->Width());
        EXPECT_EQ(shown.Pixel24(3, 3).g, 20);
        // Showing the proxy leaves the full-size original as it was.
        EXPECT_EQ(chain.OriginalBitmap().Width(), w);  // the original waits for its full decode
        auto snapshot = chain.Snapshot(true);
        ASSERT_NE(snapshot, nullptr);
        // A snapshot taken with true renders from the shown proxy.
        EXPECT_EQ(snapshot->source->Pixel24(3, 3).g, 20);
        // Rendering at full size uses the original, with no records, so the shown pixels equal it.
        chain.Update(true, false);  // at full size: the original
        EXPECT_TRUE(shown.SameImage(chain.OriginalBitmap()));
    }
    // An original small enough to render as it is takes no proxy.
    TIEBitmap small = PatternBitmap(800, 600);
    SetEffectsChain_Enabled(small, true);
    // 800 x 600 needs no proxy, so none is made and ShowFastPreview refuses one.
    EXPECT_EQ(IEMakeFastPreviewFrom(TIEBitmap(400, 300), 800, 600), nullptr);
    EXPECT_FALSE(EffectsChain(small).ShowFastPreview(std::make_unique<TIEBitmap>(400, 300)));
}
