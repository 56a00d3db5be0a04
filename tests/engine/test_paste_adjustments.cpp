/*
 * Tests the paste of adjustments from one photo onto others through a sidecar store in a
 * per-process temporary folder. Each test writes photo files, saves a source sidecar with Develop,
 * reads the source chain with ReadPhotoAdjustments, calls PasteAdjustmentsToPhoto with a
 * TPasteSelection, then reads the target's sidecar back. Sidecars are keyed by the MD5 hash of a
 * photo's bytes, so every photo here gets different content. The tests cover which slots travel,
 * how a pasted quarter turn meets the target's own crop, removal of a sidecar that ends with
 * nothing on, RAW options, error messages and the parsing of selection names.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "engine/photo/pasteadjustments.h"
#include "engine/photo/photokey.h"
#include "engine/photo/sidecarstore.h"

namespace fs = std::filesystem;

namespace {

// The store points at the "ZOV" subfolder, which SetUp creates and TearDown deletes together with
// the photos.
struct PasteFixture : ::testing::Test {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() / ("brisca-paste-" + std::to_string(::getpid()));
    // This works only because dir is declared above store: members are built in declaration order,
    // so dir already holds its path when the store is built.
    TSidecarStore store{(dir / "ZOV").string()};

    void SetUp() override { fs::create_directories(dir / "ZOV"); }
    void TearDown() override { fs::remove_all(dir); }

    // Photos are told apart by their bytes and not by their names, so two photos with equal
    // content would share one sidecar.
    std::string Photo(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Writes a sidecar for the photo with the given slots switched on by `edit`.
    void Develop(const std::string& photo, const std::function<void(TIEImageEffectsList&)>& edit) {
        TIEImageEffectsList chain;
        // Starts from the photo's current sidecar, so a later Develop builds on an earlier one; a
        // slot that must be off has to be switched off explicitly.
        ReadPhotoAdjustments(store, photo, chain);
        edit(chain);
        // The key is the MD5 hash of the photo's content, the same key the paste and the read use.
        store.SaveAdjustments(GetFileMD5Hash(photo), &chain);
    }
};

}  // namespace

// a starts with tint and light on, and b starts with no sidecar. After "light,crop" both must
// carry the source's light and crop, a must keep its own tint, and b's other slots must stay off.
TEST_F(PasteFixture, ChosenSlotsReplaceTheTargetsAndTheOthersStay) {
    // b.png is never developed, so it has no sidecar before the paste.
    const std::string from = Photo("from.jpg", "source"), a = Photo("a.jpg", "target a"), b = Photo("b.png", "b");
    Develop(from, [](TIEImageEffectsList& c) {
        c.Items(slotLight).Enabled = true;
        c.Items(slotLight).BrightnessContrastExposure_Exposure = 40;
        c.Items(slotCrop).Enabled = true;
        c.Items(slotCrop).Crop_Left = 12;
        c.Items(slotTint).Enabled = true;  // not chosen: must not travel
        c.Items(slotTint).TempTintSat_Temp = -20;
    });
    Develop(a, [](TIEImageEffectsList& c) {
        c.Items(slotTint).Enabled = true;
        c.Items(slotTint).TempTintSat_Temp = 30;
        c.Items(slotLight).Enabled = true;
        c.Items(slotLight).BrightnessContrastExposure_Exposure = -10;
    });

    TIEImageEffectsList source;
    ReadPhotoAdjustments(store, from, source);
    const TPasteSelection chosen = ParsePasteSelection("light,crop");
    // nullptr passes no RAW options, so only effect slots are pasted.
    for (const std::string& target : {a, b}) PasteAdjustmentsToPhoto(store, target, source, nullptr, chosen);

    for (const std::string& target : {a, b}) {
        TIEImageEffectsList chain;
        // b gets a sidecar too, because the pasted light and crop are switched on.
        ASSERT_TRUE(fs::exists(store.AdjustmentPath(GetFileMD5Hash(target)))) << target;
        ReadPhotoAdjustments(store, target, chain);
        // However little was saved, the chain read back holds every slot.
        ASSERT_EQ(chain.Count(), kAdjustmentSlotCount);
        // Comparing AsHash compares the whole slot, not only the values the test set.
        EXPECT_EQ(chain.Item(slotLight).AsHash(), source.Item(slotLight).AsHash()) << target;
        EXPECT_EQ(chain.Item(slotCrop).AsHash(), source.Item(slotCrop).AsHash()) << target;
    }
    TIEImageEffectsList kept;
    ReadPhotoAdjustments(store, a, kept);
    EXPECT_TRUE(kept.Item(slotTint).Enabled);
    // This is a's own 30, not the source's -20, because tint was not chosen.
    EXPECT_EQ(kept.Item(slotTint).TempTintSat_Temp, 30);
    TIEImageEffectsList fresh;
    ReadPhotoAdjustments(store, b, fresh);
    EXPECT_FALSE(fresh.Item(slotTint).Enabled);  // b had nothing: its other slots stay off
}

// A turn pasted over a photo's own crop turns that crop with the picture; a crop
// pasted with the turn is the source's, as it was drawn on the turned picture.
TEST_F(PasteFixture, APastedTurnTurnsTheTargetsOwnCrop) {
    // The source has only a quarter turn of 90 and no crop of its own, so its crop slot is off
    // with zero margins.
    const std::string from = Photo("turned.jpg", "turned left"), target = Photo("cropped.jpg", "cropped");
    Develop(from, [](TIEImageEffectsList& c) {
        c.Items(slotQuarterTurn).Enabled = true;
        c.Items(slotQuarterTurn).Rotate_Angle = 90.0;
    });
    auto cropOf = [](const TIEImageEffect& e) {
        return std::array<int32_t, 4>{e.Crop_Left, e.Crop_Top, e.Crop_Right, e.Crop_Bottom};
    };
    TIEImageEffectsList source;
    ReadPhotoAdjustments(store, from, source);
    struct Case {
        const char* chosen;
        std::array<int32_t, 4> crop;  // left, top, right, bottom after the paste
    };
    // Traced from the target's crop 3,5,11,2: pasting "turn" moves each margin one place (left
    // takes top 5, top takes right 11, right takes bottom 2, bottom takes left 3); "light" leaves
    // the crop as it was; "turn,crop" brings the source's empty crop, all zeros.
    for (const Case& c : {Case{"turn", {5, 11, 2, 3}}, Case{"light", {3, 5, 11, 2}}, Case{"turn,crop", {0, 0, 0, 0}}}) {
        // Each case redevelops the target, because the previous case's paste rewrote its sidecar.
        // The turn is reset explicitly, since Develop starts from that sidecar.
        Develop(target, [](TIEImageEffectsList& t) {
            t.Items(slotQuarterTurn).Enabled = false;
            t.Items(slotQuarterTurn).Rotate_Angle = 0.0;
            t.Items(slotCrop).Enabled = true;
            t.Items(slotCrop).Crop_Left = 3, t.Items(slotCrop).Crop_Top = 5;
            t.Items(slotCrop).Crop_Right = 11, t.Items(slotCrop).Crop_Bottom = 2;
        });
        PasteAdjustmentsToPhoto(store, target, source, nullptr, ParsePasteSelection(c.chosen));
        TIEImageEffectsList pasted;
        ReadPhotoAdjustments(store, target, pasted);
        EXPECT_EQ(cropOf(pasted.Item(slotCrop)), c.crop) << c.chosen;
    }
}

// The plain source has no sidecar, so its crop is off. Pasting it removes the target's only
// enabled slot, and the sidecar file is deleted instead of being written empty.
TEST_F(PasteFixture, PastingSlotsThatAreOffRemovesTheSidecarWhenNothingIsLeft) {
    const std::string from = Photo("plain.jpg", "untouched"), target = Photo("t.jpg", "developed");
    Develop(target, [](TIEImageEffectsList& c) {
        c.Items(slotCrop).Enabled = true;
        c.Items(slotCrop).Crop_Top = 3;
    });
    TIEImageEffectsList source;
    ReadPhotoAdjustments(store, from, source);
    PasteAdjustmentsToPhoto(store, target, source, nullptr, ParsePasteSelection("crop"));
    EXPECT_FALSE(fs::exists(store.AdjustmentPath(GetFileMD5Hash(target))));
}

// The source and the RAW target have RAW extensions in different letter case, and the third photo
// is a JPEG. RAW options saved for the source must reach only the RAW target.
TEST_F(PasteFixture, RAWOptionsGoToRAWPhotosOnly) {
    const std::string from = Photo("IMG_1.CR2", "raw one"), raw = Photo("IMG_2.nef", "raw two"),
                      jpg = Photo("IMG_3.jpg", "jpeg");
    TIOParams options;
    options.SetDefaultRAWParameters();
    options.RAW_Gamma = 1.8;
    options.RAW_AutoBright = true;
    // RAW options go into a sidecar of their own, written by the callback through the options'
    // stream form.
    store.SaveRAWParameters(GetFileMD5Hash(from), [&](TIEStream& s) { options.SaveToStream(s); });

    TIEImageEffectsList source;
    const TPhotoAdjustments a = ReadPhotoAdjustments(store, from, source);
    // The source must be read as RAW, otherwise a.raw would carry nothing worth pasting.
    ASSERT_TRUE(a.isRAW);
    for (const std::string& target : {raw, jpg})
        PasteAdjustmentsToPhoto(store, target, source, &a.raw, TPasteSelection::All());

    TIEImageEffectsList chain;
    // The RAW target's RAW options are read back from its own RAW sidecar.
    const TPhotoAdjustments pasted = ReadPhotoAdjustments(store, raw, chain);
    EXPECT_DOUBLE_EQ(pasted.raw.RAW_Gamma, 1.8);
    EXPECT_TRUE(pasted.raw.RAW_AutoBright);
    // The JPEG target gets no RAW sidecar at all, not even a default one.
    EXPECT_FALSE(fs::exists(store.RAWPath(GetFileMD5Hash(jpg))));
    // The source had no adjustment sidecar: nothing is switched on, so none is written.
    EXPECT_FALSE(fs::exists(store.AdjustmentPath(GetFileMD5Hash(raw))));
}

// Two failures are checked: a write blocked by a folder, and a target file that was never created.
// Each error message must contain the photo's path.
TEST_F(PasteFixture, FailuresNameThePhoto) {
    const std::string from = Photo("from.jpg", "source"), target = Photo("t.jpg", "target");
    Develop(from, [](TIEImageEffectsList& c) { c.Items(slotLight).Enabled = true; });
    TIEImageEffectsList source;
    ReadPhotoAdjustments(store, from, source);
    // A folder where the target's sidecar should go cannot be replaced by a file.
    fs::create_directories(store.AdjustmentPath(GetFileMD5Hash(target)) + "/x");
    // gone.jpg is never written, so it has no content to hash.
    const std::string missing = (dir / "gone.jpg").string();
    for (const std::string& bad : {target, missing}) {
        try {
            PasteAdjustmentsToPhoto(store, bad, source, nullptr, TPasteSelection::All());
            // ADD_FAILURE, unlike FAIL, does not return, so the loop still tries the second path.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

// Names are comma-separated and lower-case. "raw" sets rawOptions rather than a slot, and slots
// that are not named stay unchosen.
TEST(PasteSelection, ParsesNamesAndRefusesUnknownOnes) {
    const TPasteSelection s = ParsePasteSelection("auto-enhance,turn,replace-color,raw");
    EXPECT_TRUE(s.chosenSlots[slotAutoEnhance] && s.chosenSlots[slotQuarterTurn] && s.chosenSlots[slotReplaceColor] && s.rawOptions);
    EXPECT_FALSE(s.chosenSlots[slotLight]);
    // An empty string, a trailing comma, a capitalised name and an unknown name each throw
    // invalid_argument.
    for (const char* bad : {"", "light,", "Light", "light,exposure"})
        EXPECT_THROW(ParsePasteSelection(bad), std::invalid_argument) << bad;
}
