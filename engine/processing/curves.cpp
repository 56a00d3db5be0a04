#include "engine/processing/curves.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/base/rounding.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

namespace {

constexpr const char* UnsupportedCurveFormat = "Unsupported curve format";

struct CurveArithmeticError {};

// Stores an intermediate result in single precision, as the curve keeps it. A value
// without a finite result (division by a zero interval) makes the curve unreadable.
float StoreF(double v) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) throw CurveArithmeticError{};
    return f;
}

bool IsTrimmed(unsigned char c) { return c <= ' '; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimmed(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits at CR, LF or CR LF; an empty text gives no lines and a break at the end adds
// no empty line.
std::vector<std::string_view> SplitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = i;
        while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
        lines.push_back(s.substr(start, i - start));
        if (i < s.size() && s[i] == '\r') ++i;
        if (i < s.size() && s[i] == '\n') ++i;
    }
    return lines;
}

// The items of a separated list: the separators become line breaks, the whole text is
// trimmed, then split into lines.
std::vector<std::string_view> SplitItems(std::string_view text, char separator, std::string& buffer) {
    buffer.assign(text);
    std::replace(buffer.begin(), buffer.end(), separator, '\n');
    return SplitLines(Trim(buffer));
}

// A decimal integer in the 32-bit range, else 0.
int32_t ReadInt(std::string_view item) {
    item = Trim(item);
    if (!item.empty() && item.front() == '+') item.remove_prefix(1);
    int32_t v = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    if (ec != std::errc() || end != item.data() + item.size() || item.empty()) return 0;
    return v;
}

int32_t ClampByte(int32_t v) { return std::clamp<int32_t>(v, 0, 255); }

}  // namespace

void TIEColorCurve::ResetCurve(TIECurveChannel channel) {
    Curve& c = fCurves[channel];
    c.n = 2;
    c.p.fill({});
    c.p[0] = {0, 0};
    c.p[1] = {255, 255};
    c.h.fill(0.0f);
    c.P.fill(0.0f);
    c.h[0] = 255.0f;
    for (int i = 0; i < 256; ++i) c.lut[i] = uint8_t(i);
}

void TIEColorCurve::ResetAllCurves() {
    for (int k = 0; k < CurveCount; ++k) ResetCurve(TIECurveChannel(k));
}

void TIEColorCurve::Rebuild(Curve& c) {
    const int n = c.n;
    const auto& p = c.p;
    auto& h = c.h;
    auto& P = c.P;
    std::array<float, MaxPoints> diag{}, r{};

    // Natural cubic spline: the tridiagonal system for the second derivatives, every
    // intermediate stored in single precision.
    for (int i = 0; i <= n - 2; ++i) {
        h[i] = StoreF(double(p[i + 1].x) - p[i].x);
        if (i >= 1) {
            diag[i] = StoreF(2.0 * (double(p[i + 1].x) - p[i - 1].x));
            r[i] = StoreF(6.0 * ((double(p[i + 1].y) - p[i].y) / double(h[i]) -
                                 (double(p[i].y) - p[i - 1].y) / double(h[i - 1])));
        }
    }
    for (int i = 2; i <= n - 2; ++i) {
        r[i] = StoreF(double(r[i]) - double(r[i - 1]) * double(h[i - 1]) / double(diag[i - 1]));
        diag[i] = StoreF(double(diag[i]) - double(h[i - 1]) * double(h[i - 1]) / double(diag[i - 1]));
    }
    P[0] = 0.0f;
    P[n - 1] = 0.0f;
    for (int i = n - 2; i >= 1; --i) P[i] = StoreF((double(r[i]) - double(h[i]) * double(P[i + 1])) / double(diag[i]));

    // The table: each segment from its left to its right point inclusive, so a shared
    // point takes the later segment's value; segments running backwards are skipped.
    bool written = false;
    uint8_t last = 0;
    for (int i = 1; i <= n - 1; ++i) {
        if (p[i - 1].x > p[i].x) continue;
        const int a = i - 1;
        const double ha = h[a];
        for (int X = p[a].x; X <= p[i].x; ++X) {
            const float t = StoreF((double(X) - p[a].x) / ha);
            const float s = StoreF(1.0 - double(t));
            const double td = t, sd = s;
            const float S = StoreF(td * p[a + 1].y + sd * p[a].y +
                                   ha * ha * ((td * td * td - td) * double(P[a + 1]) + (sd * sd * sd - sd) * double(P[a])) / 6.0);
            last = ie::Clamp255(ie::Trunc(S));
            c.lut[X] = last;
            written = true;
        }
    }
    // When every segment runs backwards nothing was written; the last point's y
    // stands in for the value at the last point.
    if (!written) last = uint8_t(ClampByte(p[n - 1].y));
    for (int X = 0; X < p[0].x; ++X) c.lut[X] = uint8_t(ClampByte(p[0].y));
    for (int X = p[n - 1].x + 1; X <= 255; ++X) c.lut[X] = last;
}

