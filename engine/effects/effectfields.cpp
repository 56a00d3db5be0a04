/*
 * Builds one constant table, kFields, that describes each parameter member of an effect record:
 * its property name, its place in a kind's text form, its text conversion, its stream layout with
 * the version range that holds it, and how a panel control and the "switched on" test see it.
 * Field fills each row's accessor lambdas from a member pointer, and chained Entry calls set the
 * remaining columns. The table is checked at compile time. The lookups at the end index it into
 * static maps and per-kind lists, built once, that the record, its stream reader and its writer
 * use. The table's order is the stream's field order.
 */
#include "engine/effects/effectfields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <type_traits>

#include "engine/base/ieexception.h"
#include "engine/base/stream.h"
#include "engine/processing/curves.h"

namespace iefields {
namespace {

using P = Params;

// Built once on first use from the member initialisers; text that fails to parse falls back to
// these values, and DefaultOf reads them.
const P& Defaults() {
    static const P d;
    return d;
}

std::string Trim(const std::string& s) {
    // Only spaces and tabs are trimmed; an all-blank text becomes empty.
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
    // One sign is allowed; a second one fails, because from_chars into an unsigned value rejects
    // it.
    if (*b == '-' || *b == '+') neg = (*b++ == '-');
    // "$" or "0x" selects hex, so "-$1F" gives -31 and " 0x10 " gives 16; a bare "0x" is read as
    // decimal and fails on the "x".
    if (b < e && *b == '$') base = 16, ++b;
    else if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) base = 16, b += 2;
    uint64_t v = 0;
    auto r = std::from_chars(b, e, v, base);
    // Trailing characters or an overflow of 64 bits make the whole text unreadable.
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = neg ? -int64_t(v) : int64_t(v);
    return true;
}

std::string FormatDouble(double v) {
    char buf[64];
    // The shortest text that reads back to the same double, independent of locale: 1.0 gives "1",
    // 0.35 gives "0.35".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseDouble(const std::string& text, double& out) {
    std::string s = Trim(text);
    // A decimal comma is accepted, so "0,35" reads as 0.35.
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The number must use the whole trimmed text; "1.5x" fails.
    return end && *end == '\0';
}

std::string FormatColor(int32_t c) {
    char buf[16];
    // "$" and eight upper-case hex digits of the 32-bit pattern, for example 0xFFFFFF gives
    // "$00FFFFFF".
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
    // The six digits are read as one hex number and split into bytes, lowest byte first, in TRGB's
    // brace order.
    if (s.size() == 7 && s[0] == '#') {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + 1, s.data() + 7, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + 7) return false;
        out = TRGB{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
        return true;
    }
    int64_t c;
    // Anything else must be an integer colour, "$" or "0x" forms included, converted by
    // ColorToTRGB.
    if (!ParseInt(s, c)) return false;
    out = ColorToTRGB(TColor(c));
    return true;
}

bool ParseBool(const std::string& text, IEBool& out) {
    std::string s = Trim(text);
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Besides TRUE and FALSE in any case, an integer 0..255 is kept as the raw byte so it
    // round-trips; 256 or -1 fails.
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
    // Values go into a copy, so a failed parse leaves the kernel as it was; the divisor is carried
    // over untouched.
    TGraphFilter r = k;
    int i = 0;
    while (std::getline(ss, item, ',')) {
        int64_t v;
        if (i >= 9 || !ParseInt(item, v)) return false;
        r.Values[i / 3][i % 3] = int32_t(v);
        ++i;
    }
    // Exactly nine readable values are needed; a single trailing comma yields no extra item from
    // getline and is accepted.
    if (i != 9) return false;
    k = r;
    return true;
}

// ---- how a member type reads and writes in the record stream

// The one layout the program writes for a member type.
template <typename T>
constexpr TStreamType WrittenAs() {
    using enum TStreamType;
    // Enumerations are written as Int32, IEBool and uint8_t as one byte; any other type has no
    // layout.
    if constexpr (std::is_same_v<T, int32_t> || std::is_enum_v<T>) return Int32;
    else if constexpr (std::is_same_v<T, IEBool> || std::is_same_v<T, uint8_t>) return Byte;
    else if constexpr (std::is_same_v<T, double>) return Double;
    else if constexpr (std::is_same_v<T, TRGB>) return RGB;
    else if constexpr (std::is_same_v<T, std::string>) return Text;
    else if constexpr (std::is_same_v<T, TGraphFilter>) return Kernel;
    else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) return Bytes;
    else return None;
}

// What older layouts held instead: the resize sizes as Int32, the filter as one byte.
template <typename T>
constexpr bool ReadsAs(TStreamType t) {
    // Older layouts are readable as well: a double from an Int32, an enumeration from a single
    // byte.
    if (t == WrittenAs<T>()) return true;
    if constexpr (std::is_same_v<T, double>) return t == TStreamType::Int32;
    else if constexpr (std::is_enum_v<T>) return t == TStreamType::Byte;
    else return false;
}

