/*
 * Turns an export plan into tab-separated text and back, and saves and loads it as a file.
 * FormatExportPlan writes the header records in a fixed order, then one line per photo, then
 * "end". ParseExportPlan reads them back in that same order through TPlanReader, which throws with
 * the line number on any deviation. Escape and TPlanReader::Next are inverses: because an escaped
 * field never holds a raw tab or line break, splitting on those bytes is unambiguous. The format
 * parameters travel as hex and are decoded into outputParams on reading.
 */
#include "engine/export/exportplanfile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/base/atomicfile.h"
#include "engine/base/ieexception.h"
#include "engine/base/stream.h"

namespace {

// Must be the first field of the first line, compared byte for byte.
constexpr const char* kMagic = "brisca export plan";

// The backslash is doubled so that every backslash in the output starts an escape. Tab, line feed
// and carriage return become letter escapes, and the other bytes below 0x20 plus 0x7F become
// upper-case \xHH. Bytes 0x80 and up pass through unchanged. For example, byte 0x1B becomes the
// four characters \x1B.
std::string Escape(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

// Accepts both letter cases, although Escape and Hex only ever write upper case. Returns -1 for
// any other character, which callers treat as a damaged plan.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Each byte becomes two upper-case digits, high nibble first; the bytes 0x01 0xAB give "01AB".
// Empty input gives "".
std::string Hex(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Reads the plan line by line; every complaint names the line.
class TPlanReader {
public:
    // Holds only a reference, so the text must outlive the reader. fLine counts the lines read so
    // far.
    explicit TPlanReader(const std::string& text) : fText(text) {}

    // The next line's fields, unescaped; false at the end of the text.
    bool Next(std::vector<std::string>& fields) {
        // Every line, the last one included, must end with a line feed. Reaching the end is only
        // reported between lines, and an empty text gives false at once.
        if (fPos >= fText.size()) return false;
        ++fLine;
        const size_t end = fText.find('\n', fPos);
        if (end == std::string::npos) Fail("the line has no line break (the plan is cut short)");
        const std::string_view line(fText.data() + fPos, end - fPos);
        fPos = end + 1;
        // Starts with one empty field, so fields[0] always exists for callers. An empty line gives
        // one empty field, and "a" followed by a raw tab gives "a" and "".
        fields.assign(1, "");
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\t') {
                fields.emplace_back();
            } else if (c != '\\') {
                fields.back() += c;
            } else if (++i >= line.size()) {
                Fail("a backslash ends the line");
            } else {
                switch (line[i]) {
                    case '\\': fields.back() += '\\'; break;
                    case 't': fields.back() += '\t'; break;
                    case 'n': fields.back() += '\n'; break;
                    case 'r': fields.back() += '\r'; break;
                    case 'x': {
                        // Checks that two characters follow before reading them, and reads the low
                        // digit only when the high one is valid. So lo < 0 covers both a short
                        // line and a non-hex digit. For example, \x1B gives 1*16+11 = 27.
                        const int hi = i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
                        const int lo = hi >= 0 ? HexDigit(line[i + 2]) : -1;
                        if (lo < 0) Fail("\\x is not followed by two hexadecimal digits");
                        fields.back() += char(hi * 16 + lo);
                        // Skips the two digits; the loop's own ++i then moves past the second one.
                        i += 2;
                        break;
                    }
                    default: Fail(std::string("unknown escape \\") + line[i]);
                }
            }
        }
        return true;
    }

    // The next line, which must be the record `name` with `count` values.
    std::vector<std::string> Expect(const char* name, size_t count) {
        std::vector<std::string> fields;
        if (!Next(fields)) Fail(std::string("the plan ends before its \"") + name + "\" line");
        if (fields[0] != name) Fail(std::string("expected \"") + name + "\", found \"" + fields[0] + "\"");
        if (fields.size() != count + 1) Fail(std::string("\"") + name + "\" takes " + std::to_string(count) + " values");
        return fields;
    }

    // from_chars takes no sign or spaces and must consume the whole text. So "12x" stops at the x
    // and fails, and a value too large for size_t fails as out of range.
    size_t Number(const std::string& text, const char* what) {
        size_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            Fail(std::string(what) + " \"" + text + "\" is not a number");
        return value;
    }

    // Only the exact, case-sensitive words are accepted; anything else fails.
    bool Choice(const std::string& text, const char* yes, const char* no) {
        if (text == yes) return true;
        if (text != no) Fail("\"" + text + "\" is neither \"" + yes + "\" nor \"" + no + "\"");
        return false;
    }

    // Names the line last read by Next. When the text has ended, that is the last line present.
    [[noreturn]] void Fail(const std::string& problem) const {
        throw EIEException("line " + std::to_string(fLine) + ": " + problem);
    }

private:
    const std::string& fText;
    size_t fPos = 0;
    size_t fLine = 0;
};

// Fields 1 and 2 (group and source) are common to all three kinds. need() checks the field count
// before any kind-specific index is read, and an unknown kind fails before f[1] is touched.
void ReadPhoto(TPlanReader& reader, const std::vector<std::string>& f, size_t index, size_t count, TPlannedPhoto& p) {
    auto need = [&](size_t values) {
        if (f.size() != values + 1) reader.Fail("\"" + f[0] + "\" takes " + std::to_string(values) + " values");
    };
    if (f[0] == "write") {
        need(5);
        p.action = TPlannedAction::Write;
        p.output = f[3];
        p.replaces = reader.Choice(f[4], "replace", "new");
        // "-" stands for no key, mirroring how FormatExportPlan writes an empty key.
        p.key = f[5] == "-" ? "" : f[5];
        // Only a write must have an output name; a skip line may carry an empty one.
        if (p.output.empty()) reader.Fail("a photo to write has no output name");
    } else if (f[0] == "skip") {
        need(3);
        p.action = TPlannedAction::Skip;
        p.output = f[3];
    } else if (f[0] == "fail") {
        need(3);
        p.action = TPlannedAction::Fail;
        p.reason = f[3];
    } else {
        reader.Fail("expected a photo (\"write\", \"skip\" or \"fail\"), found \"" + f[0] + "\"");
    }
    p.group = reader.Number(f[1], "the group");
    p.source = f[2];
    // Groups name an earlier line (or the line itself), so every part rule is stable.
    if (p.group > index || p.group >= count) reader.Fail("the group " + f[1] + " is not an earlier line");
}

}  // namespace

