#pragma once
// The field table of the effect record: every field of TIEImageEffectParams once, in
// the order of the record stream, with its member, how and from which stream version
// the stream holds it, its property names, its AssignEx group and its place in its
// kind's text form. The stream writer and reader (effect_stream.cpp), the text form,
// the property access and AssignEx (effect.cpp) all walk this one table, so they
// cannot disagree. CheckEffectFields rejects a wrong entry when the table compiles.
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
    }
    if (owned != kParamsMemberCount) return {-1, "a member of the record has no field"};
    return {};
}

}  // namespace iefields