template <typename T>
void WriteValue(TIEStream& s, const T& v) {
    using namespace iestream;
    if constexpr (std::is_same_v<T, int32_t>) WriteInt32(s, v);
    else if constexpr (std::is_enum_v<T>) WriteInt32(s, int32_t(v));
    else if constexpr (std::is_same_v<T, IEBool>) WriteByte(s, v.v);
    else if constexpr (std::is_same_v<T, uint8_t>) WriteByte(s, v);
    else if constexpr (std::is_same_v<T, double>) WriteDouble(s, v);
    else if constexpr (std::is_same_v<T, TRGB>) {
        // The bytes are written in the same member order that ReadValue builds them back in.
        const uint8_t b[3] = {v.b, v.g, v.r};
        s.Write(b, 3);
    } else if constexpr (std::is_same_v<T, std::string>) WriteText(s, v);
    else if constexpr (std::is_same_v<T, TGraphFilter>) {
        // Nine Int32 values row by row, then the divisor.
        for (const auto& row : v.Values)
            for (int32_t x : row) WriteInt32(s, x);
        WriteInt32(s, v.Divisor);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        // A length word and then the bytes; an empty vector writes only the length.
        WriteInt32(s, int32_t(v.size()));
        if (!v.empty()) s.Write(v.data(), v.size());
    } else {
        static_assert(sizeof(T) == 0, "no stream layout for this member type");
    }
}

template <typename T>
void ReadValue(TIEStream& s, T& v, TStreamType as) {
    using namespace iestream;
    if constexpr (std::is_same_v<T, int32_t>) v = ReadInt32(s);
    else if constexpr (std::is_enum_v<T>) v = static_cast<T>(as == TStreamType::Byte ? ReadByte(s) : uint8_t(ReadInt32(s)));
    else if constexpr (std::is_same_v<T, IEBool>) v = IEBool::Raw(ReadByte(s));
    else if constexpr (std::is_same_v<T, uint8_t>) v = ReadByte(s);
    else if constexpr (std::is_same_v<T, double>) v = as == TStreamType::Int32 ? double(ReadInt32(s)) : ReadDouble(s);
    else if constexpr (std::is_same_v<T, TRGB>) {
        uint8_t b[3];
        ReadExact(s, b, 3);
        v = TRGB{b[0], b[1], b[2]};
    } else if constexpr (std::is_same_v<T, std::string>) v = ReadText(s);
    else if constexpr (std::is_same_v<T, TGraphFilter>) {
        for (auto& row : v.Values)
            for (int32_t& x : row) x = ReadInt32(s);
        v.Divisor = ReadInt32(s);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        // Emptied first; a length beyond what the stream holds is corrupt, not allocated.
        v.clear();
        const int32_t n = ReadInt32(s);
        // A negative length is rejected the same way as an oversized one.
        if (n < 0 || n > s.Remaining()) throw EIEException(ieMsg::FileStreamCorrupt);
        if (n > 0) {
            v.resize(size_t(n));
            ReadExact(s, v.data(), v.size());
        }
    } else {
        static_assert(sizeof(T) == 0, "no stream layout for this member type");
    }
}

// ---- how a member reads and writes as text; `def` is the field's default

// Integers, and the enumerations and bytes held as integers: decimal.
struct IntText {
    template <typename T>
    static std::string Get(const T& v) { return std::to_string(int64_t(v)); }
    template <typename T>
    static void Set(T& v, const std::string& s, const T& def) {
        int64_t x;
        // Text that does not parse takes the field's default, so setting a property never throws
        // here.
        v = ParseInt(s, x) ? T(x) : def;
    }
};
struct ColorText {
    static std::string Get(TColor v) { return FormatColor(v); }
    static void Set(TColor& v, const std::string& s, TColor def) {
        int64_t x;
        v = ParseInt(s, x) ? TColor(x) : def;
    }
};
struct BoolText {
    // Prints the raw byte, matching how AsString writes Enabled.
    static std::string Get(IEBool v) { return std::to_string(int(v.v)); }
    static void Set(IEBool& v, const std::string& s, IEBool def) {
        // ParseBool writes only on success, so a failure leaves the default in place.
        if (!ParseBool(s, v)) v = def;
    }
};
struct DoubleText {
    static std::string Get(double v) { return FormatDouble(v); }
    static void Set(double& v, const std::string& s, double def) {
        if (!ParseDouble(s, v)) v = def;
    }
};
struct RGBText {
    static std::string Get(const TRGB& v) { return FormatRGB(v); }
    static void Set(TRGB& v, const std::string& s, const TRGB& def) {
        if (!ParseRGB(s, v)) v = def;
    }
};
struct PlainText {
    static std::string Get(const std::string& v) { return v; }
    // Taken verbatim without trimming, since the curve text is passed on unchanged.
    static void Set(std::string& v, const std::string& s, const std::string&) { v = s; }
};
// The kernel and its divisor as one element of kind 5's text form: "v1,...,v9,d".
// Unlike a property, an unreadable element makes the whole text invalid.
struct KernelText {
    static std::string Get(const TGraphFilter& v) { return FormatKernel(v) + "," + std::to_string(v.Divisor); }
    static void Set(TGraphFilter& v, const std::string& s, const TGraphFilter&) {
        // The divisor follows the last comma; everything before it must be exactly nine values.
        const size_t cut = s.rfind(',');
        int64_t d;
        // Unlike the other codecs this one throws; SetAsString then discards its working copy,
        // including values ParseKernel had already stored.
        if (cut == std::string::npos || !ParseKernel(s.substr(0, cut), v) || !ParseInt(s.substr(cut + 1), d))
            throw EIEException("Invalid effect text");
        v.Divisor = int32_t(d);
    }
};
// The kernel's nine values alone, and its divisor alone, as properties.
struct KernelValuesText {
    static std::string Get(const TGraphFilter& v) { return FormatKernel(v); }
    static void Set(TGraphFilter& v, const std::string& s, const TGraphFilter& def) {
        // A bad text restores only the default values; the divisor is left alone.
        if (!ParseKernel(s, v)) v.Values = def.Values;
    }
};
struct KernelDivisorText {
    static std::string Get(const TGraphFilter& v) { return std::to_string(v.Divisor); }
    static void Set(TGraphFilter& v, const std::string& s, const TGraphFilter& def) {
        int64_t x;
        // Only the divisor changes; the nine values are kept.
        v.Divisor = ParseInt(s, x) ? int32_t(x) : def.Divisor;
    }
};

