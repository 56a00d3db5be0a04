/*
 * Gives the effect record its defaults, copying by kind, slash-separated text form, hash and
 * access by property name, all by walking the iefields table instead of naming members. AssignEx
 * copies each entry whose group is in the requested set. AsString and SetAsString put Operation
 * and Enabled first, then the kind's fields in the order TextFormFields gives. The property calls
 * upper-case the name, drop an "IPP_" prefix and look it up with FindField. SetAsString parses
 * into a copy and writes it back only once every part is accepted, so a thrown text leaves the
 * record unchanged.
 */
#include "engine/effects/effect.h"

#include <algorithm>
#include <cctype>

#include "engine/base/ieexception.h"
#include "engine/effects/effectfields.h"

TIEImageEffect::TIEImageEffect() { SetDefaultParams(); }

TIEImageEffect::TIEImageEffect(TPreviewEffect operation) {
    SetDefaultParams();
    Operation = operation;
}

void TIEImageEffect::SetDefaultParams() {
    // The crop margins and EfColor are saved before the reset and written back after it, so they
    // outlive every call to SetDefaultParams.
    const int32_t l = Crop_Left, t = Crop_Top, r = Crop_Right, b = Crop_Bottom;
    const TColor efColor = EfColor;
    // Only the parameter base is replaced by a value-initialised one, which also empties
    // FFT_Selection and the curve text.
    static_cast<TIEImageEffectParams&>(*this) = TIEImageEffectParams{};
    Crop_Left = l, Crop_Top = t, Crop_Right = r, Crop_Bottom = b;
    EfColor = efColor;
    // These two are set after the reset, because the struct's own initialisers would otherwise win
    // over the global settings.
    Rotate_Antialias = IEGlobalSettings().DefaultRotateAntialias;
    Resize_QualityFilter = IEGlobalSettings().DefaultResampleFilter;
}

void TIEImageEffect::AssignEx(const TIEImageEffect& source, TPreviewEffects effects) {
    // Copying a record onto itself does nothing.
    if (&source == this) return;
    // Bit 0 (peAll) in the set means every entry that has a copy function, including those grouped
    // under peAll: Operation, Enabled, the dialog fields and BumpMap_Auto.
    const bool all = effects & PESet(peAll);
    for (const iefields::FieldInfo& f : iefields::Fields()) {
        // Entries without a copy function, the frequency-domain fields and the kernel views, are
        // always skipped.
        if (!f.copy) continue;
        // Without peAll only the named kinds count; for example PESet(peCrop) copies the four
        // margins, the background colour and the lock ratio, but not Operation.
        if (all || (f.group != peAll && (effects & PESet(f.group)))) f.copy(*this, source);
    }
}

// ---- text form and hash ----

std::string TIEImageEffect::AsString() const {
    // Enabled is written as its raw byte, so a stored 2 appears as "2" rather than "1".
    std::string s = std::to_string(int(Operation)) + "/" + std::to_string(int(Enabled.v));
    // For example kind 18 gives "18/1/<channel>/<curve text>"; a kind with no shown fields gives
    // only "kind/enabled".
    for (const iefields::FieldInfo* f : iefields::TextFormFields(Operation)) s.append("/").append(f->get(*this));
    return s;
}

void TIEImageEffect::SetAsString(const std::string& text) {
    // Every slash splits, and empty parts are kept: "a//b" gives three parts, a text with no slash
    // gives one.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto bad = [] { return EIEException("Invalid effect text"); };
    if (parts.size() < 2) throw bad();
    // Parsing works on a copy; the record itself changes only at the final assignment.
    TIEImageEffect parsed(*this);
    // Unreadable kind or enabled text falls back to the field default instead of throwing.
    iefields::OperationField().set(parsed, parts[0]);
    iefields::EnabledField().set(parsed, parts[1]);
    if (parsed.Operation > peOtherEffects) throw bad();
    const auto& fields = iefields::TextFormFields(parsed.Operation);
    // Missing parts are an error; extra parts are allowed because the last field takes them all.
    if (parts.size() < fields.size() + 2) throw bad();
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string value = parts[i + 2];
        // The curve text is the last element and may itself hold "/".
        if (i + 1 == fields.size())
            for (size_t j = i + 3; j < parts.size(); ++j) value += "/" + parts[j];
        fields[i]->set(parsed, value);
    }
    // A kind without text fields accepts nothing after the enabled flag.
    if (fields.empty() && parts.size() > 2) throw bad();
    static_cast<TIEImageEffectParams&>(*this) = parsed;
}

