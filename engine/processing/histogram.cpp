#include "engine/processing/histogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/rounding.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

namespace {

// The three weighted terms of the grey conversion, per channel value. Each product is
// the same double the conversion computes, and the sum is taken in the same order, so
// the table gives the conversion's result bit for bit.
struct TGrayTerms {
    std::array<double, 256> r, g, b;
    TGrayTerms() {
        for (int v = 0; v < 256; ++v) {
            const double v16 = double(v * 257);
            r[v] = 0.299 * v16;
            g[v] = 0.587 * v16;
            b[v] = 0.114 * v16;
        }
    }
};

const TGrayTerms& GrayTerms() {
    static const TGrayTerms terms;
    return terms;
}

uint8_t GrayOf(const TGrayTerms& t, const TRGB& px) {
    return uint8_t(ie::Clamp65535(ie::Round(t.r[px.r] + t.g[px.g] + t.b[px.b])) >> 8);
}

void CountRow(const TRGB* row, int width, TIEHistogramChannels channels, const TGrayTerms& terms, TIEHistogram& h) {
    for (int x = 0; x < width; ++x) {
        const TRGB px = row[x];
        if (channels & hcRed) ++h.Red[px.r];
        if (channels & hcGreen) ++h.Green[px.g];
        if (channels & hcBlue) ++h.Blue[px.b];
        if (channels & hcGray) ++h.Gray[GrayOf(terms, px)];
        if (channels & hcHue) {
            const int bin = IEHueBin(px);
            if (bin >= 0) ++h.Hue[bin];
        }
    }
}

// Red, green and blue only (the live histogram counts these with every picture): two
// sets of 32-bit counters, for even and odd pixels, so that neighbours of the same
// colour, most of a photo, do not wait on each other's increments.
void CountRowsRGB(const TIEBitmap& img, int first, int last, TIEHistogramChannels channels, TIEHistogram& h) {
    std::array<std::array<uint32_t, 256>, 6> c{};
    const int width = img.Width();
    for (int y = first; y < last; ++y) {
        const TRGB* row = img.Row24(y);
        int x = 0;
        for (; x + 1 < width; x += 2) {
            const TRGB a = row[x], b = row[x + 1];
            ++c[0][a.r];
            ++c[1][a.g];
            ++c[2][a.b];
            ++c[3][b.r];
            ++c[4][b.g];
            ++c[5][b.b];
        }
        if (x < width) {
            ++c[0][row[x].r];
            ++c[1][row[x].g];
            ++c[2][row[x].b];
        }
    }
    for (int v = 0; v < 256; ++v) {
        if (channels & hcRed) h.Red[size_t(v)] += uint64_t(c[0][size_t(v)]) + c[3][size_t(v)];
        if (channels & hcGreen) h.Green[size_t(v)] += uint64_t(c[1][size_t(v)]) + c[4][size_t(v)];
        if (channels & hcBlue) h.Blue[size_t(v)] += uint64_t(c[2][size_t(v)]) + c[5][size_t(v)];
    }
}

void Add(TIEHistogramCounts& to, const TIEHistogramCounts& from) {
    for (int i = 0; i < 256; ++i) to[i] += from[i];
}

}  // namespace

const TIEHistogramCounts& TIEHistogram::Counts(TIEHistogramChannel channel) const {
    switch (channel) {
        case hcRed: return Red;
        case hcGreen: return Green;
        case hcBlue: return Blue;
        case hcHue: return Hue;
        case hcGray: break;
    }
    return Gray;
}

uint8_t IEGrayLevel(const TRGB& px) { return GrayOf(GrayTerms(), px); }

int IEHueBin(const TRGB& px) {
    const int r = px.r, g = px.g, b = px.b;
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int d = mx - mn;
    if (d == 0) return -1;
    // The hue in sixths of the circle is sector + num / d, with the same choice of
    // sector as RGBToHSL (red first, then green); t = (sector + num / d) * d lies in
    // [0, 6d), so the bin is an exact integer division, with no rounding at bin edges.
    int t;
    if (r == mx)
        t = g - b < 0 ? 6 * d + (g - b) : g - b;
    else if (g == mx)
        t = 2 * d + (b - r);
    else
        t = 4 * d + (r - g);
    return (256 * t) / (6 * d);
}

TIEHistogram IEHistogram(const TIEBitmap& bitmap, TIEHistogramChannels channels) {
    TIEHistogram total;
    if (bitmap.IsEmpty() || channels == 0) return total;
    TIEBitmap scratch;
    const TIEBitmap& img = IEAs24RGB(bitmap, scratch);
    const TGrayTerms& terms = GrayTerms();
    // Each band of rows counts into its own histogram; the bands are added afterwards.
    const int rows = img.Height();
    const int bands = std::min(rows, 64);
    std::vector<TIEHistogram> parts(static_cast<size_t>(bands));
    IERunRowBands(0, bands, std::max(1, std::min(IEThreadCount(), bands)), [&](int band) {
        const int first = int(int64_t(rows) * band / bands), last = int(int64_t(rows) * (band + 1) / bands);
        if ((channels & ~hcRGB) == 0)
            CountRowsRGB(img, first, last, channels, parts[size_t(band)]);
        else
            for (int y = first; y < last; ++y) CountRow(img.Row24(y), img.Width(), channels, terms, parts[size_t(band)]);
    });
    for (const TIEHistogram& p : parts) {
        Add(total.Gray, p.Gray);
        Add(total.Red, p.Red);
        Add(total.Green, p.Green);
        Add(total.Blue, p.Blue);
        Add(total.Hue, p.Hue);
    }
    return total;
}

int64_t IEUniqueColors(const TIEBitmap& bitmap) {
    if (bitmap.IsEmpty()) return 0;
    TIEBitmap scratch;
    const TIEBitmap& img = IEAs24RGB(bitmap, scratch);
    std::vector<uint64_t> seen((size_t(1) << 24) / 64, 0);
    int64_t count = 0;
    for (int y = 0; y < img.Height(); ++y) {
        const uint8_t* p = img.Scanline(y);
        for (int x = 0; x < img.Width(); ++x, p += 3) {
            const uint32_t c = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            uint64_t& word = seen[c >> 6];
            const uint64_t bit = uint64_t(1) << (c & 63);
            count += (word & bit) == 0;
            word |= bit;
        }
    }
    return count;
}