// ---- building the entries

using iefieldtable::MemberId;
using iefieldtable::MemberOf;

// An entry under construction; the chained calls fill in its other columns.
struct Entry {
    // Each builder call returns a changed copy, so a whole row can be chained inside a constant
    // expression.
    FieldInfo f;
    // Lets a chained Entry stand directly as an element of the FieldInfo array.
    constexpr operator FieldInfo() const { return f; }
    // Stored as `type` from version `since` (kAlways: in every layout).
    constexpr Entry Stored(TStreamType type, int32_t since) const {
        Entry e = *this;
        e.f.stream = type, e.f.since = since;
        return e;
    }
    // Held as `type` by the layouts from `since` up to the one that stores it as now.
    constexpr Entry Older(TStreamType type, int32_t since) const {
        Entry e = *this;
        e.f.older = type, e.f.olderSince = since;
        return e;
    }
    constexpr Entry WhenAbsent(void (*fill)(P&)) const {
        Entry e = *this;
        e.f.whenAbsent = fill;
        return e;
    }
    constexpr Entry Alias(std::string_view alias) const {
        Entry e = *this;
        e.f.alias = alias;
        return e;
    }
    // Place `pos` in the text form of kind `kind`.
    constexpr Entry Shown(int kind, int pos) const {
        Entry e = *this;
        e.f.textKind = kind, e.f.textPos = pos;
        return e;
    }
    // Shown in the text form, but reached by no property name.
    constexpr Entry NoProperty() const {
        Entry e = *this;
        // FindField skips such entries, so the field is reachable only through the text form.
        e.f.property = false;
        return e;
    }
    // A property that reaches part of a member another entry owns.
    constexpr Entry View() const {
        Entry e = *this;
        // Without a copy function AssignEx skips the view, and IndexOf and FindMember skip views,
        // so the owning row stays the only one for the member.
        e.f.view = true, e.f.copy = nullptr;
        return e;
    }
    // Set by a panel control ranging from `min` to `max` in steps of `step`, whose
    // caption shows the translation of `caption`.
    constexpr Entry Control(double min, double max, double step, std::string_view caption) const {
        Entry e = *this;
        e.f.control = true, e.f.min = min, e.f.max = max, e.f.step = step, e.f.caption = caption;
        return e;
    }
    // A value other than the default switches the slot on (judged by `neutral` when
    // given).
    constexpr Entry Switches(bool (*neutral)(const P&) = nullptr) const {
        Entry e = *this;
        e.f.switches = true, e.f.neutral = neutral;
        return e;
    }
};

// How a member reads as a number, and the values its type holds.
template <typename T>
constexpr bool kIsNumber = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, IEBool>;
template <typename T>
constexpr double NumberOf(const T& v) {
    // Booleans count as 0 or 1 for controls and defaults.
    if constexpr (std::is_same_v<T, IEBool>) return v ? 1.0 : 0.0;
    else return double(v);
}
template <typename T>
constexpr std::pair<double, double> LimitsOf() {
    // Enumerations use their underlying type's range, for example 0..255 for a kind.
    if constexpr (std::is_same_v<T, IEBool>) return {0.0, 1.0};
    else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        return {double(std::numeric_limits<U>::lowest()), double(std::numeric_limits<U>::max())};
    } else return {double(std::numeric_limits<T>::lowest()), double(std::numeric_limits<T>::max())};
}

// The entry of member M, read and written as text by Codec (void: not as text).
template <auto M, typename Codec>
constexpr Entry Field(std::string_view name, TPreviewEffect group) {
    using T = typename MemberOf<M>::Type;
    FieldInfo f;
    // An identifier of the member pointer; FindMember and IndexOf compare it.
    f.member = MemberId<M>();
    if constexpr (!std::is_void_v<Codec>) {
        // Text access exists only when a codec is given; Internal passes void, so those fields
        // have none.
        f.get = [](const P& p) { return Codec::Get(p.*M); };
        // The fallback is the default-constructed record's value of the same member.
        f.set = [](P& p, const std::string& s) { Codec::Set(p.*M, s, Defaults().*M); };
    }
    // By default a field copies the whole member; View and Internal clear this afterwards.
    f.copy = [](P& d, const P& s) { d.*M = s.*M; };
    f.canWrite = [](TStreamType t) { return t == WrittenAs<T>(); };
    f.canRead = [](TStreamType t) { return ReadsAs<T>(t); };
    f.write = [](TIEStream& s, const P& p) { WriteValue(s, p.*M); };
    f.read = [](TIEStream& s, P& p, TStreamType as) { ReadValue(s, p.*M, as); };
    // Numeric members also expose their value, whether it is whole, and the limits of their type:
    // an int32_t is whole over its 32-bit range, a double is not whole.
    if constexpr (kIsNumber<T>) {
        f.number = [](const P& p) { return NumberOf(p.*M); };
        f.whole = !std::is_floating_point_v<T>;
        f.least = LimitsOf<T>().first, f.most = LimitsOf<T>().second;
    }
    f.name = name;
    f.group = group;
    return {f};
}

