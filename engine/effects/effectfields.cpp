#include "engine/effects/effectfields.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/base/ieexception.h"

namespace iefields {
namespace {

using P = TIEImageEffectParams;

const P& Defaults() {
    static const P d;
    return d;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ParseInt(const std::string& text, int64_t& out) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    int base = 10;
    bool neg = false;
    if (*b == '-' || *b == '+') neg = (*b++ == '-');
    if (b < e && *b == '$') base = 16, ++b;
    else if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) base = 16, b += 2;
    uint64_t v = 0;
    auto r = std::from_chars(b, e, v, base);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = neg ? -int64_t(v) : int64_t(v);
    return true;
}

std::string FormatDouble(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseDouble(const std::string& text, double& out) {
    std::string s = Trim(text);
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

std::string FormatColor(int32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", uint32_t(c));
    return buf;
}

std::string FormatRGB(const TRGB& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

bool ParseRGB(const std::string& text, TRGB& out) {
    std::string s = Trim(text);
    if (s.size() == 7 && s[0] == '#') {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + 7) return false;
        out = TRGB{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
        return true;
    }
    int64_t c;
    if (!ParseInt(s, c)) return false;
    out = ColorToTRGB(TColor(c));
    return true;
}

bool ParseBool(const std::string& text, IEBool& out) {
    std::string s = Trim(text);
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (s == "TRUE") return out = IEBool(true), true;
    if (s == "FALSE") return out = IEBool(false), true;
    int64_t v;
    if (!ParseInt(s, v) || v < 0 || v > 255) return false;
    out = IEBool::Raw(uint8_t(v));
    return true;
}

std::string FormatKernel(const TGraphFilter& k) {
    std::string s;
    for (const auto& row : k.Values)
        for (int32_t v : row) s.append(s.empty() ? "" : ",").append(std::to_string(v));
    return s;
}

bool ParseKernel(const std::string& text, TGraphFilter& k) {
    std::stringstream ss(text);
    std::string item;
    TGraphFilter r = k;
    int i = 0;
    while (std::getline(ss, item, ',')) {
        int64_t v;
        if (i >= 9 || !ParseInt(item, v)) return false;
        r.Values[i / 3][i % 3] = int32_t(v);
        ++i;
    }
    if (i != 9) return false;
    k = r;
    return true;
}

using Get = std::function<std::string(const P&)>;
using Set = std::function<void(P&, const std::string&)>;
using Copy = std::function<void(P&, const P&)>;

template <typename T>
Copy CopyOf(T P::*m) {
    return [m](P& d, const P& s) { d.*m = s.*m; };
}

// Integers (and the enumerations and bytes stored as integers): decimal.
template <typename T>
FieldInfo Int(std::vector<std::string> names, TPreviewEffect group, T P::*m) {
    return {std::move(names), group, [m](const P& p) { return std::to_string(int64_t(p.*m)); },
            [m](P& p, const std::string& s) {
                int64_t v;
                p.*m = ParseInt(s, v) ? T(v) : Defaults().*m;
            },
            CopyOf(m)};
}

FieldInfo Color(std::vector<std::string> names, TPreviewEffect group, TColor P::*m) {
    return {std::move(names), group, [m](const P& p) { return FormatColor(p.*m); },
            [m](P& p, const std::string& s) {
                int64_t v;
                p.*m = ParseInt(s, v) ? TColor(v) : Defaults().*m;
            },
            CopyOf(m)};
}

FieldInfo Bool(std::vector<std::string> names, TPreviewEffect group, IEBool P::*m) {
    return {std::move(names), group, [m](const P& p) { return std::to_string(int((p.*m).v)); },
            [m](P& p, const std::string& s) {
                if (!ParseBool(s, p.*m)) p.*m = Defaults().*m;
            },
            CopyOf(m)};
}

FieldInfo Dbl(std::vector<std::string> names, TPreviewEffect group, double P::*m) {
    return {std::move(names), group, [m](const P& p) { return FormatDouble(p.*m); },
            [m](P& p, const std::string& s) {
                if (!ParseDouble(s, p.*m)) p.*m = Defaults().*m;
            },
            CopyOf(m)};
}

FieldInfo Rgb(std::vector<std::string> names, TPreviewEffect group, TRGB P::*m) {
    return {std::move(names), group, [m](const P& p) { return FormatRGB(p.*m); },
            [m](P& p, const std::string& s) {
                if (!ParseRGB(s, p.*m)) p.*m = Defaults().*m;
            },
            CopyOf(m)};
}

FieldInfo Text(std::vector<std::string> names, TPreviewEffect group, std::string P::*m) {
    return {std::move(names), group, [m](const P& p) { return p.*m; }, [m](P& p, const std::string& s) { p.*m = s; },
            CopyOf(m)};
}

std::vector<FieldInfo> BuildFields() {
    constexpr TPreviewEffect all = peAll;
    std::vector<FieldInfo> f;
    f.push_back(Bool({"ENABLED"}, all, &P::Enabled));
    f.push_back(Int({"OPERATION"}, all, &P::Operation));
    f.push_back(Int({"DIALOGHEIGHT"}, all, &P::DialogHeight));
    f.push_back(Int({"DIALOGLEFT"}, all, &P::DialogLeft));
    f.push_back(Int({"DIALOGTOP"}, all, &P::DialogTop));
    f.push_back(Int({"DIALOGWIDTH"}, all, &P::DialogWidth));
    f.push_back(Int({"BRIGHTNESSCONTRASTEXPOSURE_CONTRAST"}, peBrightnessContrastExposure, &P::BrightnessContrastExposure_Contrast));
    f.push_back(Int({"BRIGHTNESSCONTRASTEXPOSURE_EXPOSURE"}, peBrightnessContrastExposure, &P::BrightnessContrastExposure_Exposure));
    f.push_back(Dbl({"BRIGHTNESSCONTRASTEXPOSURE_GAMMA"}, peBrightnessContrastExposure, &P::BrightnessContrastExposure_Gamma));
    f.push_back(Int({"BRIGHTNESSCONTRASTEXPOSURE_HIGHLIGHTS"}, peBrightnessContrastExposure, &P::BrightnessContrastExposure_Highlights));
    f.push_back(Int({"BRIGHTNESSCONTRASTEXPOSURE_MIDTONES"}, peBrightnessContrastExposure, &P::BrightnessContrastExposure_Midtones));
    f.push_back(Int({"BRIGHTNESSCONTRASTEXPOSURE_SHADOWS"}, peBrightnessContrastExposure, &P::BrightnessContrastExposure_Shadows));
    f.push_back(Int({"TEMPTINTSAT_TEMP"}, peTempTintSat, &P::TempTintSat_Temp));
    f.push_back(Int({"TEMPTINTSAT_TINT"}, peTempTintSat, &P::TempTintSat_Tint));
    f.push_back(Int({"TEMPTINTSAT_SAT"}, peTempTintSat, &P::TempTintSat_Sat));
    f.push_back(Int({"HSL_H"}, peHSL_, &P::HSL_H_));
    f.push_back(Int({"HSL_S"}, peHSL_, &P::HSL_S_));
    f.push_back(Int({"HSL_L"}, peHSL_, &P::HSL_L_));
    f.push_back(Int({"HSL_M"}, peHSL_, &P::HSL_MinHue));
    f.push_back(Int({"HSL_X"}, peHSL_, &P::HSL_MaxHue));
    f.push_back(Int({"HSL_R"}, peHSL_, &P::HSL_Range));
    f.push_back(Int({"HSL_HCOL"}, peHSLCol, &P::HSL_HCol));
    f.push_back(Int({"HSL_SCOL"}, peHSLCol, &P::HSL_SCol));
    f.push_back(Int({"HSL_LCOL"}, peHSLCol, &P::HSL_LCol_));
    f.push_back(Bool({"HSL_COL_ENABLED"}, peHSLCol, &P::HSL_Col_Enabled));
    f.push_back(Int({"REPLACECOLOR_H"}, peReplaceColor, &P::REPLACECOLOR_H));
    f.push_back(Int({"REPLACECOLOR_S"}, peReplaceColor, &P::REPLACECOLOR_S));
    f.push_back(Int({"REPLACECOLOR_L"}, peReplaceColor, &P::REPLACECOLOR_L));
    f.push_back(Rgb({"REPLACECOLOR_COLOR"}, peReplaceColor, &P::REPLACECOLOR_COLOR));
    f.push_back(Int({"REPLACECOLOR_FUZZINESS"}, peReplaceColor, &P::REPLACECOLOR_FUZZINESS));
    f.push_back(Int({"BW_R"}, peGrayScaleBalance, &P::GrayScaleBalance_Red));
    f.push_back(Int({"BW_G"}, peGrayScaleBalance, &P::GrayScaleBalance_Green));
    f.push_back(Int({"BW_B"}, peGrayScaleBalance, &P::GrayScaleBalance_Blue));
    f.push_back(Int({"BW_Y"}, peGrayScaleBalance, &P::GrayScaleBalance_Yellow));
    f.push_back(Int({"BW_C"}, peGrayScaleBalance, &P::GrayScaleBalance_Cyan));
    f.push_back(Int({"BW_M"}, peGrayScaleBalance, &P::GrayScaleBalance_Magenta));
    f.push_back(Int({"RGB_R"}, peRGB, &P::RGB_R_));
    f.push_back(Int({"RGB_G"}, peRGB, &P::RGB_G));
    f.push_back(Int({"RGB_B"}, peRGB, &P::RGB_B));
    f.push_back(Int({"RGB_I"}, peRGB, &P::RGB_Range));
    f.push_back({{"USERFILTER_VALUES"}, peUserFilt,
                 [](const P& p) { return FormatKernel(p.UserFilter_Values); },
                 [](P& p, const std::string& s) {
                     if (!ParseKernel(s, p.UserFilter_Values)) p.UserFilter_Values.Values = Defaults().UserFilter_Values.Values;
                 },
                 [](P& d, const P& s) { d.UserFilter_Values.Values = s.UserFilter_Values.Values; }});
    f.push_back({{"USERFILTER_DIVISOR"}, peUserFilt,
                 [](const P& p) { return std::to_string(p.UserFilter_Values.Divisor); },
                 [](P& p, const std::string& s) {
                     int64_t v;
                     p.UserFilter_Values.Divisor = ParseInt(s, v) ? int32_t(v) : Defaults().UserFilter_Values.Divisor;
                 },
                 [](P& d, const P& s) { d.UserFilter_Values.Divisor = s.UserFilter_Values.Divisor; }});
    f.push_back(Rgb({"EQUALIZATION_THRESHOLDDOWN"}, peEqualize, &P::Equalization_ThresholdDown));
    f.push_back(Rgb({"EQUALIZATION_THRESHOLDUP"}, peEqualize, &P::Equalization_ThresholdUp));
    f.push_back(Rgb({"EQUALIZATION_EQDOWN"}, peEqualize, &P::Equalization_EqDown));
    f.push_back(Rgb({"EQUALIZATION_EQUP"}, peEqualize, &P::Equalization_EqUp));
    f.push_back(Bool({"EQUALIZATION_AUTOEQUALIZE", "EQUALIZATION_EQUALIZEBUTTON"}, peEqualize, &P::Equalization_AutoEqualize));
    f.push_back(Bool({"EQUALIZATION_GRAY"}, peEqualize, &P::Equalization_Gray));
    f.push_back(Bool({"EQUALIZATION_BLUE"}, peEqualize, &P::Equalization_Blue));
    f.push_back(Bool({"EQUALIZATION_GREEN"}, peEqualize, &P::Equalization_Green));
    f.push_back(Bool({"EQUALIZATION_RED"}, peEqualize, &P::Equalization_Red));
    f.push_back(Int({"BUMPMAP_LEFT"}, peBumpMap, &P::BumpMap_Left));
    f.push_back(Int({"BUMPMAP_TOP"}, peBumpMap, &P::BumpMap_Top));
    f.push_back(Int({"BUMPMAP_WIDTH"}, peBumpMap, &P::BumpMap_Width));
    f.push_back(Int({"BUMPMAP_HEIGHT"}, peBumpMap, &P::BumpMap_Height));
    f.push_back(Rgb({"BUMPMAP_COL"}, peBumpMap, &P::BumpMap_Col));
    f.push_back(Int({"BUMPMAP_SRC"}, peBumpMap, &P::BumpMap_Src));
    f.push_back(Bool({"BUMPMAP_AUTO"}, all, &P::BumpMap_Auto));
    f.push_back(Color({"GRADIENTMAP_COL1"}, peGradientMap, &P::GradientMap_Col1));
    f.push_back(Color({"GRADIENTMAP_COL2"}, peGradientMap, &P::GradientMap_Col2));
    f.push_back(Int({"GRADIENTMAP_COLORSNUM"}, peGradientMap, &P::GradientMap_ColorsNum));
    f.push_back(Int({"MORPH_FILTER"}, peMorph, &P::Morph_Filter));
    f.push_back(Int({"MORPH_WINSIZE"}, peMorph, &P::Morph_WinSize));
    f.push_back(Dbl({"ROTATE_ANGLE"}, peRotate, &P::Rotate_Angle));
    f.push_back(Bool({"ROTATE_ANDCROP"}, peRotate, &P::Rotate_AndCrop));
    f.push_back(Int({"ROTATE_CROPALGORITHM"}, peRotate, &P::Rotate_CropAlgorithm));
    f.push_back(Color({"ROTATE_BACKGROUNDCOLOR"}, peRotate, &P::Rotate_BackgroundColor));
    f.push_back(Int({"ROTATE_ANTIALIAS"}, peRotate, &P::Rotate_Antialias));
    f.push_back(Bool({"FLIP_HORZ"}, peRotate, &P::Flip_Horz));
    f.push_back(Bool({"FLIP_VERT"}, peRotate, &P::Flip_Vert));
    f.push_back(Int({"SHARPEN_SHARPEN"}, peSharpen, &P::Sharpen_Sharpen));
    f.push_back(Int({"SHARPEN_SIZE"}, peSharpen, &P::Sharpen_Size));
    f.push_back(Bool({"SHARPEN_AUTOSHARP"}, peSharpen, &P::Sharpen_AutoSharp));
    f.push_back(Int({"SMOOTH_METHOD"}, peSmoothing, &P::Smooth_Method));
    f.push_back(Int({"SMOOTH_STRENGTH", "SMOOTH_RADIUS"}, peSmoothing, &P::Smooth_Strength));
    f.push_back(Bool({"RESIZE_MAINTAINAR"}, peResize, &P::Resize_MaintainAR));
    f.push_back(Int({"RESIZE_QUALITYFILTER"}, peResize, &P::Resize_QualityFilter));
    f.push_back(Dbl({"RESIZE_HEIGHT"}, peResize, &P::Resize_Height));
    f.push_back(Dbl({"RESIZE_WIDTH"}, peResize, &P::Resize_Width));
    f.push_back(Bool({"RESIZE_BYPERCENT"}, peResize, &P::Resize_ByPercent));
    f.push_back(Color({"SHADOW_COLOR"}, peSoftShadow, &P::Shadow_Color));
    f.push_back(Int({"SHADOW_POSITION"}, peSoftShadow, &P::Shadow_Position));
    f.push_back(Int({"SHADOW_RADIUS"}, peSoftShadow, &P::Shadow_Radius));
    f.push_back(Int({"SHADOW_OFFSET"}, peSoftShadow, &P::Shadow_Offset));
    f.push_back(Int({"AUTOENHANCE_METHOD"}, peAutoEnhance, &P::AutoEnhance_Method));
    f.push_back(Int({"AUTOENHANCE1_SLOPE"}, peAutoEnhance, &P::AutoEnhance1_Slope));
    f.push_back(Int({"AUTOENHANCE1_RANGE"}, peAutoEnhance, &P::AutoEnhance1_Range));
    f.push_back(Int({"AUTOENHANCE1_QUALITY"}, peAutoEnhance, &P::AutoEnhance1_Quality));
    f.push_back(Dbl({"AUTOENHANCE3_GAMMA"}, peAutoEnhance, &P::AutoEnhance3_Gamma));
    f.push_back(Int({"AUTOENHANCE3_SATURATION"}, peAutoEnhance, &P::AutoEnhance3_Saturation));
    f.push_back(Int({"CROP_LEFT"}, peCrop, &P::Crop_Left));
    f.push_back(Int({"CROP_TOP"}, peCrop, &P::Crop_Top));
    f.push_back(Int({"CROP_RIGHT"}, peCrop, &P::Crop_Right));
    f.push_back(Int({"CROP_BOTTOM"}, peCrop, &P::Crop_Bottom));
    f.push_back(Color({"CROP_BACKGROUNDCOLOR"}, peCrop, &P::Crop_BackgroundColor));
    f.push_back(Dbl({"CROP_LOCKASPECTRATIO"}, peCrop, &P::Crop_LockAspectRatio));
    f.push_back(Text({"COLORCURVE_POINTS"}, peColorCurve, &P::ColorCurve_CurvePoints));
    f.push_back(Int({"COLORCURVE_CHANNEL"}, peColorCurve, &P::ColorCurve_Channel));
    f.push_back(Int({"LEVELS_SHADOW"}, peLevels, &P::Levels_Shadow_));
    f.push_back(Int({"LEVELS_MIDTONE"}, peLevels, &P::Levels_MidTone));
    f.push_back(Int({"LEVELS_HIGHLIGHT"}, peLevels, &P::Levels_Highlight));
    f.push_back(Int({"LEVELS_OUTSHADOW"}, peLevels, &P::Levels_OutShadow));
    f.push_back(Int({"LEVELS_OUTHIGHLIGHT"}, peLevels, &P::Levels_OutHighlight));
    f.push_back(Int({"LEVELS_CHANNEL"}, peLevels, &P::Levels_Channel));
    f.push_back(Int({"OTHEREFFECT_METHOD"}, peOtherEffects, &P::OtherEffect_Method));
    f.push_back(Int({"EF_VALUE1"}, peOtherEffects, &P::EfValue1));
    f.push_back(Int({"EF_VALUE2"}, peOtherEffects, &P::EfValue2));
    f.push_back(Int({"EF_VALUE3"}, peOtherEffects, &P::EfValue3));
    f.push_back(Color({"EF_COLOR"}, peOtherEffects, &P::EfColor));
    return f;
}

// The kernel and its divisor form one element of kind 5's text form.
FieldInfo KernelWithDivisor() {
    return {{"USERFILTER"}, peUserFilt,
            [](const P& p) { return FormatKernel(p.UserFilter_Values) + "," + std::to_string(p.UserFilter_Values.Divisor); },
            [](P& p, const std::string& s) {
                size_t cut = s.rfind(',');
                int64_t d;
                if (cut == std::string::npos || !ParseKernel(s.substr(0, cut), p.UserFilter_Values) ||
                    !ParseInt(s.substr(cut + 1), d))
                    throw EIEException("Invalid effect text");
                p.UserFilter_Values.Divisor = int32_t(d);
            },
            {}};
}

}  // namespace

const std::vector<FieldInfo>& Fields() {
    static const std::vector<FieldInfo> fields = BuildFields();
    return fields;
}

const FieldInfo* FindField(const std::string& upperName) {
    static const std::map<std::string, const FieldInfo*> byName = [] {
        std::map<std::string, const FieldInfo*> m;
        for (const FieldInfo& f : Fields())
            for (const std::string& n : f.names) m[n] = &f;
        return m;
    }();
    auto it = byName.find(upperName);
    return it == byName.end() ? nullptr : it->second;
}

const std::vector<const FieldInfo*>& TextFormFields(int kind) {
    static const std::vector<std::vector<const FieldInfo*>> perKind = [] {
        static const FieldInfo kernel = KernelWithDivisor();
        auto L = [](std::initializer_list<const char*> names) {
            std::vector<const FieldInfo*> v;
            for (const char* n : names) v.push_back(FindField(n));
            return v;
        };
        std::vector<std::vector<const FieldInfo*>> k(23);
        k[1] = L({"BRIGHTNESSCONTRASTEXPOSURE_HIGHLIGHTS", "BRIGHTNESSCONTRASTEXPOSURE_MIDTONES",
                  "BRIGHTNESSCONTRASTEXPOSURE_SHADOWS", "BRIGHTNESSCONTRASTEXPOSURE_CONTRAST",
                  "BRIGHTNESSCONTRASTEXPOSURE_EXPOSURE", "BRIGHTNESSCONTRASTEXPOSURE_GAMMA"});
        k[2] = L({"TEMPTINTSAT_TEMP", "TEMPTINTSAT_TINT", "TEMPTINTSAT_SAT"});
        k[3] = L({"HSL_H", "HSL_S", "HSL_L", "HSL_R", "HSL_M", "HSL_X"});
        k[4] = L({"RGB_R", "RGB_G", "RGB_B", "RGB_I"});
        k[5] = {&kernel};
        k[6] = L({"EQUALIZATION_THRESHOLDDOWN", "EQUALIZATION_THRESHOLDUP", "EQUALIZATION_EQDOWN", "EQUALIZATION_EQUP",
                  "EQUALIZATION_AUTOEQUALIZE", "EQUALIZATION_GRAY", "EQUALIZATION_BLUE", "EQUALIZATION_GREEN",
                  "EQUALIZATION_RED"});
        k[7] = L({"BUMPMAP_LEFT", "BUMPMAP_TOP", "BUMPMAP_WIDTH", "BUMPMAP_HEIGHT", "BUMPMAP_COL", "BUMPMAP_SRC",
                  "BUMPMAP_AUTO"});
        k[8] = L({"GRADIENTMAP_COL1", "GRADIENTMAP_COL2", "GRADIENTMAP_COLORSNUM"});
        k[9] = L({"MORPH_FILTER", "MORPH_WINSIZE"});
        k[10] = L({"ROTATE_ANGLE", "ROTATE_ANDCROP", "ROTATE_CROPALGORITHM", "ROTATE_BACKGROUNDCOLOR",
                   "ROTATE_ANTIALIAS", "FLIP_HORZ", "FLIP_VERT"});
        k[11] = L({"BW_R", "BW_G", "BW_B", "BW_Y", "BW_C", "BW_M"});
        k[12] = L({"HSL_HCOL", "HSL_SCOL", "HSL_LCOL", "HSL_COL_ENABLED"});
        k[13] = L({"SHARPEN_SHARPEN", "SHARPEN_SIZE", "SHARPEN_AUTOSHARP"});
        k[14] = L({"RESIZE_WIDTH", "RESIZE_HEIGHT", "RESIZE_MAINTAINAR", "RESIZE_QUALITYFILTER", "RESIZE_BYPERCENT"});
        k[15] = L({"SHADOW_RADIUS", "SHADOW_OFFSET", "SHADOW_POSITION", "SHADOW_COLOR"});
        k[16] = L({"AUTOENHANCE_METHOD", "AUTOENHANCE1_SLOPE", "AUTOENHANCE1_RANGE", "AUTOENHANCE1_QUALITY",
                   "AUTOENHANCE3_GAMMA", "AUTOENHANCE3_SATURATION"});
        k[17] = L({"CROP_LEFT", "CROP_TOP", "CROP_RIGHT", "CROP_BOTTOM", "CROP_BACKGROUNDCOLOR"});
        k[18] = L({"COLORCURVE_CHANNEL", "COLORCURVE_POINTS"});
        k[19] = L({"LEVELS_SHADOW", "LEVELS_MIDTONE", "LEVELS_HIGHLIGHT", "LEVELS_OUTSHADOW", "LEVELS_OUTHIGHLIGHT",
                   "LEVELS_CHANNEL"});
        k[20] = L({"SMOOTH_METHOD", "SMOOTH_STRENGTH"});
        k[21] = L({"REPLACECOLOR_H", "REPLACECOLOR_S", "REPLACECOLOR_L", "REPLACECOLOR_COLOR", "REPLACECOLOR_FUZZINESS"});
        k[22] = L({"OTHEREFFECT_METHOD", "EF_VALUE1", "EF_VALUE2", "EF_VALUE3", "EF_COLOR"});
        return k;
    }();
    static const std::vector<const FieldInfo*> none;
    return kind >= 0 && kind < int(perKind.size()) ? perKind[kind] : none;
}

}  // namespace iefields
