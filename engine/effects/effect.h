#pragma once
// TIEImageEffect: one non-destructive adjustment. A record carries the parameters of
// every operation kind; its kind decides which ones the renderer reads. Its text form
// (AsString) holds only its own kind's parameters, and the hash of that text (AsHash)
// is how the chain notices that a record changed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/processing/ietypes.h"
#include "engine/processing/pixels.h"

class TIEStream;

enum TPreviewEffect : uint8_t {
    peAll = 0,
    peBrightnessContrastExposure = 1,
    peTempTintSat = 2,
    peHSL_ = 3,
    peRGB = 4,
    peUserFilt = 5,
    peEqualize = 6,
    peBumpMap = 7,
    peGradientMap = 8,
    peMorph = 9,
    peRotate = 10,
    peGrayScaleBalance = 11,
    peHSLCol = 12,
    peSharpen = 13,
    peResize = 14,
    peSoftShadow = 15,
    peAutoEnhance = 16,
    peCrop = 17,
    peColorCurve = 18,
    peLevels = 19,
    peSmoothing = 20,
    peReplaceColor = 21,
    peOtherEffects = 22,
};

// A set of kinds: bit n = kind n.
using TPreviewEffects = uint32_t;
inline constexpr TPreviewEffects PESet(TPreviewEffect e) { return TPreviewEffects(1u) << e; }
template <typename... E>
inline constexpr TPreviewEffects PESet(TPreviewEffect e, E... rest) { return PESet(e) | PESet(rest...); }

// A stored Boolean: one byte, kept as found (a reader keeps whatever byte the file
// holds, so records round-trip byte for byte). Non-zero is true.
struct IEBool {
    uint8_t v = 0;
    constexpr IEBool() = default;
    constexpr IEBool(bool b) : v(b ? 1 : 0) {}
    static constexpr IEBool Raw(uint8_t byte) { IEBool r; r.v = byte; return r; }
    constexpr operator bool() const { return v != 0; }
};

// A 3 x 3 convolution kernel and its divisor.
struct TGraphFilter {
    std::array<std::array<int32_t, 3>, 3> Values{};
    int32_t Divisor = 0;
    friend bool operator==(const TGraphFilter&, const TGraphFilter&) = default;
};