template <auto M> constexpr Entry Int(std::string_view n, TPreviewEffect g) { return Field<M, IntText>(n, g); }
template <auto M> constexpr Entry Color(std::string_view n, TPreviewEffect g) { return Field<M, ColorText>(n, g); }
template <auto M> constexpr Entry Bool(std::string_view n, TPreviewEffect g) { return Field<M, BoolText>(n, g); }
template <auto M> constexpr Entry Dbl(std::string_view n, TPreviewEffect g) { return Field<M, DoubleText>(n, g); }
template <auto M> constexpr Entry Rgb(std::string_view n, TPreviewEffect g) { return Field<M, RGBText>(n, g); }
template <auto M> constexpr Entry Str(std::string_view n, TPreviewEffect g) { return Field<M, PlainText>(n, g); }
// Neither a property nor in a text form, and never copied by AssignEx: the
// frequency-domain fields, which only the stream keeps.
template <auto M>
constexpr Entry Internal() {
    // Group peAll with no property and no copy function, so neither the text form, property access
    // nor AssignEx reaches the field; only the stream does.
    Entry e = Field<M, void>({}, peAll);
    e.f.property = false, e.f.copy = nullptr;
    return e;
}

using enum TStreamType;
// Short name for the rows whose group is the whole record.
constexpr TPreviewEffect all = peAll;

// Older records without these fields: the kind was always 1, the resize kept the
// aspect by percent with a square size.
void Kind1(P& p) { p.Operation = peBrightnessContrastExposure; }
// Copies the width read earlier in the same stream, so the width's row must stay before the
// height's.
void SquareResize(P& p) { p.Resize_Height = p.Resize_Width; }
void SetMaintainAR(P& p) { p.Resize_MaintainAR = true; }
void SetByPercent(P& p) { p.Resize_ByPercent = true; }

// The curve text is neutral when it is empty or all four curves it holds are the
// straight line from (0, 0) to (255, 255), as the curve editor shows them.
bool IsStraightCurve(const P& p) {
    // An empty curve text means no curve at all.
    if (p.ColorCurve_CurvePoints.empty()) return true;
    TIEColorCurve curve;
    try {
        curve.ReadCurveFromStr(p.ColorCurve_CurvePoints);
    } catch (const EIEException&) {
        // A text that fails to parse counts as not neutral, so it still switches the slot on.
        return false;
    }
    // Every channel must have exactly two points, at (0, 0) and (255, 255), to count as straight.
    for (int k = 0; k < TIEColorCurve::CurveCount; ++k) {
        const auto channel = TIECurveChannel(k);
        if (curve.PointCount(channel) != 2 || curve.Point(channel, 0) != TIECurvePoint{0, 0} ||
            curve.Point(channel, 1) != TIECurvePoint{255, 255})
            return false;
    }
    return true;
}

// Limits for the crop controls, which accept any int32 margin.
constexpr double kInt32Min = std::numeric_limits<int32_t>::min(), kInt32Max = std::numeric_limits<int32_t>::max();

