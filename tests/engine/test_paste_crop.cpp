// A pasted crop cuts the same part of the picture on a photo of another size, shape
// or quarter turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/effects/effectslist.h"
#include "engine/photo/pasteadjustments.h"
#include "engine/photo/pastecrop.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"

namespace fs = std::filesystem;

namespace {

struct TMargins {
    int left, top, right, bottom;
    bool operator==(const TMargins&) const = default;
};

TMargins Margins(const TIEImageEffectsList& chain) {
    const TIEImageEffect& c = chain.Item(slotCrop);
    return {c.Crop_Left, c.Crop_Top, c.Crop_Right, c.Crop_Bottom};
}

// A chain of twelve slots with the crop on, and the quarter turn when `turned`.
void MakeChain(TIEImageEffectsList& chain, TMargins m, bool turned) {
    PrepareEffectsChain(chain);
    for (int i = 0; i < chain.Count(); ++i) chain.Items(i).Enabled = false;
    TIEImageEffect& crop = chain.Items(slotCrop);
    crop.Enabled = true;
    crop.Crop_Left = m.left, crop.Crop_Top = m.top, crop.Crop_Right = m.right, crop.Crop_Bottom = m.bottom;
    if (turned) {
        chain.Items(slotQuarterTurn).Enabled = true;
        chain.Items(slotQuarterTurn).Rotate_Angle = -90;
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& o, const TMargins& m) {
    return o << m.left << "," << m.top << "," << m.right << "," << m.bottom;
}

TEST(PasteCrop, ScalesToTheTargetsSizeAndTurn) {
    // Copied from a 3522 x 2348 photo: 600 x 400 from the left and top, as much on the right.
    const TMargins copied{600, 400, 1200, 800};
    struct Case { const char* what; TIESize source; bool sourceTurned; TIESize target; bool targetTurned; TMargins want; };
    for (const Case& c : {
             Case{"smaller", {3522, 2348}, false, {1600, 1067}, false, {273, 182, 545, 364}},
             Case{"portrait", {3522, 2348}, false, {1067, 1600}, false, {182, 273, 364, 545}},
             Case{"turned target", {3522, 2348}, false, {1600, 1067}, true, {182, 273, 364, 545}},
             Case{"both turned", {2348, 3522}, true, {1067, 1600}, true, {273, 182, 545, 364}},
             Case{"same size", {3522, 2348}, false, {3522, 2348}, false, copied},
             Case{"unknown size", {0, 0}, false, {1600, 1067}, false, copied},
         }) {
        TIEImageEffectsList source, target;
        MakeChain(source, copied, c.sourceTurned);
        MakeChain(target, copied, c.targetTurned);
        ScalePastedCrop(target, source, c.source, c.target);
        EXPECT_EQ(Margins(target), c.want) << c.what;
    }
}

// Through the paste that brisca-cli and the window use: the sizes come from the files.
TEST(PasteCrop, PasteReadsTheSizesFromTheFiles) {
    const fs::path dir = fs::temp_directory_path() / ("brisca-pastecrop-" + std::to_string(::getpid()));
    fs::create_directories(dir / "ZOV");
    const TSidecarStore store((dir / "ZOV").string());
    const std::string from = (dir / "from.png").string(), wide = (dir / "wide.jpg").string(),
                      tall = (dir / "tall.png").string(), notAnImage = (dir / "text.png").string();
    IESaveToFile(from, TIEBitmap(300, 200), TIOParams());
    IESaveToFile(wide, TIEBitmap(150, 100), TIOParams());
    IESaveToFile(tall, TIEBitmap(100, 150), TIOParams());
    std::ofstream(notAnImage) << "not an image";
    ASSERT_EQ(IEReadUprightSize(wide)->width, 150);
    ASSERT_EQ(IEReadUprightSize(tall)->height, 150);
    EXPECT_FALSE(IEReadUprightSize(notAnImage));

    TIEImageEffectsList source;
    MakeChain(source, {30, 20, 60, 40}, false);
    struct Case { std::string target; std::string sourceFile; TMargins want; };
    for (const Case& c : {Case{wide, from, {15, 10, 30, 20}}, Case{tall, from, {10, 15, 20, 30}},
                          Case{notAnImage, from, {30, 20, 60, 40}},  // its size unknown: as copied
                          Case{wide, "", {30, 20, 60, 40}}}) {        // no source file given
        PasteAdjustmentsToPhoto(store, c.target, source, nullptr, ParsePasteSelection("crop"), c.sourceFile);
        TIEImageEffectsList pasted;
        ReadPhotoAdjustments(store, c.target, pasted);
        EXPECT_EQ(Margins(pasted), c.want) << c.target << " from " << c.sourceFile;
    }
    fs::remove_all(dir);
}
