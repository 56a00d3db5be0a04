#pragma once
// The field table of the effect record: every field of TIEImageEffectParams once, in
// the order of the record stream, with its member, how and from which stream version
// the stream holds it, its property names, its AssignEx group and its place in its
// kind's text form; for the fields a panel control sets, the control's range, step and
// caption key, and whether the field switches its slot on. The stream writer and
// reader (effect_stream.cpp), the text form, the property access and AssignEx
// (effect.cpp), the panel's controls and the slot switch rule (neutraleffect.cpp) all
// walk this one table, so they cannot disagree. CheckEffectFields rejects a wrong
// entry when the table compiles.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/fieldtable.h"
#include "engine/effects/effect.h"

class TIEStream;

namespace iefields {

using Params = TIEImageEffectParams;

// How the record stream holds a field.
enum class TStreamType : uint8_t {
    None,    // not stored
    Int32,   // integers and colours; enumerations too (the reader keeps the low byte)
    Byte,    // IEBool as found, the level bytes; enumerations in some older layouts
    Double,  // eight bytes; some older layouts held the resize sizes as Int32
    RGB,     // three bytes: b, g, r
    Text,    // Int32 length, then 8-bit characters
    Kernel,  // nine Int32 row by row, then the Int32 divisor
    Bytes,   // Int32 length, then the bytes
};

// Present in every layout, also in the oldest records that have no version word.
inline constexpr int32_t kAlways = std::numeric_limits<int32_t>::min();
// The oldest record version with a version word.
inline constexpr int32_t kFirstStreamVersion = 10000;

struct FieldInfo {
    // ---- the member, and what can be done with it (the table fills these from the
    // member pointer; a hand-made entry could leave them empty)
    std::string_view member;  // identifies the bound member (MemberId)
    // A second way to reach part of a member that another entry owns (the kernel's
    // values and divisor as properties of their own): never stored, copied or shown.
    bool view = false;
    // As text (null for the fields no name or text form reaches).
    std::string (*get)(const Params&) = nullptr;
    // Parses text; text that does not parse sets the field's default (the kernel of
    // the text form raises instead).
    void (*set)(Params&, const std::string&) = nullptr;
    void (*copy)(Params&, const Params&) = nullptr;  // null: AssignEx never copies it
    bool (*canWrite)(TStreamType) = nullptr;         // the member's type suits this layout
    bool (*canRead)(TStreamType) = nullptr;          // ... or was stored so by older layouts
    void (*write)(TIEStream&, const Params&) = nullptr;  // as `stream`
    void (*read)(TIEStream&, Params&, TStreamType as) = nullptr;

    // ---- names: upper case. A property is reachable by name and alias; a field that
    // is no property may still carry a name for Description.
    std::string_view name;
    std::string_view alias;
    bool property = true;

    // ---- AssignEx: the kind whose presence in the set copies the field; peAll for the
    // fields copied only when peAll is in the set.
    TPreviewEffect group = peAll;

    // ---- record stream: written as `stream`; read so from version `since`, or as
    // `older` from version `olderSince`; below that the field is absent and keeps its
    // value, or takes what `whenAbsent` gives it.
    TStreamType stream = TStreamType::None;
    int32_t since = kAlways;
    TStreamType older = TStreamType::None;
    int32_t olderSince = 0;
    void (*whenAbsent)(Params&) = nullptr;

    // ---- text form: the kind whose text form holds the field, and its place there.
    int textKind = -1;
    int textPos = -1;

    // ---- the value as a number, for the members that are one (integers, bytes,
    // Booleans, enumerations, doubles); null for the others.
    double (*number)(const Params&) = nullptr;
    bool whole = false;           // the number is whole (all but the doubles)
    double least = 0, most = 0;   // the smallest and largest value the member holds

    // ---- the panel control that sets the field: its range and step in the field's
    // own unit, and the translation key of its caption. Its default is the record's
    // default (the member's initializer in TIEImageEffectParams), read through
    // `number`, so that it is declared in one place only.
    bool control = false;
    double min = 0, max = 0, step = 0;
    std::string_view caption;