// The panel's controls (Control) give their range, step and caption key here; their
// defaults are the record's (effect.h). Switches marks what turns a slot on.
// clang-format off
constexpr FieldInfo kFields[] = {
    // The version word and the magic text "IEPREVS" (from 11300) come first; the
    // trailer 42 (from 11300) last. Between them, the fields in this order.
    Int<&P::Operation>("OPERATION", all)                    .Stored(Int32, 11300).WhenAbsent(Kind1),
    Bool<&P::Enabled>("ENABLED", all)                       .Stored(Byte, 11300),
    Int<&P::DialogWidth>("DIALOGWIDTH", all)                .Stored(Int32, 10001),
    Int<&P::DialogHeight>("DIALOGHEIGHT", all)              .Stored(Int32, 10001),
    Dbl<&P::Resize_Width>("RESIZE_WIDTH", peResize)         .Stored(Double, 11300).Older(Int32, 10001).Shown(peResize, 0),
    Dbl<&P::Resize_Height>("RESIZE_HEIGHT", peResize)       .Stored(Double, 11300).Older(Int32, 10004).WhenAbsent(SquareResize).Shown(peResize, 1),
    Bool<&P::Resize_MaintainAR>("RESIZE_MAINTAINAR", peResize).Stored(Byte, 10004).WhenAbsent(SetMaintainAR).Shown(peResize, 2),
    Bool<&P::Resize_ByPercent>("RESIZE_BYPERCENT", peResize).Stored(Byte, 10004).WhenAbsent(SetByPercent).Shown(peResize, 4),
    Int<&P::DialogLeft>("DIALOGLEFT", all)                  .Stored(Int32, 11000),
    Int<&P::DialogTop>("DIALOGTOP", all)                    .Stored(Int32, 11000),
    Int<&P::Resize_QualityFilter>("RESIZE_QUALITYFILTER", peResize).Stored(Int32, 11300).Older(Byte, 10008).Shown(peResize, 3),
    Int<&P::Shadow_Radius>("SHADOW_RADIUS", peSoftShadow)   .Stored(Int32, 10002).Shown(peSoftShadow, 0),
    Int<&P::Shadow_Offset>("SHADOW_OFFSET", peSoftShadow)   .Stored(Int32, 10002).Shown(peSoftShadow, 1),
    Int<&P::Shadow_Position>("SHADOW_POSITION", peSoftShadow).Stored(Int32, 10004).Shown(peSoftShadow, 2),
    Color<&P::Shadow_Color>("SHADOW_COLOR", peSoftShadow)   .Stored(Int32, 10004).Shown(peSoftShadow, 3),
    Int<&P::BrightnessContrastExposure_Highlights>("BRIGHTNESSCONTRASTEXPOSURE_HIGHLIGHTS", peBrightnessContrastExposure).Stored(Int32, kAlways).Shown(peBrightnessContrastExposure, 0).Control(-100, 100, 1, "Highlights").Switches(),
    Int<&P::BrightnessContrastExposure_Midtones>("BRIGHTNESSCONTRASTEXPOSURE_MIDTONES", peBrightnessContrastExposure).Stored(Int32, kAlways).Shown(peBrightnessContrastExposure, 1).Control(-100, 100, 1, "Midtones").Switches(),
    Int<&P::BrightnessContrastExposure_Shadows>("BRIGHTNESSCONTRASTEXPOSURE_SHADOWS", peBrightnessContrastExposure).Stored(Int32, kAlways).Shown(peBrightnessContrastExposure, 2).Control(-100, 100, 1, "Shadows").Switches(),
    Int<&P::BrightnessContrastExposure_Contrast>("BRIGHTNESSCONTRASTEXPOSURE_CONTRAST", peBrightnessContrastExposure).Stored(Int32, kAlways).Shown(peBrightnessContrastExposure, 3).Control(-100, 100, 1, "Contrast").Switches(),
    Int<&P::BrightnessContrastExposure_Exposure>("BRIGHTNESSCONTRASTEXPOSURE_EXPOSURE", peBrightnessContrastExposure).Stored(Int32, kAlways).Shown(peBrightnessContrastExposure, 4).Control(-100, 100, 1, "Exposure").Switches(),
    Dbl<&P::BrightnessContrastExposure_Gamma>("BRIGHTNESSCONTRASTEXPOSURE_GAMMA", peBrightnessContrastExposure).Stored(Double, kAlways).Shown(peBrightnessContrastExposure, 5).Control(0.1, 10, 0.1, "Gamma").Switches(),
    Int<&P::TempTintSat_Temp>("TEMPTINTSAT_TEMP", peTempTintSat).Stored(Int32, kAlways).Shown(peTempTintSat, 0).Control(-100, 100, 1, "Temp").Switches(),
    Int<&P::TempTintSat_Tint>("TEMPTINTSAT_TINT", peTempTintSat).Stored(Int32, kAlways).Shown(peTempTintSat, 1).Control(-180, 180, 1, "Tint").Switches(),
    Int<&P::TempTintSat_Sat>("TEMPTINTSAT_SAT", peTempTintSat)  .Stored(Int32, kAlways).Shown(peTempTintSat, 2).Control(-100, 100, 1, "Saturation").Switches(),
    Int<&P::HSL_H_>("HSL_H", peHSL_)                        .Stored(Int32, kAlways).Shown(peHSL_, 0).Control(-255, 255, 1, "Hue").Switches(),
    Int<&P::HSL_S_>("HSL_S", peHSL_)                        .Stored(Int32, kAlways).Shown(peHSL_, 1).Control(-255, 255, 1, "Saturation").Switches(),
    Int<&P::HSL_L_>("HSL_L", peHSL_)                        .Stored(Int32, kAlways).Shown(peHSL_, 2).Control(-255, 255, 1, "Luminosity").Switches(),
    Int<&P::HSL_Range>("HSL_R", peHSL_)                     .Stored(Int32, kAlways).Shown(peHSL_, 3),
    Int<&P::HSL_MinHue>("HSL_M", peHSL_)                    .Stored(Int32, kAlways).Shown(peHSL_, 4).Control(0, 359, 1, "Range:"),
    Int<&P::HSL_MaxHue>("HSL_X", peHSL_)                    .Stored(Int32, kAlways).Shown(peHSL_, 5).Control(0, 359, 1, "Range:"),
    Int<&P::HSL_HCol>("HSL_HCOL", peHSLCol)                 .Stored(Int32, kAlways).Shown(peHSLCol, 0).Control(0, 359, 1, "Hue"),
    Int<&P::HSL_SCol>("HSL_SCOL", peHSLCol)                 .Stored(Int32, kAlways).Shown(peHSLCol, 1).Control(0, 99, 1, "Saturation"),
    Int<&P::HSL_LCol_>("HSL_LCOL", peHSLCol)                .Stored(Int32, kAlways).Shown(peHSLCol, 2).Control(1, 200, 1, "Luminosity"),
    Bool<&P::HSL_Col_Enabled>("HSL_COL_ENABLED", peHSLCol)  .Stored(Byte, kAlways).Shown(peHSLCol, 3).Control(0, 1, 1, "Sepia").Switches(),
    Int<&P::RGB_R_>("RGB_R", peRGB)                         .Stored(Int32, kAlways).Shown(peRGB, 0).Control(-255, 255, 1, "Red").Switches(),
    Int<&P::RGB_G>("RGB_G", peRGB)                          .Stored(Int32, kAlways).Shown(peRGB, 1).Control(-255, 255, 1, "Green").Switches(),
    Int<&P::RGB_B>("RGB_B", peRGB)                          .Stored(Int32, kAlways).Shown(peRGB, 2).Control(-255, 255, 1, "Blue").Switches(),
    Int<&P::RGB_Range>("RGB_I", peRGB)                      .Stored(Int32, kAlways).Shown(peRGB, 3).Control(0, 3, 1, "Range:").Switches(),
    Field<&P::UserFilter_Values, KernelText>("USERFILTER", peUserFilt).NoProperty().Stored(Kernel, kAlways).Shown(peUserFilt, 0),
    Rgb<&P::Equalization_ThresholdDown>("EQUALIZATION_THRESHOLDDOWN", peEqualize).Stored(RGB, kAlways).Shown(peEqualize, 0),
    Rgb<&P::Equalization_ThresholdUp>("EQUALIZATION_THRESHOLDUP", peEqualize).Stored(RGB, kAlways).Shown(peEqualize, 1),
    Rgb<&P::Equalization_EqDown>("EQUALIZATION_EQDOWN", peEqualize).Stored(RGB, kAlways).Shown(peEqualize, 2),
    Rgb<&P::Equalization_EqUp>("EQUALIZATION_EQUP", peEqualize) .Stored(RGB, kAlways).Shown(peEqualize, 3),
    Bool<&P::Equalization_AutoEqualize>("EQUALIZATION_AUTOEQUALIZE", peEqualize).Alias("EQUALIZATION_EQUALIZEBUTTON").Stored(Byte, 10000).Shown(peEqualize, 4),
    Bool<&P::Equalization_Gray>("EQUALIZATION_GRAY", peEqualize).Stored(Byte, 10004).Shown(peEqualize, 5),
    Bool<&P::Equalization_Blue>("EQUALIZATION_BLUE", peEqualize).Stored(Byte, 10004).Shown(peEqualize, 6),
    Bool<&P::Equalization_Green>("EQUALIZATION_GREEN", peEqualize).Stored(Byte, 10004).Shown(peEqualize, 7),
    Bool<&P::Equalization_Red>("EQUALIZATION_RED", peEqualize)  .Stored(Byte, 10004).Shown(peEqualize, 8),
    Int<&P::BumpMap_Left>("BUMPMAP_LEFT", peBumpMap)        .Stored(Int32, kAlways).Shown(peBumpMap, 0),
    Int<&P::BumpMap_Top>("BUMPMAP_TOP", peBumpMap)          .Stored(Int32, kAlways).Shown(peBumpMap, 1),
    Int<&P::BumpMap_Width>("BUMPMAP_WIDTH", peBumpMap)      .Stored(Int32, kAlways).Shown(peBumpMap, 2),
    Int<&P::BumpMap_Height>("BUMPMAP_HEIGHT", peBumpMap)    .Stored(Int32, kAlways).Shown(peBumpMap, 3),
    Rgb<&P::BumpMap_Col>("BUMPMAP_COL", peBumpMap)          .Stored(RGB, kAlways).Shown(peBumpMap, 4),
    Int<&P::BumpMap_Src>("BUMPMAP_SRC", peBumpMap)          .Stored(Int32, kAlways).Shown(peBumpMap, 5),
    Bool<&P::BumpMap_Auto>("BUMPMAP_AUTO", all)             .Stored(Byte, kAlways).Shown(peBumpMap, 6),
    Color<&P::GradientMap_Col1>("GRADIENTMAP_COL1", peGradientMap).Stored(Int32, kAlways).Shown(peGradientMap, 0),
    Color<&P::GradientMap_Col2>("GRADIENTMAP_COL2", peGradientMap).Stored(Int32, kAlways).Shown(peGradientMap, 1),
    Int<&P::GradientMap_ColorsNum>("GRADIENTMAP_COLORSNUM", peGradientMap).Stored(Int32, kAlways).Shown(peGradientMap, 2),
    Int<&P::OtherEffect_Method>("OTHEREFFECT_METHOD", peOtherEffects).Stored(Int32, 11300).Shown(peOtherEffects, 0),
    Int<&P::EfValue1>("EF_VALUE1", peOtherEffects)          .Stored(Int32, kAlways).Shown(peOtherEffects, 1).Control(-100, 100, 1, "Intensity:").Switches(),
    Int<&P::EfValue2>("EF_VALUE2", peOtherEffects)          .Stored(Int32, kAlways).Shown(peOtherEffects, 2).Control(0, 100, 1, "Scale").Switches(),
    Int<&P::EfValue3>("EF_VALUE3", peOtherEffects)          .Stored(Int32, kAlways).Shown(peOtherEffects, 3),
    Color<&P::EfColor>("EF_COLOR", peOtherEffects)          .Stored(Int32, kAlways).Shown(peOtherEffects, 4),
    Int<&P::Morph_Filter>("MORPH_FILTER", peMorph)          .Stored(Int32, kAlways).Shown(peMorph, 0),
    Int<&P::Morph_WinSize>("MORPH_WINSIZE", peMorph)        .Stored(Int32, kAlways).Shown(peMorph, 1),
    Dbl<&P::Rotate_Angle>("ROTATE_ANGLE", peRotate)         .Stored(Double, kAlways).Shown(peRotate, 0).Control(-10, 10, 0.1, "Angle").Switches(),
    Bool<&P::Rotate_AndCrop>("ROTATE_ANDCROP", peRotate)    .Stored(Byte, 10300).Shown(peRotate, 1),
    Int<&P::Rotate_CropAlgorithm>("ROTATE_CROPALGORITHM", peRotate).Stored(Int32, 10300).Shown(peRotate, 2),
    Color<&P::Rotate_BackgroundColor>("ROTATE_BACKGROUNDCOLOR", peRotate).Stored(Int32, 11300).Shown(peRotate, 3),
    Int<&P::Rotate_Antialias>("ROTATE_ANTIALIAS", peRotate) .Stored(Int32, 11300).Shown(peRotate, 4),
    Bool<&P::Flip_Horz>("FLIP_HORZ", peRotate)              .Stored(Byte, 10003).Shown(peRotate, 5),
    Bool<&P::Flip_Vert>("FLIP_VERT", peRotate)              .Stored(Byte, 10003).Shown(peRotate, 6),
    Int<&P::Sharpen_Sharpen>("SHARPEN_SHARPEN", peSharpen)  .Stored(Int32, kAlways).Shown(peSharpen, 0),
    Int<&P::Sharpen_Size>("SHARPEN_SIZE", peSharpen)        .Stored(Int32, kAlways).Shown(peSharpen, 1),
    Bool<&P::Sharpen_AutoSharp>("SHARPEN_AUTOSHARP", peSharpen).Stored(Byte, 11300).Shown(peSharpen, 2),
    Int<&P::Smooth_Method>("SMOOTH_METHOD", peSmoothing)    .Stored(Int32, 11300).Shown(peSmoothing, 0),
    Int<&P::Smooth_Strength>("SMOOTH_STRENGTH", peSmoothing).Alias("SMOOTH_RADIUS").Stored(Int32, 10300).Shown(peSmoothing, 1),
    // The frequency-domain rectangle is stored directly: reading it does not empty the
    // selection (the selection itself is emptied before its size is read).
    Internal<&P::fFFT_Left>().Stored(Int32, kAlways),
    Internal<&P::fFFT_Top>().Stored(Int32, kAlways),
    Internal<&P::fFFT_Right>().Stored(Int32, kAlways),
    Internal<&P::fFFT_Bottom>().Stored(Int32, kAlways),
    Internal<&P::FFT_GrayScale>().Stored(Byte, kAlways),
    Internal<&P::FFT_Selection>().Stored(Bytes, kAlways),
    Int<&P::AutoEnhance_Method>("AUTOENHANCE_METHOD", peAutoEnhance).Stored(Int32, 11300).Shown(peAutoEnhance, 0),
    Int<&P::AutoEnhance1_Slope>("AUTOENHANCE1_SLOPE", peAutoEnhance).Stored(Int32, 10004).Shown(peAutoEnhance, 1),
    Int<&P::AutoEnhance1_Range>("AUTOENHANCE1_RANGE", peAutoEnhance).Stored(Int32, 10004).Shown(peAutoEnhance, 2),
    Int<&P::AutoEnhance1_Quality>("AUTOENHANCE1_QUALITY", peAutoEnhance).Stored(Int32, 10006).Shown(peAutoEnhance, 3),
    Dbl<&P::AutoEnhance3_Gamma>("AUTOENHANCE3_GAMMA", peAutoEnhance).Stored(Double, 10004).Shown(peAutoEnhance, 4),
    Int<&P::AutoEnhance3_Saturation>("AUTOENHANCE3_SATURATION", peAutoEnhance).Stored(Int32, 10004).Shown(peAutoEnhance, 5),
    Int<&P::Crop_Left>("CROP_LEFT", peCrop)                 .Stored(Int32, 10004).Shown(peCrop, 0).Control(kInt32Min, kInt32Max, 1, "Left:").Switches(),
    Int<&P::Crop_Top>("CROP_TOP", peCrop)                   .Stored(Int32, 10004).Shown(peCrop, 1).Control(kInt32Min, kInt32Max, 1, "Top:").Switches(),
    Int<&P::Crop_Right>("CROP_RIGHT", peCrop)               .Stored(Int32, 10004).Shown(peCrop, 2).Control(kInt32Min, kInt32Max, 1, "Right:").Switches(),
    Int<&P::Crop_Bottom>("CROP_BOTTOM", peCrop)             .Stored(Int32, 10004).Shown(peCrop, 3).Control(kInt32Min, kInt32Max, 1, "Bottom:").Switches(),
    Color<&P::Crop_BackgroundColor>("CROP_BACKGROUNDCOLOR", peCrop).Stored(Int32, 10004).Shown(peCrop, 4),
    // The curve text leads in the stream but ends the text form, where it may itself
    // hold "/".
    Str<&P::ColorCurve_CurvePoints>("COLORCURVE_POINTS", peColorCurve).Stored(Text, 10005).Shown(peColorCurve, 1).Switches(IsStraightCurve),
    Int<&P::ColorCurve_Channel>("COLORCURVE_CHANNEL", peColorCurve).Stored(Int32, 10005).Shown(peColorCurve, 0).Control(0, 3, 1, "Channel:"),
    Int<&P::Levels_Shadow_>("LEVELS_SHADOW", peLevels)      .Stored(Byte, 10007).Shown(peLevels, 0).Control(0, 255, 1, "Input Levels").Switches(),
    Int<&P::Levels_MidTone>("LEVELS_MIDTONE", peLevels)     .Stored(Byte, 10007).Shown(peLevels, 1).Control(0, 255, 1, "Input Levels").Switches(),
    Int<&P::Levels_Highlight>("LEVELS_HIGHLIGHT", peLevels) .Stored(Byte, 10007).Shown(peLevels, 2).Control(0, 255, 1, "Input Levels").Switches(),
    Int<&P::Levels_OutShadow>("LEVELS_OUTSHADOW", peLevels) .Stored(Byte, 10007).Shown(peLevels, 3).Control(0, 255, 1, "Output Levels").Switches(),
    Int<&P::Levels_OutHighlight>("LEVELS_OUTHIGHLIGHT", peLevels).Stored(Byte, 10007).Shown(peLevels, 4).Control(0, 255, 1, "Output Levels").Switches(),
    Int<&P::Levels_Channel>("LEVELS_CHANNEL", peLevels)     .Stored(Int32, 10007).Shown(peLevels, 5),
    Int<&P::REPLACECOLOR_H>("REPLACECOLOR_H", peReplaceColor).Stored(Int32, 10300).Shown(peReplaceColor, 0),
    Int<&P::REPLACECOLOR_S>("REPLACECOLOR_S", peReplaceColor).Stored(Int32, 10300).Shown(peReplaceColor, 1),
    Int<&P::REPLACECOLOR_L>("REPLACECOLOR_L", peReplaceColor).Stored(Int32, 10300).Shown(peReplaceColor, 2),
    Rgb<&P::REPLACECOLOR_COLOR>("REPLACECOLOR_COLOR", peReplaceColor).Stored(RGB, 10300).Shown(peReplaceColor, 3),
    Int<&P::REPLACECOLOR_FUZZINESS>("REPLACECOLOR_FUZZINESS", peReplaceColor).Stored(Int32, 10300).Shown(peReplaceColor, 4),

    // Not stored: a record read from a stream keeps their defaults.
    Int<&P::GrayScaleBalance_Red>("BW_R", peGrayScaleBalance)    .Shown(peGrayScaleBalance, 0),
    Int<&P::GrayScaleBalance_Green>("BW_G", peGrayScaleBalance)  .Shown(peGrayScaleBalance, 1),
    Int<&P::GrayScaleBalance_Blue>("BW_B", peGrayScaleBalance)   .Shown(peGrayScaleBalance, 2),
    Int<&P::GrayScaleBalance_Yellow>("BW_Y", peGrayScaleBalance) .Shown(peGrayScaleBalance, 3),
    Int<&P::GrayScaleBalance_Cyan>("BW_C", peGrayScaleBalance)   .Shown(peGrayScaleBalance, 4),
    Int<&P::GrayScaleBalance_Magenta>("BW_M", peGrayScaleBalance).Shown(peGrayScaleBalance, 5),
    Dbl<&P::Crop_LockAspectRatio>("CROP_LOCKASPECTRATIO", peCrop),

    // The kernel's values and divisor as properties of their own.
    Field<&P::UserFilter_Values, KernelValuesText>("USERFILTER_VALUES", peUserFilt).View(),
    Field<&P::UserFilter_Values, KernelDivisorText>("USERFILTER_DIVISOR", peUserFilt).View(),
};
// clang-format on

