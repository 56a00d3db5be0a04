// The rule that switches an adjustment slot on, judged on the record alone, and the
// controls the field table declares: their captions are translation keys.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "engine/effects/effectfields.h"
#include "engine/effects/neutraleffect.h"

namespace {

using P = TIEImageEffectParams;

// The English keys of a translation file: the first line of every row.
std::set<std::string> TranslationKeys(const std::string& path) {
    // The first line gives the number of languages. The lines after it come in rows of that many,
    // English first, so with 3 languages the lines numbered 0, 3, 6 and so on after the header are
    // the keys.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // std::stoi throws if the header is not a number, which fails the test.
    const int languages = std::stoi(line);
    std::set<std::string> keys;
    for (int n = 0; std::getline(in, line); ++n) {
        // Drops a trailing carriage return, so a file with CRLF line endings yields the same keys
        // as one with LF endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n % languages == 0) keys.insert(line);
    }
    return keys;
}

}  // namespace

TEST(NeutralEffect, ARecordIsNeutralUntilAFieldThatSwitchesItLeavesItsDefault) {
    // Each case names a record kind, applies one change to a fresh record of that kind, and states
    // whether IsNeutralEffect must still call it neutral.
    struct Case {
        const char* what;
        TPreviewEffect kind;
        std::function<void(TIEImageEffect&)> change;
        bool neutral;
    };
    // The change that does nothing, for records checked as they were created.
    const auto nothing = [](TIEImageEffect&) {};
    // Some cases in the table: a NaN gamma counts as changed, since it equals no default. A -0.0
    // angle is neutral like 0, while 0.04 is not. Changing another kind's field leaves the record
    // neutral. A curve text of straight two-point lines, or one without points, is neutral, yet a
    // straight line through three points or a single bent channel is not.
    const Case cases[] = {
        // Every kind the panel switches is neutral as created.
        {"light", peBrightnessContrastExposure, nothing, true},
        {"levels", peLevels, nothing, true},
        {"tint", peTempTintSat, nothing, true},
        {"colour balance", peRGB, nothing, true},
        {"replace colour", peHSL_, nothing, true},
        {"curve", peColorCurve, nothing, true},
        {"sepia", peHSLCol, nothing, true},
        {"lens", peOtherEffects, nothing, true},
        {"rotation", peRotate, nothing, true},
        {"crop", peCrop, nothing, true},
        // Auto-enhance's default is a method; unused kinds declare nothing.
        {"auto-enhance", peAutoEnhance, nothing, false},
        {"sharpen", peSharpen, nothing, false},

        {"exposure", peBrightnessContrastExposure, [](TIEImageEffect& e) { e.BrightnessContrastExposure_Exposure = 1; }, false},
        {"gamma", peBrightnessContrastExposure, [](TIEImageEffect& e) { e.BrightnessContrastExposure_Gamma = 1.1; }, false},
        {"gamma NaN", peBrightnessContrastExposure, [](TIEImageEffect& e) { e.BrightnessContrastExposure_Gamma = std::nan(""); }, false},
        {"another kind's field", peBrightnessContrastExposure, [](TIEImageEffect& e) { e.TempTintSat_Tint = 5; }, true},
        {"midpoint", peLevels, [](TIEImageEffect& e) { e.Levels_MidTone = 127; }, false},
        {"levels channel", peLevels, [](TIEImageEffect& e) { e.Levels_Channel = 2; }, true},
        {"tonal range alone", peRGB, [](TIEImageEffect& e) { e.RGB_Range = 1; }, false},
        {"hue window alone", peHSL_, [](TIEImageEffect& e) { e.HSL_MinHue = 335, e.HSL_MaxHue = 25; }, true},
        {"hue shift", peHSL_, [](TIEImageEffect& e) { e.HSL_H_ = -255; }, false},
        {"sepia colour alone", peHSLCol, [](TIEImageEffect& e) { e.HSL_HCol = 10, e.HSL_LCol_ = 200; }, true},
        {"sepia switched on", peHSLCol, [](TIEImageEffect& e) { e.HSL_Col_Enabled = true; }, false},
        {"sepia flag byte 2", peHSLCol, [](TIEImageEffect& e) { e.HSL_Col_Enabled = IEBool::Raw(2); }, false},
        {"lens method alone", peOtherEffects, [](TIEImageEffect& e) { e.OtherEffect_Method = 23; }, true},
        {"lens scale", peOtherEffects, [](TIEImageEffect& e) { e.EfValue2 = 1; }, false},
        {"angle -0", peRotate, [](TIEImageEffect& e) { e.Rotate_Angle = -0.0, e.Rotate_AndCrop = true; }, true},
        {"angle 0.04", peRotate, [](TIEImageEffect& e) { e.Rotate_Angle = 0.04; }, false},
        {"quarter turn", peRotate, [](TIEImageEffect& e) { e.Rotate_Angle = 90; }, false},
        {"negative margin", peCrop, [](TIEImageEffect& e) { e.Crop_Bottom = -1; }, false},
        {"crop colour alone", peCrop, [](TIEImageEffect& e) { e.Crop_BackgroundColor = 0; }, true},
        {"straight curves written out", peColorCurve,
         [](TIEImageEffect& e) { e.ColorCurve_CurvePoints = "0,0,255,255|0,0,255,255|0,0,255,255|0,0,255,255"; }, true},
        {"curve text without points", peColorCurve, [](TIEImageEffect& e) { e.ColorCurve_CurvePoints = "abc"; }, true},
        {"curve channel alone", peColorCurve, [](TIEImageEffect& e) { e.ColorCurve_Channel = ieccBlue; }, true},
        {"a bent curve", peColorCurve,
         [](TIEImageEffect& e) { e.ColorCurve_CurvePoints = "0,0,128,160,255,255|0,0,255,255|0,0,255,255|0,0,255,255"; }, false},
        {"a straight line through three points", peColorCurve,
         [](TIEImageEffect& e) { e.ColorCurve_CurvePoints = "0,0,128,128,255,255"; }, false},
        {"a blue curve", peColorCurve, [](TIEImageEffect& e) { e.ColorCurve_CurvePoints = "|||0,20,255,255"; }, false},
    };
    // The case's name goes into each expectation, so a failing row identifies itself.
    for (const Case& c : cases) {
        TIEImageEffect e(c.kind);
        c.change(e);
        EXPECT_EQ(IsNeutralEffect(e), c.neutral) << c.what;
    }
}

