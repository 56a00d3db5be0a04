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

// A small photo-like image: smooth colour gradients, a bright sky, a dark corner.
TIEBitmap SyntheticPhoto(int w, int h) {
    TIEBitmap b(w, h, ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int r = int(40 + 200 * fx * (1 - fy) + 10 * std::sin(x * 0.7));
            const int g = int(30 + 150 * (1 - fy) + 60 * fx * fy);
            const int bl = int(220 * (1 - fy) * (1 - fx) + 20 + 8 * std::cos(y * 0.9));
            b.Pixel24(x, y) = TRGB{uint8_t(std::clamp(bl, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                                   uint8_t(std::clamp(r, 0, 255))};
        }
    return b;
}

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

TEST(ChainRender, ThreadCountDoesNotChangeABit) {
    for (bool enhance : {false, true}) {
        const TIEBitmap one = RenderTypical(1, enhance), two = RenderTypical(2, enhance), four = RenderTypical(4, enhance);
        EXPECT_TRUE(one.SameImage(two)) << enhance;
        EXPECT_TRUE(one.SameImage(four)) << enhance;
    }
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