// A wrong entry stops the build here, the compiler naming its row ("with int Row =
// ..."); the test that runs the same check also names the reason.
static_assert(iefieldtable::NoWrongRow<CheckEffectFields(kFields).row>());
// The build also fails when some member of the record has no row in the table.
static_assert(CheckEffectFields(kFields).ok(), "the effect field table does not cover every member");

template <auto M>
constexpr int IndexOf() {
    // Runs at compile time; it returns the member's owning row and skips views, or -1 when there
    // is none.
    for (int i = 0; i < int(std::size(kFields)); ++i)
        if (kFields[i].member == MemberId<M>() && !kFields[i].view) return i;
    return -1;
}
constexpr int kOperation = IndexOf<&P::Operation>();
constexpr int kEnabled = IndexOf<&P::Enabled>();
// Operation and Enabled are parsed separately by SetAsString, so both must have a row.
static_assert(kOperation >= 0 && kEnabled >= 0);

}  // namespace

// In declared order, which both the stream writer and reader walk.
std::span<const FieldInfo> Fields() { return kFields; }

const FieldInfo* FindMember(std::string_view memberId) {
    // Views are skipped so the member's owning entry is returned.
    for (const FieldInfo& f : kFields)
        if (!f.view && f.member == memberId) return &f;
    return nullptr;
}

