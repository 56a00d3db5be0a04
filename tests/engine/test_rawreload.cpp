/*
 * Checks replacing the picture under a bitmap's effects chain. IEReloadRAWImage decodes the file
 * again from the load parameters, and IEReplaceImageKeepingChain takes a picture decoded
 * elsewhere. In both cases the new picture becomes the chain's original while the chain's records
 * stay. A failed reload leaves chain and original untouched and reports a headline and a reason.
 * The headline depends on the camera RAW engine chosen.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/ieexception.h"
#include "engine/effects/effectslist.h"
#include "engine/imageio/imageio.h"
#include "engine/photo/rawreload.h"

TEST(RawReload, NewDecodeBecomesTheOriginalAndTheChainStays) {
    const std::string file = testing::TempDir() + "reload.png";
    TIEBitmap first(8, 6, ie24RGB), second(8, 6, ie24RGB);
    first.Fill(MakeColor(10, 20, 30));
    second.Fill(MakeColor(200, 150, 100));
    // A PNG stands in for the decoded file. Two fills of different colours make the two decodes
    // tell apart.
    IESaveToFile(file, first, TIOParams{});

    TIEBitmap bitmap;
    TIOParams params;
    IELoadFromFile(file, bitmap, params);
    SetEffectsChain_Enabled(bitmap, true);
    EffectsChain(bitmap).Add(peBrightnessContrastExposure);
    EffectsChain(bitmap).Add(peCrop);

    IESaveToFile(file, second, TIOParams{});  // the options changed: the file decodes differently
    // params still names the file loaded above, so the reload reads the rewritten file.
    IEReloadRAWImage(bitmap, params);
    ASSERT_TRUE(EffectsChain_Enabled(bitmap));
    EXPECT_EQ(EffectsChain(bitmap).Count(), 2);
    EXPECT_EQ(EffectsChain(bitmap).Item(1).Operation, peCrop);
    // The new decode, not the first picture, is now the original the chain works from.
    EXPECT_TRUE(EffectsChain(bitmap).OriginalBitmap().SameImage(second));

    std::filesystem::remove(file);
    try {
        IEReloadRAWImage(bitmap, params);
        FAIL();
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Headline(), kImageNotLoaded);
        // The removed file gives the NotFound reason under the general headline.
        EXPECT_EQ(e.Reason(), TIELoadFailure::NotFound);
    }
    // The failed reload left the chain's two records and the second decode in place.
    EXPECT_EQ(EffectsChain(bitmap).Count(), 2);
    EXPECT_TRUE(EffectsChain(bitmap).OriginalBitmap().SameImage(second));
    // The engine choice is global. It changes only the headline of the same failure, and it is set
    // back to automatic below so later tests start from the default.
    IESetCameraRawEngine(ieenWIC);
    try {
        IEReloadRAWImage(bitmap, params);
        FAIL();
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Headline(), kImageNotLoadedWIC);
    }
    IESetCameraRawEngine(ieenAuto);
}

TEST(RawReload, ADecodeMadeElsewhereBecomesTheOriginalKeepingTheRecords) {
    TIEBitmap bitmap(8, 6, ie24RGB);
    bitmap.Fill(MakeColor(10, 20, 30));
    SetEffectsChain_Enabled(bitmap, true);
    EffectsChain(bitmap).Add(peBrightnessContrastExposure);
    EffectsChain(bitmap).Items(0).BrightnessContrastExposure_Exposure = 30;
    TIEBitmap decoded(4, 3, ie24RGB), expected;
    decoded.Fill(MakeColor(200, 150, 100));
    // The original is compared with a copy made before the call, so the check does not depend on
    // what the call leaves in decoded.
    expected = decoded;
    // The new picture is 4 x 3 against the bitmap's 8 x 6: the size may change while the records
    // are kept.
    IEReplaceImageKeepingChain(bitmap, decoded);
    ASSERT_TRUE(EffectsChain_Enabled(bitmap));
    ASSERT_EQ(EffectsChain(bitmap).Count(), 1);
    EXPECT_EQ(EffectsChain(bitmap).Item(0).BrightnessContrastExposure_Exposure, 30);
    EXPECT_TRUE(EffectsChain(bitmap).OriginalBitmap().SameImage(expected));

    TIEBitmap plain(2, 2, ie24RGB);  // no chain: the picture is simply replaced
    TIEBitmap next = expected;
    IEReplaceImageKeepingChain(plain, next);
    EXPECT_TRUE(plain.SameImage(expected));
    // Replacing the picture does not switch on a chain the bitmap did not have.
    EXPECT_FALSE(EffectsChain_Enabled(plain));
}
