// The binary record stream of an effect record. The writer produces the version-11300
// layout; the reader also accepts the older layouts, each field gated by the version
// from which it is present.
#include <cstring>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/effects/effect.h"

using namespace iestream;

namespace {

const char kRecordMagic[] = "IEPREVS";
constexpr int32_t kTrailer = 42;

void WriteBool(TIEStream& s, IEBool b) { WriteByte(s, b.v); }
void WriteRGB(TIEStream& s, const TRGB& c) {
    const uint8_t b[3] = {c.b, c.g, c.r};
    s.Write(b, 3);
}
IEBool ReadBool(TIEStream& s) { return IEBool::Raw(ReadByte(s)); }
TRGB ReadRGB(TIEStream& s) {
    uint8_t b[3];
    ReadExact(s, b, 3);
    return TRGB{b[0], b[1], b[2]};
}
// Enumerations are one byte in memory and an Int32 in the stream; the reader keeps
// the low byte.
template <typename E>
E ReadEnum(TIEStream& s) {
    return static_cast<E>(uint8_t(ReadInt32(s)));
}

}  // namespace

void TIEImageEffect::SaveToStream(TIEStream& s) const {
    WriteInt32(s, kEffectStreamVersion);
    WriteText(s, kRecordMagic);
    WriteInt32(s, Operation);
    WriteBool(s, Enabled);
    WriteInt32(s, DialogWidth);
    WriteInt32(s, DialogHeight);
    WriteDouble(s, Resize_Width);
    WriteDouble(s, Resize_Height);
    WriteBool(s, Resize_MaintainAR);
    WriteBool(s, Resize_ByPercent);
    WriteInt32(s, DialogLeft);
    WriteInt32(s, DialogTop);
    WriteInt32(s, Resize_QualityFilter);
    WriteInt32(s, Shadow_Radius);
    WriteInt32(s, Shadow_Offset);
    WriteInt32(s, Shadow_Position);
    WriteInt32(s, Shadow_Color);
    WriteInt32(s, BrightnessContrastExposure_Highlights);
    WriteInt32(s, BrightnessContrastExposure_Midtones);
    WriteInt32(s, BrightnessContrastExposure_Shadows);
    WriteInt32(s, BrightnessContrastExposure_Contrast);
    WriteInt32(s, BrightnessContrastExposure_Exposure);
    WriteDouble(s, BrightnessContrastExposure_Gamma);
    WriteInt32(s, TempTintSat_Temp);
    WriteInt32(s, TempTintSat_Tint);
    WriteInt32(s, TempTintSat_Sat);
    WriteInt32(s, HSL_H_);
    WriteInt32(s, HSL_S_);
    WriteInt32(s, HSL_L_);
    WriteInt32(s, HSL_Range);
    WriteInt32(s, HSL_MinHue);
    WriteInt32(s, HSL_MaxHue);
    WriteInt32(s, HSL_HCol);
    WriteInt32(s, HSL_SCol);
    WriteInt32(s, HSL_LCol_);
    WriteBool(s, HSL_Col_Enabled);
    WriteInt32(s, RGB_R_);
    WriteInt32(s, RGB_G);
    WriteInt32(s, RGB_B);
    WriteInt32(s, RGB_Range);
    for (const auto& row : UserFilter_Values.Values)
        for (int32_t v : row) WriteInt32(s, v);
    WriteInt32(s, UserFilter_Values.Divisor);
    WriteRGB(s, Equalization_ThresholdDown);
    WriteRGB(s, Equalization_ThresholdUp);
    WriteRGB(s, Equalization_EqDown);
    WriteRGB(s, Equalization_EqUp);
    WriteBool(s, Equalization_AutoEqualize);
    WriteBool(s, Equalization_Gray);
    WriteBool(s, Equalization_Blue);
    WriteBool(s, Equalization_Green);
    WriteBool(s, Equalization_Red);
    WriteInt32(s, BumpMap_Left);
    WriteInt32(s, BumpMap_Top);
    WriteInt32(s, BumpMap_Width);
    WriteInt32(s, BumpMap_Height);
    WriteRGB(s, BumpMap_Col);
    WriteInt32(s, BumpMap_Src);
    WriteBool(s, BumpMap_Auto);
    WriteInt32(s, GradientMap_Col1);
    WriteInt32(s, GradientMap_Col2);
    WriteInt32(s, GradientMap_ColorsNum);
    WriteInt32(s, OtherEffect_Method);
    WriteInt32(s, EfValue1);
    WriteInt32(s, EfValue2);
    WriteInt32(s, EfValue3);
    WriteInt32(s, EfColor);
    WriteInt32(s, Morph_Filter);
    WriteInt32(s, Morph_WinSize);
    WriteDouble(s, Rotate_Angle);
    WriteBool(s, Rotate_AndCrop);
    WriteInt32(s, Rotate_CropAlgorithm);
    WriteInt32(s, Rotate_BackgroundColor);
    WriteInt32(s, Rotate_Antialias);
    WriteBool(s, Flip_Horz);
    WriteBool(s, Flip_Vert);
    WriteInt32(s, Sharpen_Sharpen);
    WriteInt32(s, Sharpen_Size);
    WriteBool(s, Sharpen_AutoSharp);
    WriteInt32(s, Smooth_Method);
    WriteInt32(s, Smooth_Strength);
    WriteInt32(s, fFFT_Left);
    WriteInt32(s, fFFT_Top);
    WriteInt32(s, fFFT_Right);
    WriteInt32(s, fFFT_Bottom);
    WriteBool(s, FFT_GrayScale);
    WriteInt32(s, int32_t(FFT_Selection.size()));
    if (!FFT_Selection.empty()) s.Write(FFT_Selection.data(), FFT_Selection.size());
    WriteInt32(s, AutoEnhance_Method);
    WriteInt32(s, AutoEnhance1_Slope);
    WriteInt32(s, AutoEnhance1_Range);
    WriteInt32(s, AutoEnhance1_Quality);
    WriteDouble(s, AutoEnhance3_Gamma);
    WriteInt32(s, AutoEnhance3_Saturation);
    WriteInt32(s, Crop_Left);
    WriteInt32(s, Crop_Top);
    WriteInt32(s, Crop_Right);
    WriteInt32(s, Crop_Bottom);
    WriteInt32(s, Crop_BackgroundColor);
    WriteText(s, ColorCurve_CurvePoints);
    WriteInt32(s, ColorCurve_Channel);
    WriteByte(s, Levels_Shadow_);
    WriteByte(s, Levels_MidTone);
    WriteByte(s, Levels_Highlight);
    WriteByte(s, Levels_OutShadow);
    WriteByte(s, Levels_OutHighlight);
    WriteInt32(s, Levels_Channel);
    WriteInt32(s, REPLACECOLOR_H);
    WriteInt32(s, REPLACECOLOR_S);
    WriteInt32(s, REPLACECOLOR_L);
    WriteRGB(s, REPLACECOLOR_COLOR);
    WriteInt32(s, REPLACECOLOR_FUZZINESS);
    WriteInt32(s, kTrailer);
}