// Non-numeric fields report 0.
double DefaultOf(const FieldInfo& f) { return f.number ? f.number(Defaults()) : 0.0; }

int TFieldControl::Position(double value) const {
    // The value is scaled to whole steps and clamped to ±1e9 before rounding, so the int
    // conversion cannot overflow; a gamma of 2.0 with scale 10 gives 20.
    return int(std::lrint(std::clamp(value * scale, -1e9, 1e9)));
}

TFieldControl ControlOf(const FieldInfo& f) {
    // Fields without a panel control get a default-constructed control.
    if (!f.control) return {};
    // Steps below one divide the unit evenly (the check of the table).
    return {f.min, f.max, f.step, DefaultOf(f), f.caption, f.step < 1 ? std::round(1 / f.step) : 1};
}

const FieldInfo& OperationField() { return kFields[kOperation]; }
const FieldInfo& EnabledField() { return kFields[kEnabled]; }

const FieldInfo* FindField(const std::string& upperName) {
    // Built once from every property entry's name and alias; on a duplicate key emplace keeps the
    // first entry.
    static const std::map<std::string, const FieldInfo*, std::less<>> byName = [] {
        std::map<std::string, const FieldInfo*, std::less<>> m;
        for (const FieldInfo& f : kFields) {
            if (!f.property) continue;
            m.emplace(f.name, &f);
            if (!f.alias.empty()) m.emplace(f.alias, &f);
        }
        return m;
    }();
    // Keys are upper case as written in the table, so callers pass names already upper-cased, as
    // PropertyKey does.
    auto it = byName.find(upperName);
    return it == byName.end() ? nullptr : it->second;
}

const std::vector<const FieldInfo*>& TextFormFields(int kind) {
    // Built once: one list per kind 0..22, each ordered by textPos rather than table order; for
    // kind 18 the channel comes before the curve text although its row follows it.
    static const std::vector<std::vector<const FieldInfo*>> perKind = [] {
        std::vector<std::vector<const FieldInfo*>> k(peOtherEffects + 1);
        for (const FieldInfo& f : kFields)
            if (f.textKind >= 0) {
                auto& list = k[size_t(f.textKind)];
                if (list.size() <= size_t(f.textPos)) list.resize(size_t(f.textPos) + 1);
                list[size_t(f.textPos)] = &f;
            }
        return k;
    }();
    static const std::vector<const FieldInfo*> none;
    // Any kind outside 0..22 gets the empty list, so Description and AsString can pass any stored
    // Operation.
    return kind >= 0 && kind < int(perKind.size()) ? perKind[size_t(kind)] : none;
}

}  // namespace iefields
