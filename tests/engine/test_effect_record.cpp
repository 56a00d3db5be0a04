/*
 * Tests TIEImageEffect: the defaults of a new record and its '/'-separated text form, which starts
 * with the kind number and the enabled flag. They check a hash that changes only with the kind's
 * own fields and the enabled flag, and IEElfHash against a written-out reference. Further tests
 * cover copying by parameter group, SetDefaultParams, and property access by name, which ignores
 * case and accepts an optional IPP_ prefix. The text form must parse back to the same text for
 * every kind 0..22, and a failed parse must leave the record unchanged.
 */
#include <gtest/gtest.h>

#include "engine/base/ieexception.h"
#include "engine/effects/effect.h"

TEST(EffectRecord, NewRecordIsEnabledKindOneWithNeutralTextForm) {
    TIEImageEffect e;
    EXPECT_EQ(e.Operation, peBrightnessContrastExposure);
    EXPECT_TRUE(e.Enabled);
    EXPECT_EQ(e.AsString(), "1/1/0/0/0/0/0/1");
    EXPECT_EQ(e.Crop_Left, 0);
    EXPECT_EQ(e.EfColor, 0);
    // The rotate antialias and resample filter defaults come from the global settings when the
    // record is built.
    EXPECT_EQ(e.Rotate_Antialias, IEGlobalSettings().DefaultRotateAntialias);
    EXPECT_EQ(e.Resize_QualityFilter, IEGlobalSettings().DefaultResampleFilter);
}

TEST(EffectRecord, TextFormPerKind) {
    struct Case { TPreviewEffect kind; const char* text; };
    // Crop colours are written as '$' and eight hex digits, and the colour-curve form ends with
    // its points text, empty here.
    for (const Case& c : {Case{peAll, "0/1"}, Case{peTempTintSat, "2/1/0/0/0"}, Case{peHSL_, "3/1/0/0/0/0/0/0"},
                          Case{peHSLCol, "12/1/181/50/102/0"}, Case{peAutoEnhance, "16/1/1/20/25/5/0.35/80"},
                          Case{peCrop, "17/1/0/0/0/0/$00FFFFFF"}, Case{peColorCurve, "18/1/0/"},
                          Case{peLevels, "19/1/0/128/255/0/255/0"}, Case{peOtherEffects, "22/1/-1/0/0/0/$00000000"}}) {
        TIEImageEffect e(c.kind);
        EXPECT_EQ(e.AsString(), c.text) << int(c.kind);
    }
}

TEST(EffectRecord, HashFollowsOnlyTheKindsOwnFields) {
    TIEImageEffect e(peCrop);
    const int32_t h = e.AsHash();
    // The lock ratio, the dialog width and another kind's parameter are not part of the crop
    // kind's hash.
    e.Crop_LockAspectRatio = 1.5;
    e.DialogWidth = 300;
    e.TempTintSat_Temp = 40;  // another kind's parameter
    EXPECT_EQ(e.AsHash(), h);
    e.Crop_Left = 12;
    EXPECT_NE(e.AsHash(), h);
    e.Crop_Left = 0;
    // The enabled flag counts too, even with every crop field back at its value.
    e.Enabled = false;
    EXPECT_NE(e.AsHash(), h);
}

TEST(EffectRecord, ElfHashValues) {
    EXPECT_EQ(IEElfHash(""), 0);
    EXPECT_EQ(IEElfHash("A"), 65);
    // Each character shifts the total four bits left before its code is added, so "AB" is 65 * 16
    // + 66.
    EXPECT_EQ(IEElfHash("AB"), 65 * 16 + 66);
    // Long enough for the top nibble to fold back in; the result stays non-negative.
    const int32_t h = IEElfHash("1/1/0/0/0/0/0/1");
    uint32_t ref = 0;
    for (unsigned char c : std::string("1/1/0/0/0/0/0/1")) {
        ref = (ref << 4) + c;
        // When the top nibble is set, it is folded in 24 bits lower and then cleared.
        if (uint32_t g = ref & 0xF0000000u) ref = (ref ^ (g >> 24)) & ~g;
    }
    // Taking the remainder by 2^31 - 1 keeps the result non-negative as an int32_t.
    EXPECT_EQ(h, int32_t(ref % 2147483647u));
    EXPECT_GE(IEElfHash(std::string(200, '\xFF')), 0);
}

