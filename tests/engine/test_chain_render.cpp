// The whole pipeline of a photo's adjustments: twelve slots with typical values,
// rendered by the chain at full size, compared with the bytes this program produced
// when the fixture was made (tests/data/typical_chain_80x60.rgb). Set
// BRISCA_UPDATE_GOLDEN=1 to write the fixture anew after an intended change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/processing/geometry_flip_rotate.h"
#include "engine/processing/parallel.h"
#include "typical_chain.h"
#include "view_double.h"

namespace {

TIEBitmap RenderTypical(int threads, bool enhance) {
    IEThreadScope scope(threads);
    TIEBitmap photo = SyntheticPhoto(80, 60);
    SetEffectsChain_Enabled(photo, true);
    FillTypicalChain(EffectsChain(photo), enhance);
    EffectsChain(photo).Apply();
    return photo;
}

std::string Golden() { return std::string(BRISCA_TEST_DATA) + "/typical_chain_80x60.rgb"; }

}  // namespace

TEST(ChainRender, TwelveSlotsMatchTheFixture) {
    const TIEBitmap out = RenderTypical(1, false);
    // Lens scale 4 %: 80 x 60 -> 76 x 57; 2 degrees with crop; crop 3 + 4 and 2 + 1.
    ASSERT_EQ(out.PixelFormat(), ie24RGB);
    std::vector<uint8_t> bytes(out.Bits(), out.Bits() + out.ByteSize());
    if (std::getenv("BRISCA_UPDATE_GOLDEN")) {
        std::ofstream f(Golden(), std::ios::binary);
        const int32_t size[2] = {out.Width(), out.Height()};
        f.write(reinterpret_cast<const char*>(size), sizeof size);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::ifstream f(Golden(), std::ios::binary);
    ASSERT_TRUE(f) << Golden();
    int32_t size[2];
    f.read(reinterpret_cast<char*>(size), sizeof size);
    std::vector<uint8_t> expected(std::istreambuf_iterator<char>(f), {});
    EXPECT_EQ(out.Width(), size[0]);
    EXPECT_EQ(out.Height(), size[1]);
    EXPECT_TRUE(bytes == expected) << "the rendering of the typical chain changed";
}

TEST(ChainRender, PreviewOfALargePhotoRendersOnTheProxy) {
    TIEBitmap photo = SyntheticPhoto(2400, 1600);
    TestView view(photo);
    SetEffectsChain_Enabled(photo, true);
    FillTypicalChain(EffectsChain(photo), true);
    UpdateAsShown(photo, true);
    const TIEBitmap* proxy = EffectsChain(photo).FastPreviewBitmap();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->Width(), 1600);
    // The shown image is the proxy rendered, a little smaller after lens, rotation and crop.
    EXPECT_LT(photo.Width(), 1600);
    EXPECT_GT(photo.Width(), 1400);
    EXPECT_EQ(EffectsChain(photo).Item(slotCrop).Crop_Left, 3);  // restored to full-size units
}

TEST(ChainRender, ApplyWithoutKeepingTheOriginalGivesTheSameBytes) {
    for (bool enhance : {false, true}) {
        const TIEBitmap kept = RenderTypical(1, enhance);
        TIEBitmap photo = SyntheticPhoto(80, 60);
        SetEffectsChain_Enabled(photo, true);
        FillTypicalChain(EffectsChain(photo), enhance);
        EffectsChain(photo).Apply(false);
        EXPECT_TRUE(photo.SameImage(kept)) << enhance;
        EXPECT_FALSE(EffectsChain(photo).HasOriginalBitmap());
        EXPECT_EQ(EffectsChain(photo).Count(), 0);
        EXPECT_TRUE(EffectsChain(photo).Enabled());
    }
}

namespace {

// A photo with only a quarter turn and a crop switched on, rendered at full size.
TIEBitmap RenderTurnedAndCropped(double turn, const TIEImageEffect& crop) {
    TIEBitmap photo = SyntheticPhoto(80, 60);
    SetEffectsChain_Enabled(photo, true);
    TIEImageEffectsList& chain = EffectsChain(photo);
    PrepareEffectsChain(chain);
    for (int slot = 0; slot < kAdjustmentSlotCount; ++slot) chain.Items(slot).Enabled = false;
    TIEImageEffect& quarter = chain.Items(slotQuarterTurn);
    quarter.Rotate_Angle = turn, quarter.Rotate_AndCrop = false, quarter.Rotate_Antialias = ierFast;
    quarter.Enabled = turn != 0.0;
    chain.SetItems(slotCrop, crop);
    chain.Items(slotCrop).Enabled = true;
    chain.Apply();
    return photo;
}

}  // namespace

// The crop is measured on the turned picture: when the turn changes, the margins turn
// with it and the same part of the photo stays, now turned.
TEST(ChainRender, ACropTurnsWithTheQuarterTurn) {
    EXPECT_EQ(QuarterTurnsOf(0.0), 0);
    EXPECT_EQ(QuarterTurnsOf(90.0), 1);
    EXPECT_EQ(QuarterTurnsOf(-90.0), -1);
    EXPECT_EQ(QuarterTurnsOf(180.0), 2);
    EXPECT_EQ(QuarterTurnsOf(450.0), 1);
    EXPECT_EQ(QuarterTurnsOf(10.0), 0);

    TIEImageEffect upright(peCrop);
    upright.Crop_Left = 3, upright.Crop_Top = 5, upright.Crop_Right = 11, upright.Crop_Bottom = 2;
    const TIEBitmap uprightCut = RenderTurnedAndCropped(0.0, upright);
    ASSERT_EQ(uprightCut.Width(), 80 - 3 - 11);
    ASSERT_EQ(uprightCut.Height(), 60 - 5 - 2);

    struct Case {
        double from, to;
        int32_t left, top, right, bottom;  // the margins on the picture turned to `to`
    };
    const Case cases[] = {{0, 90, 5, 11, 2, 3}, {0, -90, 2, 3, 5, 11}, {90, -90, 2, 3, 5, 11},
                          {-90, 0, 3, 5, 11, 2}, {90, 90, 5, 11, 2, 3}, {0, 180, 11, 2, 3, 5}};
    for (const Case& c : cases) {
        TIEImageEffect crop = upright;
        TurnCropMargins(crop, 0.0, c.from);  // the crop as it was made on the turned picture
        TurnCropMargins(crop, c.from, c.to);
        EXPECT_EQ(crop.Crop_Left, c.left) << c.from << " -> " << c.to;
        EXPECT_EQ(crop.Crop_Top, c.top) << c.from << " -> " << c.to;
        EXPECT_EQ(crop.Crop_Right, c.right) << c.from << " -> " << c.to;
        EXPECT_EQ(crop.Crop_Bottom, c.bottom) << c.from << " -> " << c.to;
        TIEBitmap expected = uprightCut;
        Rotate(expected, c.to, ierFast, -1);
        EXPECT_TRUE(RenderTurnedAndCropped(c.to, crop).SameImage(expected)) << c.from << " -> " << c.to;
    }

    // A turn that is off turns nothing.
    TIEImageEffect turn(peRotate);
    turn.Rotate_Angle = 90.0;
    EXPECT_EQ(QuarterTurnAngle(turn), 90.0);
    turn.Enabled = false;
    EXPECT_EQ(QuarterTurnAngle(turn), 0.0);
}