// The records come in the order ParseExportPlan expects them. convertToSRGB has no record of its
// own; outputParams reaches the file only through formatParams.
std::string FormatExportPlan(const TExportPlanFile& plan) {
    const TExportOptions& o = plan.options;
    std::ostringstream out;
    out << kMagic << '\t' << kExportPlanVersion << '\n';
    out << "out\t" << Escape(o.outputFolder) << '\n';
    out << "format\t" << Escape(o.outputExtension) << '\n';
    switch (o.sizeMode) {
        case TExportSizeMode::Pixels: out << "size\tpixels\t" << o.sizeWidth << '\t' << o.sizeHeight << '\n'; break;
        case TExportSizeMode::Percent: out << "size\tpercent\t" << o.sizeWidth << '\t' << o.sizeHeight << '\n'; break;
        case TExportSizeMode::Fit: out << "size\tfit\t" << o.sizeWidth << '\t' << o.sizeHeight << '\n'; break;
        // No-change and any other mode are written with zero sizes. The parser ignores the sizes
        // for no-change.
        default: out << "size\tno-change\t0\t0\n"; break;
    }
    out << "keep-both\t" << (o.keepBoth ? "yes" : "no") << '\n';
    out << "sidecars\t" << Escape(o.sidecarFolder) << '\n';
    out << "appeared\t" << (plan.overwriteAppeared ? "overwrite" : "skip") << '\n';
    out << "format-params\t" << (plan.formatParams.empty() ? "-" : Hex(plan.formatParams)) << '\n';
    // The count comes before the photo lines so that the parser knows how many photo lines to read
    // before "end".
    out << "photos\t" << plan.photos.size() << '\n';
    for (const TPlannedPhoto& p : plan.photos) {
        switch (p.action) {
            case TPlannedAction::Write:
                out << "write\t" << p.group << '\t' << Escape(p.source) << '\t' << Escape(p.output) << '\t'
                    << (p.replaces ? "replace" : "new") << '\t' << (p.key.empty() ? "-" : Escape(p.key)) << '\n';
                break;
            case TPlannedAction::Skip:
                out << "skip\t" << p.group << '\t' << Escape(p.source) << '\t' << Escape(p.output) << '\n';
                break;
            case TPlannedAction::Fail:
                out << "fail\t" << p.group << '\t' << Escape(p.source) << '\t' << Escape(p.reason) << '\n';
                break;
        }
    }
    out << "end\n";
    return out.str();
}