void TIEColorCurve::ReadCurveFromStr(const std::string& text) {
    for (Curve& c : fCurves) {
        c.h.fill(0.0f);
        c.P.fill(0.0f);
    }
    std::string linesBuffer, itemsBuffer;
    const std::vector<std::string_view> lines = SplitItems(text, '|', linesBuffer);
    // Lines beyond the fourth have no curve to describe and are ignored.
    const size_t count = std::min<size_t>(lines.size(), CurveCount);
    for (size_t k = 0; k < count; ++k) {
        const std::vector<std::string_view> items = SplitItems(lines[k], ',', itemsBuffer);
        // Points beyond the array size are ignored; an odd last item is ignored too.
        const int n = int(std::min<size_t>(items.size() / 2, MaxPoints));
        if (n < 2) {
            // A curve needs two points; an empty or single-point line reads as the
            // straight line.
            ResetCurve(TIECurveChannel(k));
            continue;
        }
        Curve c = fCurves[k];
        c.n = n;
        for (int j = 0; j < n; ++j)
            // x indexes the table and is kept within it; y may lie outside 0..255, the
            // table clamps what the spline gives.
            c.p[j] = {ClampByte(ReadInt(items[2 * j])), ReadInt(items[2 * j + 1])};
        Commit(k, c);
    }
}

std::string TIEColorCurve::WriteCurveToStr() const {
    std::string out;
    for (int k = 0; k < CurveCount; ++k) {
        if (k > 0) out += '|';
        const Curve& c = fCurves[k];
        for (int j = 0; j < c.n; ++j) {
            if (j > 0) out += ',';
            out += std::to_string(c.p[j].x);
            out += ',';
            out += std::to_string(c.p[j].y);
        }
    }
    return out;
}

std::array<std::array<uint8_t, 256>, 3> TIEColorCurve::CombinedTables() const {
    std::array<std::array<uint8_t, 256>, 3> t{};
    const auto& master = fCurves[ieccRGB].lut;
    for (int v = 0; v < 256; ++v) {
        t[0][v] = master[fCurves[ieccRed].lut[v]];
        t[1][v] = master[fCurves[ieccGreen].lut[v]];
        t[2][v] = master[fCurves[ieccBlue].lut[v]];
    }
    return t;
}

void TIEColorCurve::ApplyCurve(TIEBitmap& bitmap, const TIEProgressEvent& progress) const {
    if (bitmap.IsEmpty()) return;
    IEEnsureFormat(bitmap, PFSet(ie24RGB));
    const auto tables = CombinedTables();
    const auto& tr = tables[0];
    const auto& tg = tables[1];
    const auto& tb = tables[2];
    const int w = bitmap.Width(), hgt = bitmap.Height();
    TIERowProgress rowProgress(progress, hgt);
    IEParallelRows(
        hgt,
        [&](int y) {
            TRGB* row = bitmap.Row24(y);
            for (int x = 0; x < w; ++x) {
                row[x].r = tr[row[x].r];
                row[x].g = tg[row[x].g];
                row[x].b = tb[row[x].b];
            }
        },
        rowProgress.Active() ? std::function<void(int)>([&](int done) { rowProgress.Row(done); })
                             : std::function<void(int)>());
}

// Builds the curve's table and puts it in place of the channel's curve; a curve with
// no finite table is refused and the channel keeps its old curve.
void TIEColorCurve::Commit(int channel, Curve c) {
    try {
        Rebuild(c);
    } catch (const CurveArithmeticError&) {
        throw EIEException(UnsupportedCurveFormat);
    }
    fCurves[channel] = c;
}

int TIEColorCurve::AddPoint(TIECurveChannel channel, int x, int y) {
    x = ClampByte(x);
    y = ClampByte(y);
    Curve c = fCurves[channel];
    int index = 0;
    while (index < c.n && c.p[index].x < x) ++index;
    if (index < c.n && c.p[index].x == x) {
        c.p[index].y = y;
    } else {
        if (c.n >= MaxPoints) return -1;
        for (int j = c.n; j > index; --j) c.p[j] = c.p[j - 1];
        c.p[index] = {x, y};
        ++c.n;
    }
    Commit(channel, c);
    return index;
}

bool TIEColorCurve::MovePoint(TIECurveChannel channel, int index, int x, int y) {
    Curve c = fCurves[channel];
    if (index < 0 || index >= c.n) return false;
    int lo = 0, hi = 255;
    if (index > 0) lo = c.p[index - 1].x + 1;
    if (index < c.n - 1) hi = c.p[index + 1].x - 1;
    if (lo <= hi) c.p[index].x = std::clamp(x, lo, hi);
    c.p[index].y = ClampByte(y);
    Commit(channel, c);
    return true;
}

bool TIEColorCurve::RemovePoint(TIECurveChannel channel, int index) {
    Curve c = fCurves[channel];
    if (index <= 0 || index >= c.n - 1) return false;
    for (int j = index; j < c.n - 1; ++j) c.p[j] = c.p[j + 1];
    --c.n;
    c.p[c.n] = {};
    Commit(channel, c);
    return true;
}