TEST(EffectRecord, AssignExCopiesOnlyTheChosenGroups) {
    TIEImageEffect src(peRotate);
    src.Crop_Left = 1, src.Crop_Top = 2, src.Crop_Right = 3, src.Crop_Bottom = 4;
    src.Crop_BackgroundColor = 0x123456;
    src.Crop_LockAspectRatio = 1.5;
    src.TempTintSat_Temp = 9;
    src.Enabled = false;
    src.DialogWidth = 77;
    src.BumpMap_Auto = false;
    src.SetFFT_Left(5);
    src.FFT_Selection = {1, 2, 3};

    TIEImageEffect crop;
    // Copying only the crop group brings all crop fields, the background colour and lock ratio
    // included, and leaves the kind, Enabled and DialogWidth at their defaults.
    crop.AssignEx(src, PESet(peCrop));
    EXPECT_EQ(crop.Crop_Left, 1);
    EXPECT_EQ(crop.Crop_Bottom, 4);
    EXPECT_EQ(crop.Crop_BackgroundColor, 0x123456);
    EXPECT_EQ(crop.Crop_LockAspectRatio, 1.5);
    EXPECT_EQ(crop.TempTintSat_Temp, 0);
    EXPECT_EQ(crop.Operation, peBrightnessContrastExposure);
    EXPECT_TRUE(crop.Enabled);
    EXPECT_EQ(crop.DialogWidth, -1);

    TIEImageEffect all;
    all.Assign(src);
    EXPECT_EQ(all.Operation, peRotate);
    EXPECT_FALSE(all.Enabled);
    EXPECT_EQ(all.DialogWidth, 77);
    EXPECT_FALSE(all.BumpMap_Auto);
    EXPECT_EQ(all.TempTintSat_Temp, 9);
    EXPECT_EQ(all.Crop_LockAspectRatio, 1.5);
    // Assign copies everything else, but fFFT_Left stays at -1 and FFT_Selection stays empty.
    EXPECT_EQ(all.fFFT_Left, -1);  // frequency-domain fields are never copied
    EXPECT_TRUE(all.FFT_Selection.empty());

    TIEImageEffect bump;
    bump.AssignEx(src, PESet(peBumpMap));
    EXPECT_TRUE(bump.BumpMap_Auto);  // only peAll copies it
}

TEST(EffectRecord, SetDefaultParamsKeepsCropMarginsAndEfColor) {
    TIEImageEffect e(peCrop);
    e.Crop_Left = 10, e.Crop_Top = 20, e.Crop_Right = 30, e.Crop_Bottom = 40;
    e.EfColor = 0xABCDEF;
    e.Crop_BackgroundColor = 0;
    e.HSL_HCol = 3;
    e.FFT_Selection = {9};
    // Crop margins and EfColor survive the reset; the background goes back to 0xFFFFFF, HSL_HCol
    // to 181, the kind to the default and the FFT selection to empty.
    e.SetDefaultParams();
    EXPECT_EQ(e.Crop_Left, 10);
    EXPECT_EQ(e.Crop_Top, 20);
    EXPECT_EQ(e.Crop_Right, 30);
    EXPECT_EQ(e.Crop_Bottom, 40);
    EXPECT_EQ(e.EfColor, 0xABCDEF);
    EXPECT_EQ(e.Crop_BackgroundColor, 0xFFFFFF);
    EXPECT_EQ(e.HSL_HCol, 181);
    EXPECT_EQ(e.Operation, peBrightnessContrastExposure);
    EXPECT_TRUE(e.FFT_Selection.empty());
}

TEST(EffectRecord, PropertyAccessByName) {
    TIEImageEffect e;
    e.Crop_Left = 37;
    EXPECT_EQ(e.GetProperty("crop_left"), "37");
    EXPECT_EQ(e.GetProperty("IPP_Crop_Left"), "37");
    EXPECT_EQ(e.GetProperty("ipp_CROP_LEFT"), "37");
    // Names that differ from the field name.
    e.HSL_H_ = -5, e.HSL_MaxHue = 25, e.RGB_Range = 2, e.Smooth_Strength = 7, e.EfValue1 = -40;
    e.Levels_Shadow_ = 12, e.HSL_LCol_ = 150, e.GrayScaleBalance_Magenta = 4;
    struct Case { const char* name; const char* value; };
    for (const Case& c : {Case{"HSL_H", "-5"}, Case{"HSL_X", "25"}, Case{"RGB_I", "2"}, Case{"SMOOTH_RADIUS", "7"},
                          Case{"SMOOTH_STRENGTH", "7"}, Case{"EF_VALUE1", "-40"}, Case{"LEVELS_SHADOW", "12"},
                          Case{"HSL_LCOL", "150"}, Case{"BW_M", "4"}, Case{"OPERATION", "1"}, Case{"ENABLED", "1"},
                          Case{"DIALOGWIDTH", "-1"}, Case{"USERFILTER_VALUES", "0,0,0,0,1,0,0,0,0"},
                          Case{"USERFILTER_DIVISOR", "0"}, Case{"EQUALIZATION_EQUALIZEBUTTON", "0"}})
        EXPECT_EQ(e.GetProperty(c.name), c.value) << c.name;
    EXPECT_TRUE(e.MatchesProperty("ipp_hsl_x", "25"));
    EXPECT_FALSE(e.MatchesProperty("HSL_X", "26"));
    // An unknown name gives false here, where GetProperty throws.
    EXPECT_FALSE(e.MatchesProperty("NO_SUCH", "1"));

    // Unknown names, the FFT fields, an empty name and a bare prefix all throw "Invalid Property"
    // on both get and set.
    for (const char* bad : {"NO_SUCH", "FFT_LEFT", "FFT_GRAYSCALE", "", "IPP_"}) {
        try {
            (void)e.GetProperty(bad);
            ADD_FAILURE() << bad;
        } catch (const EIEException& x) {
            EXPECT_STREQ(x.what(), "Invalid Property");
        }
        EXPECT_THROW(e.SetProperty(bad, "1"), EIEException);
    }
}