TExportPlanFile ParseExportPlan(const std::string& text) {
    TPlanReader reader(text);
    TExportPlanFile plan;
    TExportOptions& o = plan.options;

    std::vector<std::string> f;
    // The header must have exactly two fields. The version is compared as text against the decimal
    // form of kExportPlanVersion, so "01" is rejected.
    if (!reader.Next(f) || f[0] != kMagic || f.size() != 2) reader.Fail("this is not a Brisca export plan");
    if (f[1] != std::to_string(kExportPlanVersion))
        reader.Fail("the plan has version " + f[1] + "; this Brisca reads version " + std::to_string(kExportPlanVersion));
    o.outputFolder = reader.Expect("out", 1)[1];
    // An empty output folder is rejected, while an empty sidecar folder is accepted.
    if (o.outputFolder.empty()) reader.Fail("the output folder is empty");
    o.outputExtension = reader.Expect("format", 1)[1];
    f = reader.Expect("size", 3);
    if (f[1] == "pixels")
        o.sizeMode = TExportSizeMode::Pixels;
    else if (f[1] == "percent")
        o.sizeMode = TExportSizeMode::Percent;
    else if (f[1] == "fit")
        o.sizeMode = TExportSizeMode::Fit;
    else if (f[1] != "no-change")
        reader.Fail("unknown size mode \"" + f[1] + "\"");
    // Width and height are parsed only for the sizing modes, so for no-change fields 2 and 3 may
    // hold any text.
    if (o.sizeMode != TExportSizeMode::NoChange) {
        o.sizeWidth = int(reader.Number(f[2], "the width"));
        o.sizeHeight = int(reader.Number(f[3], "the height"));
    }
    o.keepBoth = reader.Choice(reader.Expect("keep-both", 1)[1], "yes", "no");
    o.sidecarFolder = reader.Expect("sidecars", 1)[1];
    plan.overwriteAppeared = reader.Choice(reader.Expect("appeared", 1)[1], "overwrite", "skip");
    f = reader.Expect("format-params", 1);
    // "-" means no parameters; formatParams stays "" and outputParams keeps its default.
    if (f[1] != "-") {
        // An odd length is rejected before the digits are paired, so f[1][i + 1] stays in range.
        if (f[1].size() % 2 != 0) reader.Fail("the format parameters are not whole bytes");
        for (size_t i = 0; i < f[1].size(); i += 2) {
            const int hi = HexDigit(f[1][i]), lo = HexDigit(f[1][i + 1]);
            if (hi < 0 || lo < 0) reader.Fail("the format parameters are not hexadecimal");
            plan.formatParams += char(hi * 16 + lo);
        }
        // Any std::exception from LoadFromStream becomes a plan error that names this line.
        try {
            TIEMemoryStream stream(plan.formatParams.data(), plan.formatParams.size());
            o.outputParams.LoadFromStream(stream);
        } catch (const std::exception& e) {
            reader.Fail(std::string("the format parameters cannot be read: ") + e.what());
        }
    }
    const size_t count = reader.Number(reader.Expect("photos", 1)[1], "the number of photos");
    // Grows with the lines found, not with the count claimed.
    for (size_t k = 0; k < count; ++k) {
        if (!reader.Next(f)) reader.Fail("the plan ends after " + std::to_string(k) + " of " + std::to_string(count) + " photos");
        // emplace_back supplies a default-constructed photo, which ReadPhoto fills in; k is its
        // line index for the group check.
        ReadPhoto(reader, f, k, count, plan.photos.emplace_back());
    }
    // Exactly count photo lines must come before "end". A surplus photo line fails as "expected
    // \"end\", found \"write\"".
    reader.Expect("end", 0);
    // Anything after "end", even a single empty line, fails the plan.
    if (reader.Next(f)) reader.Fail("there is more after \"end\"");
    return plan;
}

void SaveExportPlan(const std::string& path, const TExportPlanFile& plan) {
    const std::string text = FormatExportPlan(plan);
    // The whole text is built before the atomic write begins and is written in one call.
    IEWriteFileAtomically(path, [&](TIEStream& s) { s.Write(text.data(), text.size()); });
}

// Open, read and parse errors all share one prefix naming the path. Binary mode hands the bytes to
// the parser as they are on disk.
TExportPlanFile LoadExportPlan(const std::string& path) {
    const std::string prefix = "The export plan \"" + path + "\" cannot be read: ";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EIEException(prefix + std::strerror(errno) + ".");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EIEException(prefix + "read error.");
    try {
        return ParseExportPlan(text);
    } catch (const std::exception& e) {
        throw EIEException(prefix + e.what() + ".");
    }
}

// write is true only for a Write line, so Skip and Fail give false. An empty key passes through as
// no planned key.
TExportPlan ExportPlanOf(const TExportPlanFile& plan, const TPlannedPhoto& photo) {
    TExportPlan p;
    p.sourcePath = photo.source;
    p.outputPath = photo.output;
    p.write = photo.action == TPlannedAction::Write;
    p.plannedKey = photo.key;
    // Example: replaces=false with overwriteAppeared=false gives mayReplace false, so a file found
    // at the output is not written over.
    p.mayReplace = photo.replaces || plan.overwriteAppeared;
    return p;
}
