#pragma once
// The field table of the effect record: every named field once, with its property
// names, its AssignEx group and how it reads and writes as text. Defaults live in
// TIEImageEffectParams; the stream layout is in effect_stream.cpp.
#include <functional>
#include <string>
#include <vector>

#include "engine/effects/effect.h"

namespace iefields {

struct FieldInfo {
    std::vector<std::string> names;  // upper-case property names, the first is canonical
    // The AssignEx group: the kind whose presence in the set copies the field; peAll for
    // the fields copied only when peAll is in the set.
    TPreviewEffect group;
    std::function<std::string(const TIEImageEffectParams&)> get;
    // Parses a value; an unreadable number sets the field's default.
    std::function<void(TIEImageEffectParams&, const std::string&)> set;
    std::function<void(TIEImageEffectParams&, const TIEImageEffectParams&)> copy;
};

const std::vector<FieldInfo>& Fields();
// The field with this property name (already upper-case, prefix removed), or nullptr.
const FieldInfo* FindField(const std::string& upperName);
// The fields of a kind's text form, in order (empty for kind 0 and unknown kinds).
const std::vector<const FieldInfo*>& TextFormFields(int kind);

}  // namespace iefields