void TIEImageEffect::LoadFromStream(TIEStream& s) {
    // A stream that ends inside the record is corrupt: every read below throws
    // "File stream is corrupt" rather than leave a half-read field.
    const int64_t start = s.Position();
    int32_t V = ReadInt32(s);
    if (V < 10000) {
        // No version word: those four bytes are the start of the data.
        s.Seek(start);
    } else if (V > kEffectStreamVersion) {
        V = kEffectStreamVersion;
    }
    auto from = [V](int32_t version) { return V >= version; };

    if (from(11300)) {
        // The magic is a text of 7 bytes; any other length cannot be it.
        const int32_t n = ReadInt32(s);
        char magic[7];
        if (n != 7) throw EIEException("Invalid TIEImageEffect stream");
        ReadExact(s, magic, 7);
        if (std::memcmp(magic, kRecordMagic, 7) != 0) throw EIEException("Invalid TIEImageEffect stream");
        Operation = ReadEnum<TPreviewEffect>(s);
        Enabled = ReadBool(s);
    } else {
        Operation = peBrightnessContrastExposure;
    }
    // Before 11300 the resize sizes were four-byte integers.
    auto readSize = [&]() { return from(11300) ? ReadDouble(s) : double(ReadInt32(s)); };
    if (from(10001)) {
        DialogWidth = ReadInt32(s);
        DialogHeight = ReadInt32(s);
        Resize_Width = readSize();
    }
    if (from(10004)) {
        Resize_Height = readSize();
        Resize_MaintainAR = ReadBool(s);
        Resize_ByPercent = ReadBool(s);
    } else {
        Resize_Height = Resize_Width;
        Resize_MaintainAR = true;
        Resize_ByPercent = true;
    }
    if (from(11000)) {
        DialogLeft = ReadInt32(s);
        DialogTop = ReadInt32(s);
    }
    if (from(11300))
        Resize_QualityFilter = ReadEnum<TResampleFilter>(s);
    else if (from(10008))
        Resize_QualityFilter = static_cast<TResampleFilter>(ReadByte(s));
    if (from(10002)) {
        Shadow_Radius = ReadInt32(s);
        Shadow_Offset = ReadInt32(s);
    }
    if (from(10004)) {
        Shadow_Position = ReadEnum<TIEShadowPosition>(s);
        Shadow_Color = ReadInt32(s);
    }
    BrightnessContrastExposure_Highlights = ReadInt32(s);
    BrightnessContrastExposure_Midtones = ReadInt32(s);
    BrightnessContrastExposure_Shadows = ReadInt32(s);
    BrightnessContrastExposure_Contrast = ReadInt32(s);
    BrightnessContrastExposure_Exposure = ReadInt32(s);
    BrightnessContrastExposure_Gamma = ReadDouble(s);
    TempTintSat_Temp = ReadInt32(s);
    TempTintSat_Tint = ReadInt32(s);
    TempTintSat_Sat = ReadInt32(s);
    HSL_H_ = ReadInt32(s);
    HSL_S_ = ReadInt32(s);
    HSL_L_ = ReadInt32(s);
    HSL_Range = ReadInt32(s);
    HSL_MinHue = ReadInt32(s);
    HSL_MaxHue = ReadInt32(s);
    HSL_HCol = ReadInt32(s);
    HSL_SCol = ReadInt32(s);
    HSL_LCol_ = ReadInt32(s);
    HSL_Col_Enabled = ReadBool(s);
    RGB_R_ = ReadInt32(s);
    RGB_G = ReadInt32(s);
    RGB_B = ReadInt32(s);
    RGB_Range = ReadInt32(s);
    for (auto& row : UserFilter_Values.Values)
        for (int32_t& v : row) v = ReadInt32(s);
    UserFilter_Values.Divisor = ReadInt32(s);
    Equalization_ThresholdDown = ReadRGB(s);
    Equalization_ThresholdUp = ReadRGB(s);
    Equalization_EqDown = ReadRGB(s);
    Equalization_EqUp = ReadRGB(s);
    if (from(10000)) Equalization_AutoEqualize = ReadBool(s);
    if (from(10004)) {
        Equalization_Gray = ReadBool(s);
        Equalization_Blue = ReadBool(s);
        Equalization_Green = ReadBool(s);
        Equalization_Red = ReadBool(s);
    }
    BumpMap_Left = ReadInt32(s);
    BumpMap_Top = ReadInt32(s);
    BumpMap_Width = ReadInt32(s);
    BumpMap_Height = ReadInt32(s);
    BumpMap_Col = ReadRGB(s);
    BumpMap_Src = ReadInt32(s);
    BumpMap_Auto = ReadBool(s);
    GradientMap_Col1 = ReadInt32(s);
    GradientMap_Col2 = ReadInt32(s);
    GradientMap_ColorsNum = ReadInt32(s);
    if (from(11300)) OtherEffect_Method = ReadInt32(s);
    EfValue1 = ReadInt32(s);
    EfValue2 = ReadInt32(s);
    EfValue3 = ReadInt32(s);
    EfColor = ReadInt32(s);
    Morph_Filter = ReadInt32(s);
    Morph_WinSize = ReadInt32(s);
    Rotate_Angle = ReadDouble(s);
    if (from(10300)) {
        Rotate_AndCrop = ReadBool(s);
        Rotate_CropAlgorithm = ReadEnum<TIECropAlgorithm>(s);
    }
    if (from(11300)) {
        Rotate_BackgroundColor = ReadInt32(s);
        Rotate_Antialias = ReadEnum<TIEAntialiasMode>(s);
    }
    if (from(10003)) {
        Flip_Horz = ReadBool(s);
        Flip_Vert = ReadBool(s);
    }
    Sharpen_Sharpen = ReadInt32(s);
    Sharpen_Size = ReadInt32(s);
    if (from(11300)) {
        Sharpen_AutoSharp = ReadBool(s);
        Smooth_Method = ReadInt32(s);
    }
    if (from(10300)) Smooth_Strength = ReadInt32(s);
    // The rectangle is stored directly: reading it does not empty the selection.
    fFFT_Left = ReadInt32(s);
    fFFT_Top = ReadInt32(s);
    fFFT_Right = ReadInt32(s);
    fFFT_Bottom = ReadInt32(s);
    FFT_GrayScale = ReadBool(s);
    FFT_Selection.clear();
    const int32_t selectionSize = ReadInt32(s);
    if (selectionSize < 0 || selectionSize > s.Remaining()) throw EIEException(ieMsg::FileStreamCorrupt);
    if (selectionSize > 0) {
        FFT_Selection.resize(size_t(selectionSize));
        ReadExact(s, FFT_Selection.data(), FFT_Selection.size());
    }
    if (from(11300)) AutoEnhance_Method = ReadInt32(s);
    if (from(10004)) {
        AutoEnhance1_Slope = ReadInt32(s);
        AutoEnhance1_Range = ReadInt32(s);
    }
    if (from(10006)) AutoEnhance1_Quality = ReadInt32(s);
    if (from(10004)) {
        AutoEnhance3_Gamma = ReadDouble(s);
        AutoEnhance3_Saturation = ReadInt32(s);
        Crop_Left = ReadInt32(s);
        Crop_Top = ReadInt32(s);
        Crop_Right = ReadInt32(s);
        Crop_Bottom = ReadInt32(s);
        Crop_BackgroundColor = ReadInt32(s);
    }
    if (from(10005)) {
        ColorCurve_CurvePoints = ReadText(s);
        ColorCurve_Channel = ReadEnum<TIECurveChannel>(s);
    }
    if (from(10007)) {
        Levels_Shadow_ = ReadByte(s);
        Levels_MidTone = ReadByte(s);
        Levels_Highlight = ReadByte(s);
        Levels_OutShadow = ReadByte(s);
        Levels_OutHighlight = ReadByte(s);
        Levels_Channel = ReadInt32(s);
    }
    if (from(10300)) {
        REPLACECOLOR_H = ReadInt32(s);
        REPLACECOLOR_S = ReadInt32(s);
        REPLACECOLOR_L = ReadInt32(s);
        REPLACECOLOR_COLOR = ReadRGB(s);
        REPLACECOLOR_FUZZINESS = ReadInt32(s);
    }
    if (from(11300) && ReadInt32(s) != kTrailer) throw EIEException(ieMsg::FileStreamCorrupt);
}

void TIEImageEffect::SaveToFile(const std::string& fileName) const {
    TIEFileStream f(fileName, TIEFileStream::Mode::Create);
    SaveToStream(f);
    f.Close();
}

void TIEImageEffect::LoadFromFile(const std::string& fileName) {
    TIEFileStream f(fileName, TIEFileStream::Mode::Read);
    LoadFromStream(f);
}
