/*
 * Builds channel views of a bitmap without changing it. IEChannelValue turns one 24-bit pixel into
 * a 0..255 value for the chosen channel. IEChannelImage converts the source to 24-bit RGB, fills
 * an ie8g bitmap row by row in parallel with that value, then copies the source's alpha plane.
 * IERGBChannelsImage hands the one-switch case to IEChannelImage and otherwise works on a copy of
 * the source.
 */
#include "engine/processing/channels.h"

#include <algorithm>

#include "engine/base/rounding.h"
#include "engine/processing/histogram.h"
#include "engine/processing/parallel.h"
#include "engine/processing/pixelconvert.h"

namespace {

// Rounds 255 × part / whole and clamps it to a byte; a zero whole gives 0, which is why a black
// pixel reads 0 for cyan, magenta, yellow and saturation. Example: part 50, whole 200 gives 63.75,
// so 64.
uint8_t Ratio255(int part, int whole) { return whole == 0 ? 0 : ie::Clamp255(ie::Round(255.0 * part / whole)); }

void CopyAlpha(const TIEBitmap& source, TIEBitmap& target) {
    // Nothing is done when the source has no alpha plane, so the target is left as it was.
    if (const TIEBitmap* alpha = source.AlphaChannelIfAny()) target.AlphaChannel().Assign(*alpha);
}

}  // namespace

uint8_t IEChannelValue(const TRGB& px, TIEColorChannel channel) {
    const int mx = std::max({px.r, px.g, px.b}), mn = std::min({px.r, px.g, px.b});
    switch (channel) {
        case iccRed: return px.r;
        case iccGreen: return px.g;
        case iccBlue: return px.b;
        case iccCyan: return Ratio255(mx - px.r, mx);
        case iccMagenta: return Ratio255(mx - px.g, mx);
        case iccYellow: return Ratio255(mx - px.b, mx);
        case iccBlack: return uint8_t(255 - mx);
        // Negative results of IEHueBin are brought to 0 before the cast to a byte.
        case iccHue: return uint8_t(std::max(0, IEHueBin(px)));
        case iccSaturation: return Ratio255(mx - mn, mx);
        case iccValue: return uint8_t(mx);
    }
    // Reached only for a value outside the enum.
    return 0;
}

TIEBitmap IEChannelImage(const TIEBitmap& source, TIEColorChannel channel) {
    TIEBitmap gray;
    if (source.IsEmpty()) return gray;
    TIEBitmap scratch;
    // src may refer to scratch, so scratch has to stay alive for as long as src is read.
    const TIEBitmap& src = IEAs24RGB(source, scratch);
    gray.Allocate(src.Width(), src.Height(), ie8g);
    const int w = src.Width();
    IEParallelRows(src.Height(), [&](int y) {
        const TRGB* in = src.Row24(y);
        uint8_t* out = gray.Scanline(y);
        for (int x = 0; x < w; ++x) out[x] = IEChannelValue(in[x], channel);
    });
    // The alpha plane is taken from the caller's source, not from the converted src.
    CopyAlpha(source, gray);
    return gray;
}

TIEBitmap IERGBChannelsImage(const TIEBitmap& source, bool red, bool green, bool blue) {
    const int on = int(red) + int(green) + int(blue);
    if (on == 1) return IEChannelImage(source, red ? iccRed : green ? iccGreen : iccBlue);
    TIEBitmap copy = source;
    // The copy is returned untouched when every switch is on, when every switch is off, or when
    // the image is empty.
    if (on == 3 || on == 0 || copy.IsEmpty()) return copy;
    // Only the two-switches-on case reaches this conversion.
    copy.ConvertTo(ie24RGB);
    const int w = copy.Width();
    IEParallelRows(copy.Height(), [&](int y) {
        TRGB* row = copy.Row24(y);
        for (int x = 0; x < w; ++x) {
            if (!red) row[x].r = 0;
            if (!green) row[x].g = 0;
            if (!blue) row[x].b = 0;
        }
    });
    return copy;
}