TEST(EffectRecord, SetPropertyParsesValuesAndFallsBackToDefaults) {
    TIEImageEffect e;
    e.SetProperty("TempTintSat_Temp", "-42");
    EXPECT_EQ(e.TempTintSat_Temp, -42);
    // Unparsable integer text sets the field's default: 0 for the temperature, 181 for HSL_HCol.
    e.SetProperty("TempTintSat_Temp", "warm");
    EXPECT_EQ(e.TempTintSat_Temp, 0);
    e.SetProperty("HSL_HCOL", "n/a");
    EXPECT_EQ(e.HSL_HCol, 181);
    e.SetProperty("ROTATE_ANGLE", "-2.5");
    EXPECT_EQ(e.Rotate_Angle, -2.5);
    e.SetProperty("FLIP_HORZ", "true");
    EXPECT_TRUE(e.Flip_Horz);
    // A colour read as text sets another colour field; GRADIENTMAP_COL2 carries 0xFF0000.
    e.SetProperty("CROP_BACKGROUNDCOLOR", e.GetProperty("GRADIENTMAP_COL2"));
    EXPECT_EQ(e.Crop_BackgroundColor, 0xFF0000);
    e.SetProperty("REPLACECOLOR_COLOR", "#102030");
    // "#RRGGBB" is parsed into TRGB, whose fields run blue, green, red.
    EXPECT_EQ(e.REPLACECOLOR_COLOR, (TRGB{0x30, 0x20, 0x10}));
    e.SetProperty("COLORCURVE_POINTS", "0,0;255,255");
    // The points text is stored as given, with no parsing.
    EXPECT_EQ(e.ColorCurve_CurvePoints, "0,0;255,255");
}

TEST(EffectRecord, TextFormParsesBackForEveryKind) {
    for (int kind = 0; kind <= 22; ++kind) {
        TIEImageEffect e{TPreviewEffect(kind)};
        // Give every field of the record a value off its default.
        int n = 3;
        for (const char* prop : {"BRIGHTNESSCONTRASTEXPOSURE_CONTRAST", "TEMPTINTSAT_TINT", "HSL_M", "HSL_R",
                                 "RGB_B", "BUMPMAP_SRC", "MORPH_WINSIZE", "BW_C", "HSL_SCOL", "SHARPEN_SIZE",
                                 "SHADOW_OFFSET", "AUTOENHANCE1_RANGE", "CROP_BOTTOM", "LEVELS_CHANNEL",
                                 "SMOOTH_METHOD", "REPLACECOLOR_FUZZINESS", "EF_VALUE3", "USERFILTER_DIVISOR"})
            e.SetProperty(prop, std::to_string(n++));
        e.SetProperty("ROTATE_ANGLE", "-1.25");
        // The round trip must hold even though this text contains the '/' separator.
        e.SetProperty("COLORCURVE_POINTS", "a/b/c");
        e.Enabled = false;
        TIEImageEffect back;
        back.SetAsString(e.AsString());
        EXPECT_EQ(back.AsString(), e.AsString()) << kind;
        EXPECT_EQ(back.Operation, kind);
        EXPECT_FALSE(back.Enabled);
    }
    TIEImageEffect e;
    // Too few fields and the unknown kind 99 both throw.
    EXPECT_THROW(e.SetAsString("1/1/0"), EIEException);
    EXPECT_THROW(e.SetAsString("99/1"), EIEException);
    EXPECT_EQ(e.AsString(), "1/1/0/0/0/0/0/1");  // unchanged after a failed parse
}

TEST(EffectRecord, DescriptionNamesTheKind) {
    TIEImageEffect e(peCrop);
    EXPECT_EQ(e.Description(false), "Crop");
    EXPECT_NE(e.Description(true).find("CROP_LEFT 0"), std::string::npos);
}