    // ---- the field switches its slot on when it leaves its neutral value, its
    // default (IsNeutralEffect); `neutral`, when set, judges that instead.
    bool switches = false;
    bool (*neutral)(const Params&) = nullptr;
};

// The table, in stream order.
std::span<const FieldInfo> Fields();
// The property with this name (already upper case, prefix removed), or nullptr.
const FieldInfo* FindField(const std::string& upperName);
// The fields of a kind's text form, in order (empty for kind 0 and unknown kinds).
const std::vector<const FieldInfo*>& TextFormFields(int kind);
// The fields the text form leads with, whatever the kind.
const FieldInfo& OperationField();
const FieldInfo& EnabledField();
// The field that owns the member with this identity (MemberId), or nullptr.
const FieldInfo* FindMember(std::string_view memberId);
// The field of member M: FieldOf<&Params::HSL_HCol>().
template <auto M>
const FieldInfo& FieldOf() {
    static const FieldInfo& f = *FindMember(iefieldtable::MemberId<M>());
    return f;
}
// The field's value in a record built with its defaults (0 for a member that is no
// number).
double DefaultOf(const FieldInfo& f);

// The range, step, default and caption of the control that sets a field, in the
// field's own unit. A track bar counts in steps, Position(min) .. Position(max): a
// step of 0.1 gives ten positions per unit (`scale`), and position 15 is 15 / 10.
struct TFieldControl {
    double min = 0, max = 0, step = 1, def = 0;
    std::string_view caption;
    double scale = 1;  // positions per unit: 1 / step, a whole number
    int Position(double value) const;  // value × scale, rounded to the nearest
    double Value(int position) const { return position / scale; }
};
// The control of a field the table declares one for (an empty one otherwise).
TFieldControl ControlOf(const FieldInfo& f);
template <auto M>
TFieldControl ControlOf() {
    return ControlOf(FieldOf<M>());
}

namespace detail {
constexpr bool ValidName(std::string_view n) {
    if (n.empty()) return false;
    for (char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}
constexpr bool ValidVersion(int32_t v) { return v >= kFirstStreamVersion && v <= kEffectStreamVersion; }
}  // namespace detail

// How many members TIEImageEffectParams has: the table must own every one of them.
inline constexpr size_t kParamsMemberCount = iefieldtable::MemberCount<Params>();

using iefieldtable::FieldProblem;

// The first thing wrong with a field table, or ok().
constexpr FieldProblem CheckEffectFields(std::span<const FieldInfo> fields) {
    using enum TStreamType;
    const int n = int(fields.size());
    size_t owned = 0;
    for (int i = 0; i < n; ++i) {
        const FieldInfo& f = fields[i];
        auto bad = [i](const char* what) { return FieldProblem{i, what}; };
        if (f.member.empty()) return bad("field without a member binding");
        // The functions (and whenAbsent below) are checked when the table is checked at
        // run time (by its test): a function's address compared with null is no constant
        // expression in builds with the undefined-behaviour sanitizer.
        if (!std::is_constant_evaluated()) {
            if (!f.canWrite || !f.canRead || !f.write || !f.read) return bad("field without a member binding");
            if ((f.property || f.view || f.textKind >= 0) && (!f.get || !f.set)) return bad("named field without text access");
        }

        // Names.
        if (f.property && !detail::ValidName(f.name)) return bad("property without a valid upper-case name");
        if (!f.alias.empty() && (!f.property || !detail::ValidName(f.alias))) return bad("invalid alias");
        if (f.property)
            for (int j = 0; j < i; ++j) {
                const FieldInfo& g = fields[j];
                if (!g.property) continue;
                for (std::string_view a : {f.name, f.alias})
                    if (!a.empty() && (a == g.name || a == g.alias)) return bad("duplicate property name");
            }

        // Members: each owned by exactly one entry; views reach an owned one.
        if (f.view) {
            bool found = false;
            for (const FieldInfo& g : fields) found = found || (!g.view && g.member == f.member);
            if (!found) return bad("view of a member no field owns");
            if (f.stream != None || f.copy || f.textKind >= 0) return bad("a view is only a property");
        } else {
            ++owned;
            for (int j = 0; j < i; ++j)
                if (!fields[j].view && fields[j].member == f.member) return bad("two fields own one member");
        }

        // Stream layout and versions.
        if (f.stream == None) {
            if (f.since != kAlways || f.older != None || (!std::is_constant_evaluated() && f.whenAbsent))
                return bad("versions on a field not stored");
        } else {
            if (!f.canWrite(f.stream)) return bad("stream type does not suit the member");
            if (f.since != kAlways && !detail::ValidVersion(f.since)) return bad("stream version out of range");
            if (!std::is_constant_evaluated() && f.whenAbsent && f.since == kAlways)
                return bad("absent default on a field every layout holds");
        }
        if (f.older != None) {
            if (f.stream == None || !f.canRead(f.older)) return bad("older stream type does not suit the member");
            if (!detail::ValidVersion(f.olderSince) || f.since == kAlways || f.olderSince >= f.since)
                return bad("older layout version out of order");
        } else if (f.olderSince != 0) {
            return bad("older layout version without an older type");
        }

        // Text form: places 0..count-1 of the kind, each once.
        if (f.textKind >= 0) {
            if (f.textKind == peAll || f.textKind > peOtherEffects) return bad("text form of no kind");
            int count = 0, same = 0;
            for (const FieldInfo& g : fields) {
                count += g.textKind == f.textKind;
                same += g.textKind == f.textKind && g.textPos == f.textPos;
            }
            if (f.textPos < 0 || f.textPos >= count || same != 1) return bad("text form place out of order");
        } else if (f.textPos >= 0) {
            return bad("text form place without a kind");
        }

        // Controls: a range that holds at least one step, on a member that is a number;
        // a whole-number range and step for the integer members. The default lies in
        // the range (checked at run time: the record's defaults are no constant).
        if (f.control) {
            if (!(f.least < f.most)) return bad("control on a field that is no number");
            if (!(f.step > 0) || !(f.min <= f.max) || f.max - f.min < f.step) return bad("control range without a step");
            if (f.caption.empty()) return bad("control without a caption");
            // A track bar counts whole steps: one per unit, or a whole number per unit.
            const double perUnit = 1 / f.step, whole = double(int64_t(perUnit + 0.5));
            if (f.step > 1 || perUnit - whole > 1e-9 || whole - perUnit > 1e-9) return bad("step that does not divide the unit");
            if (f.min < f.least || f.max > f.most) return bad("control range beyond what the member holds");
            if (f.whole && (f.min != double(int64_t(f.min)) || f.max != double(int64_t(f.max)) ||
                            f.step != double(int64_t(f.step))))
                return bad("fractional range on a whole-number member");
            if (!std::is_constant_evaluated()) {
                const double d = f.number(Params{});
                if (d < f.min || d > f.max) return bad("default outside the control range");
            }
        }
        if (f.switches && !f.control && !std::is_constant_evaluated() && !f.number && !f.neutral)
            return bad("switching field without a neutral value");
    }
    if (owned != kParamsMemberCount) return {-1, "a member of the record has no field"};
    return {};
}

}  // namespace iefields
