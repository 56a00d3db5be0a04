// The whole pipeline of a photo's adjustments: twelve slots with typical values,
// rendered by the chain at full size, compared with the bytes this program produced
// when the fixture was made (tests/data/typical_chain_80x60.rgb). Set
// BRISCA_UPDATE_GOLDEN=1 to write the fixture anew after an intended change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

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
    EffectsChain(photo).Update(true);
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