// The parameters, in declared order, with their defaults. The crop margins and EfColor
// have no default of their own: SetDefaultParams keeps their values.
struct TIEImageEffectParams {
    int32_t fFFT_Left = -1, fFFT_Top = -1, fFFT_Right = -1, fFFT_Bottom = -1;
    IEBool Enabled = true;
    TPreviewEffect Operation = peBrightnessContrastExposure;
    int32_t DialogHeight = -1, DialogLeft = -1, DialogTop = -1, DialogWidth = -1;
    int32_t BrightnessContrastExposure_Contrast = 0;
    int32_t BrightnessContrastExposure_Exposure = 0;
    double BrightnessContrastExposure_Gamma = 1.0;
    int32_t BrightnessContrastExposure_Highlights = 0;
    int32_t BrightnessContrastExposure_Midtones = 0;
    int32_t BrightnessContrastExposure_Shadows = 0;
    int32_t TempTintSat_Temp = 0, TempTintSat_Tint = 0, TempTintSat_Sat = 0;
    int32_t HSL_H_ = 0, HSL_S_ = 0, HSL_L_ = 0;
    int32_t HSL_MinHue = 0, HSL_MaxHue = 0;
    int32_t HSL_Range = 0;
    int32_t HSL_HCol = 181, HSL_SCol = 50, HSL_LCol_ = 102;
    IEBool HSL_Col_Enabled = false;
    int32_t REPLACECOLOR_H = 0, REPLACECOLOR_S = 0, REPLACECOLOR_L = 0;
    TRGB REPLACECOLOR_COLOR{200, 0, 0};
    int32_t REPLACECOLOR_FUZZINESS = 20;
    int32_t GrayScaleBalance_Red = 0, GrayScaleBalance_Green = 0, GrayScaleBalance_Blue = 0,
            GrayScaleBalance_Yellow = 0, GrayScaleBalance_Cyan = 0, GrayScaleBalance_Magenta = 0;
    int32_t RGB_R_ = 0, RGB_G = 0, RGB_B = 0;
    int32_t RGB_Range = 0;
    TGraphFilter UserFilter_Values{{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, 0};
    TRGB Equalization_ThresholdDown{0, 0, 0}, Equalization_ThresholdUp{255, 255, 255};
    TRGB Equalization_EqDown{0, 0, 0}, Equalization_EqUp{255, 255, 255};
    IEBool Equalization_AutoEqualize = false, Equalization_Gray = true, Equalization_Blue = false,
           Equalization_Green = false, Equalization_Red = false;
    int32_t BumpMap_Left = 0, BumpMap_Top = 0, BumpMap_Width = 150, BumpMap_Height = 150;
    TRGB BumpMap_Col{255, 255, 255};
    int32_t BumpMap_Src = 0;
    IEBool BumpMap_Auto = true;
    TColor GradientMap_Col1 = 0x0000FF, GradientMap_Col2 = 0xFF0000;
    int32_t GradientMap_ColorsNum = 256;
    int32_t Morph_Filter = 0, Morph_WinSize = 1;
    double Rotate_Angle = 0.0;
    IEBool Rotate_AndCrop = false;
    TIECropAlgorithm Rotate_CropAlgorithm = iecaAngledPhoto;
    TColor Rotate_BackgroundColor = 0xFFFFFF;
    TIEAntialiasMode Rotate_Antialias = ierBicubic;  // set from the global settings
    IEBool Flip_Horz = false, Flip_Vert = false;
    int32_t Sharpen_Sharpen = 10, Sharpen_Size = 4;
    IEBool Sharpen_AutoSharp = false;
    int32_t Smooth_Method = 3, Smooth_Strength = 3;
    IEBool Resize_MaintainAR = true;
    TResampleFilter Resize_QualityFilter = rfWICCubicHQ;  // set from the global settings
    double Resize_Height = 100.0, Resize_Width = 100.0;
    IEBool Resize_ByPercent = true;
    TColor Shadow_Color = 0;
    TIEShadowPosition Shadow_Position = iespBottomRight;
    int32_t Shadow_Radius = 3, Shadow_Offset = 3;
    int32_t AutoEnhance_Method = 1;
    int32_t AutoEnhance1_Slope = 20, AutoEnhance1_Range = 25, AutoEnhance1_Quality = 5;
    double AutoEnhance3_Gamma = 0.35;
    int32_t AutoEnhance3_Saturation = 80;
    int32_t Crop_Left = 0, Crop_Top = 0, Crop_Right = 0, Crop_Bottom = 0;
    TColor Crop_BackgroundColor = 0xFFFFFF;
    double Crop_LockAspectRatio = -1.0;
    std::string ColorCurve_CurvePoints;
    TIECurveChannel ColorCurve_Channel = ieccRGB;
    uint8_t Levels_Shadow_ = 0, Levels_MidTone = 128, Levels_Highlight = 255;
    uint8_t Levels_OutShadow = 0, Levels_OutHighlight = 255;
    int32_t Levels_Channel = 0;
    int32_t OtherEffect_Method = -1;
    int32_t EfValue1 = 0, EfValue2 = 0, EfValue3 = 0;
    TColor EfColor = 0;
    IEBool FFT_GrayScale = true;
    std::vector<uint8_t> FFT_Selection;
};

class TIEImageEffect : public TIEImageEffectParams {
public:
    TIEImageEffect();  // defaults, via SetDefaultParams
    explicit TIEImageEffect(TPreviewEffect operation);

    // Every field to its default, FFT_Selection emptied; crop margins and EfColor kept;
    // the rotation quality and resize filter read from the global settings.
    void SetDefaultParams();

    void Assign(const TIEImageEffect& source) { AssignEx(source, PESet(peAll)); }
    // Copies the parameter groups of the kinds in the set (all of them, with Operation,
    // Enabled, the dialog fields and BumpMap_Auto, when peAll is in it). The
    // frequency-domain fields are never copied.
    void AssignEx(const TIEImageEffect& source, TPreviewEffects effects);

    // Setting any of the frequency-domain rectangle properties empties the selection.
    void SetFFT_Left(int32_t v) { fFFT_Left = v; FFT_Selection.clear(); }
    void SetFFT_Top(int32_t v) { fFFT_Top = v; FFT_Selection.clear(); }
    void SetFFT_Right(int32_t v) { fFFT_Right = v; FFT_Selection.clear(); }
    void SetFFT_Bottom(int32_t v) { fFFT_Bottom = v; FFT_Selection.clear(); }

    // "kind/enabled/params of the kind..." (see effect_text.cpp).
    std::string AsString() const;
    // Parses the text form back (kind, enabled flag and the kind's parameters).
    // Throws EIEException when the text is malformed.
    void SetAsString(const std::string& text);
    int32_t AsHash() const;

    // Property access by name (case-insensitive, optional "IPP_" prefix).
    std::string GetProperty(const std::string& prop) const;
    void SetProperty(const std::string& prop, const std::string& value);
    bool MatchesProperty(const std::string& prop, const std::string& value) const;

    std::string Description(bool loggingStr) const;

    void SaveToStream(TIEStream& stream) const;
    void LoadFromStream(TIEStream& stream);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
};

// The PJW/ELF hash of a text's UTF-16 code units (8-bit characters map to their
// code point), modulo 0x7FFFFFFF.
int32_t IEElfHash(const std::string& text);

// The record stream version this program writes.
inline constexpr int32_t kEffectStreamVersion = 11300;