int32_t IEElfHash(const std::string& text) {
    // PJW/ELF hash: shift left four bits, add the byte, then fold any set top nibble into bits
    // 4..7 and clear it.
    uint32_t h = 0;
    for (unsigned char c : text) {
        h = (h << 4) + c;
        const uint32_t g = h & 0xF0000000u;
        if (g != 0) h = (h ^ (g >> 24)) & ~g;
    }
    // After each byte the top nibble is clear, so h stays below 2^28, the modulo leaves it as it
    // is and the result is never negative; empty text gives 0.
    return int32_t(h % 0x7FFFFFFFu);
}

// Only the kind's text form is hashed, so dialog, frequency-domain and other kinds' fields do not
// change the hash.
int32_t TIEImageEffect::AsHash() const { return IEElfHash(AsString()); }

// ---- property access ----

static std::string PropertyKey(const std::string& prop) {
    std::string up = prop;
    // Upper-cased byte by byte before the prefix test, so "ipp_" is stripped as well.
    for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (up.rfind("IPP_", 0) == 0) up.erase(0, 4);
    return up;
}

static const iefields::FieldInfo& PropertyField(const std::string& prop) {
    const iefields::FieldInfo* f = iefields::FindField(PropertyKey(prop));
    // Only entries flagged as properties are found; for example "USERFILTER" is shown in the text
    // form but throws here.
    if (!f) throw EIEException(ieMsg::InvalidProperty);
    return *f;
}

std::string TIEImageEffect::GetProperty(const std::string& prop) const { return PropertyField(prop).get(*this); }

void TIEImageEffect::SetProperty(const std::string& prop, const std::string& value) {
    PropertyField(prop).set(*this, value);
}

bool TIEImageEffect::MatchesProperty(const std::string& prop, const std::string& value) const {
    std::string actual;
    try {
        actual = GetProperty(prop);
    } catch (const EIEException&) {
        return false;
    }
    // Unknown names give false rather than throwing; the compare ignores case but not format, so
    // "$00ffffff" matches "$00FFFFFF" while "05" does not match "5".
    return actual.size() == value.size() &&
           std::equal(actual.begin(), actual.end(), value.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

std::string TIEImageEffect::Description(bool loggingStr) const {
    // Indexed by kind, 0..22; any other value becomes "Unknown".
    static const char* names[] = {"All",        "Brightness/Contrast/Exposure", "Temperature/Tint/Saturation",
                                  "Hue/Saturation/Lightness", "Color Balance", "User Filter", "Equalize",
                                  "Bump Map",   "Gradient Map", "Morphing", "Rotate", "Gray Scale Balance",
                                  "Colorize",   "Sharpen",      "Resize",   "Soft Shadow", "Auto Enhance", "Crop",
                                  "Color Curve", "Levels",      "Smoothing", "Replace Color", "Other Effects"};
    std::string s = Operation <= peOtherEffects ? names[Operation] : "Unknown";
    if (loggingStr) {
        const auto& fields = iefields::TextFormFields(Operation);
        // With logging, each field of the kind is appended as "NAME value", for example "Crop:
        // CROP_LEFT 10, CROP_TOP 0, …".
        for (size_t i = 0; i < fields.size(); ++i)
            s.append(i == 0 ? ": " : ", ").append(fields[i]->name).append(" ").append(fields[i]->get(*this));
    }
    return s;
}