TEST(NeutralEffect, ControlsHaveTheirRecordsDefaultsAndTranslatedCaptions) {
    // The translation file is found two folders above the test data folder, under data.
    const std::set<std::string> keys = TranslationKeys(std::string(BRISCA_TEST_DATA) + "/../../data/transl.dt");
    ASSERT_FALSE(keys.empty());
    int controls = 0;
    for (const iefields::FieldInfo& f : iefields::Fields()) {
        // Fields that declare no control have no caption to check, so they are skipped and not
        // counted.
        if (!f.control) continue;
        ++controls;
        // Each caption must appear verbatim as an English key; a caption missing from the
        // translation file fails here, with the field's name.
        EXPECT_TRUE(keys.count(std::string(f.caption))) << f.name << ": " << f.caption;
    }
    // Guards against the loop passing without checking anything if the field table declares no
    // controls.
    EXPECT_GT(controls, 0);

    // A control's default is the record's, and a track bar counts whole steps.
    const iefields::TFieldControl sepia = iefields::ControlOf<&P::HSL_HCol>();
    // The sepia hue control's default of 181 must match the record's default.
    EXPECT_EQ(sepia.def, 181);
    EXPECT_EQ(sepia.Position(sepia.max), 359);
    const iefields::TFieldControl gamma = iefields::ControlOf<&P::BrightnessContrastExposure_Gamma>();
    // Position(def) = 10 and Value(15) = 1.5 read as ten positions per unit of gamma, so the
    // default sits at position 10 and the bar runs from position 1 to 100.
    EXPECT_EQ(gamma.Position(gamma.min), 1);
    EXPECT_EQ(gamma.Position(gamma.max), 100);
    EXPECT_EQ(gamma.Position(gamma.def), 10);
    EXPECT_EQ(gamma.Value(15), 1.5);
    EXPECT_EQ(iefields::ControlOf<&P::Levels_MidTone>().def, 128);
    // A field without a control gives an empty caption, so such fields never reach the translation
    // check above.
    EXPECT_EQ(iefields::ControlOf<&P::Crop_LockAspectRatio>().caption, "");  // no control
}
