#include <gtest/gtest.h>

#include <filesystem>

#include "base/ieexception.h"
#include "effects/effectslist.h"
#include "imageio/imageio.h"
#include "photo/rawreload.h"

TEST(RawReload, NewDecodeBecomesTheOriginalAndTheChainStays) {
    const std::string file = testing::TempDir() + "reload.png";
    TIEBitmap first(8, 6, ie24RGB), second(8, 6, ie24RGB);
    first.Fill(MakeColor(10, 20, 30));
    second.Fill(MakeColor(200, 150, 100));
    IESaveToFile(file, first, TIOParams{});

    TIEBitmap bitmap;
    TIOParams params;
    IELoadFromFile(file, bitmap, params);
    bitmap.SetEffectsChain_Enabled(true);
    bitmap.EffectsChain().Add(peBrightnessContrastExposure);
    bitmap.EffectsChain().Add(peCrop);

    IESaveToFile(file, second, TIOParams{});  // the options changed: the file decodes differently
    IEReloadRAWImage(bitmap, params);
    ASSERT_TRUE(bitmap.EffectsChain_Enabled());
    EXPECT_EQ(bitmap.EffectsChain().Count(), 2);
    EXPECT_EQ(bitmap.EffectsChain().Item(1).Operation, peCrop);
    EXPECT_TRUE(bitmap.EffectsChain().OriginalBitmap().SameImage(second));

    std::filesystem::remove(file);
    try {
        IEReloadRAWImage(bitmap, params);
        FAIL();
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Headline(), kImageNotLoaded);
        EXPECT_EQ(e.Reason(), TIELoadFailure::NotFound);
    }
    EXPECT_EQ(bitmap.EffectsChain().Count(), 2);
    EXPECT_TRUE(bitmap.EffectsChain().OriginalBitmap().SameImage(second));
    IESetCameraRawEngine(ieenWIC);
    try {
        IEReloadRAWImage(bitmap, params);
        FAIL();
    } catch (const EIELoadError& e) {
        EXPECT_EQ(e.Headline(), kImageNotLoadedWIC);
    }
    IESetCameraRawEngine(ieenAuto);
}
