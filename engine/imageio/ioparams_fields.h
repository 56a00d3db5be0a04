#pragma once
// The field table of the parameter record stream: every field of TIOParams once (but
// DamageReason, ICC_Profile and ICC_Ignored, which only a load sets and no stream
// holds, and the options of the rows in the last group, see ioparams_stream.cpp), in
// stream order, with its member and how the stream holds it. The writer and the
// reader (ioparams_stream.cpp) are loops over it; CheckIOParamsFields rejects a wrong
// entry when the table compiles.
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/base/fieldtable.h"
#include "engine/imageio/ioparams.h"

namespace ioparamsfields {

// How the parameter record stream holds a field.
enum class TParamStream : uint8_t {
    Int32,
    Byte,     // Booleans (0 or 1; any other byte reads as true) and enumerations
    Double,   // eight bytes
    Text,     // Int32 length, then 8-bit characters
    Doubles,  // a fixed array of Double
    Block,    // Int32 length, then the bytes
    EXIF,     // HasEXIFData, then the values of the EXIF rows in their order
    IPTC,     // Int32 count, then per item Int32 record, Int32 dataset and the data as Text
};

struct ParamField {
    const char* name = "";         // the member's name, for messages
    std::string_view member;  // identifies the bound member (MemberId)
    TParamStream stream = TParamStream::Int32;
    // Written, but a read skips it and keeps the record's own value.
    bool keptOnRead = false;
    bool (*suits)(TParamStream) = nullptr;  // the member's type is held this way
    void (*write)(TIEStream&, const TIOParams&) = nullptr;
    void (*read)(TIEStream&, TIOParams&, bool keep) = nullptr;
};

// The table, in stream order (after the magic, the version and the metadata
// dictionary; before the empty group of other sources).
std::span<const ParamField> Fields();

using iefieldtable::FieldProblem;

// The first thing wrong with a table, or ok().
constexpr FieldProblem CheckIOParamsFields(std::span<const ParamField> fields) {
    for (int i = 0; i < int(fields.size()); ++i) {
        const ParamField& f = fields[i];
        if (f.member.empty()) return {i, "field without a member binding"};
        // The functions are checked when the table is checked at run time (by its test):
        // a function's address compared with null is no constant expression in builds
        // with the undefined-behaviour sanitizer.
        if (!std::is_constant_evaluated() && (!f.suits || !f.write || !f.read)) return {i, "field without a member binding"};
        if (!f.suits(f.stream)) return {i, "stream type does not suit the member"};
        for (int j = 0; j < i; ++j)
            if (fields[j].member == f.member) return {i, "two fields bind one member"};
    }
    return {};
}

}  // namespace ioparamsfields
