// GIF through giflib. Reading: the first image of the file at its own size, its
// transparent colour (from the graphic control block before it) as the alpha plane;
// the image's size is checked before its rows are allocated. Writing: a palette of at
// most 256 colours (255 and a transparent entry when the image has alpha), the image's
// own colours when it has no more, otherwise a median-cut palette refined towards the
// image's colours, with the pixels mapped to their nearest entry, error-diffused when
// the record asks for dithering; interlaced when asked.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

[[noreturn]] void Fail(const std::string& words) { throw EIEException("GIF: " + words); }

// giflib's error codes in words about the file.
std::string ErrorWords(int code) {
    switch (code) {
        case D_GIF_ERR_READ_FAILED: return "the file ends before the image does";
        case D_GIF_ERR_NOT_GIF_FILE: return "it is not a GIF file";
        case D_GIF_ERR_NO_SCRN_DSCR: return "the screen descriptor is missing";
        case D_GIF_ERR_NO_IMAG_DSCR: return "the image descriptor is missing";
        case D_GIF_ERR_WRONG_RECORD: return "a record of an unknown type was found";
        case D_GIF_ERR_DATA_TOO_BIG: return "the image data is larger than the image";
        case D_GIF_ERR_NOT_ENOUGH_MEM: throw std::bad_alloc();
        case D_GIF_ERR_IMAGE_DEFECT: return "the image data is corrupt";
        case D_GIF_ERR_EOF_TOO_SOON: return "the image data ends before the image does";
        default: {
            const char* said = GifErrorString(code);
            return said ? said : "the data cannot be read";
        }
    }
}

struct TMemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int n) {
    auto* r = static_cast<TMemoryReader*>(gif->UserData);
    const size_t take = std::min(size_t(std::max(n, 0)), r->size - r->at);
    std::memcpy(into, r->data + r->at, take);
    r->at += take;
    return int(take);
}

struct TDecoderClose {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The rows of an interlaced image in the order they are stored: every 8th from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> InterlacedRows(int h) {
    std::vector<int> rows;
    rows.reserve(size_t(h));
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < h; y += step) rows.push_back(y);
    return rows;
}

}  // namespace

void LoadGIF(const Bytes& data, TIEBitmap& bitmap, TIOParams& params) {
    TMemoryReader reader{data.data(), data.size()};
    int error = 0;
    std::unique_ptr<GifFileType, TDecoderClose> gif(DGifOpen(&reader, &ReadFromMemory, &error));
    if (!gif) Fail(ErrorWords(error));
    auto check = [&](int result) {
        if (result == GIF_ERROR) Fail(ErrorWords(gif->Error));
    };
    // Records up to the first image; a graphic control block before it may name the
    // transparent colour.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        check(DGifGetRecordType(gif.get(), &record));
        if (record == IMAGE_DESC_RECORD_TYPE) break;
        if (record == TERMINATE_RECORD_TYPE) Fail("there is no image in the file");
        if (record != EXTENSION_RECORD_TYPE) Fail(ErrorWords(D_GIF_ERR_WRONG_RECORD));
        int code = 0;
        GifByteType* block = nullptr;
        check(DGifGetExtension(gif.get(), &code, &block));
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        }
        while (block) check(DGifGetExtensionNext(gif.get(), &block));
    }
    check(DGifGetImageDesc(gif.get()));
    const GifImageDesc& desc = gif->Image;
    CheckDimensions(desc.Width, desc.Height);
    const int w = desc.Width, h = desc.Height;

    // The image's own colour table, else the file's; without either, a grey ramp.
    std::array<GifColorType, 256> colours{};
    int count = 256;
    if (const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap) {
        count = std::clamp(map->ColorCount, 1, 256);
        std::copy_n(map->Colors, count, colours.begin());
    } else {
        for (int i = 0; i < 256; ++i) colours[size_t(i)] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    }
    const bool alpha = transparent >= 0 && transparent < 256;

    TIEBitmap image(w, h, ie24RGB);
    TIEBitmap* a = alpha ? &image.AlphaChannel() : nullptr;
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    const std::vector<int> rows = desc.Interlace ? InterlacedRows(h) : std::vector<int>();
    for (int i = 0; i < h; ++i) {
        check(DGifGetLine(gif.get(), line.data(), w));
        const int y = desc.Interlace ? rows[size_t(i)] : i;
        uint8_t* d = image.Scanline(y);
        for (int x = 0; x < w; ++x, d += 3) {
            // An index past the table shows its first colour.
            const GifColorType& c = colours[line[size_t(x)] < count ? line[size_t(x)] : 0];
            d[0] = c.Blue, d[1] = c.Green, d[2] = c.Red;
        }
        if (a) {
            uint8_t* da = a->Scanline(y);
            for (int x = 0; x < w; ++x) da[x] = line[size_t(x)] == transparent ? 0 : 255;
        }
    }
    bitmap.SwapImage(image);
    const bool gray = std::all_of(colours.begin(), colours.begin() + count,
                                  [](const GifColorType& c) { return c.Red == c.Green && c.Green == c.Blue; });
    params.OriginalWidth = w;
    params.OriginalHeight = h;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = (gray ? 1 : 3) + (alpha ? 1 : 0);
}

namespace {

using TPalette = std::vector<GifColorType>;

// Pixels with less than half their opacity are written transparent.
bool Transparent(const TIEBitmap* alpha, int x, int y) { return alpha && alpha->Scanline(y)[x] < 128; }

// The image's own colours when they fit in `most`; empty otherwise.
TPalette ExactPalette(const TIEBitmap& bitmap, const TIEBitmap* alpha, size_t most) {
    std::unordered_map<uint32_t, uint8_t> seen;
    TPalette palette;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* s = bitmap.Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x, s += 3) {
            if (Transparent(alpha, x, y)) continue;
            const uint32_t key = uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
            if (seen.count(key)) continue;
            if (palette.size() == most) return {};
            seen.emplace(key, uint8_t(palette.size()));
            palette.push_back({s[2], s[1], s[0]});
        }
    }
    return palette;
}

// Moves each palette entry to the mean of the colours nearest to it, a few rounds over
// (k-means over the image's colours gathered on a 6-bit grid): median cut splits boxes
// by their extent alone, and this brings its entries to where the colours are.
void Refine(TPalette& palette, const std::vector<GifByteType>& r, const std::vector<GifByteType>& g,
            const std::vector<GifByteType>& b) {
    struct TSum {
        uint64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::vector<TSum> grid(size_t(1) << 18);
    for (size_t i = 0; i < r.size(); ++i) {
        TSum& c = grid[size_t(r[i] >> 2) << 12 | size_t(g[i] >> 2) << 6 | size_t(b[i] >> 2)];
        ++c.n, c.r += r[i], c.g += g[i], c.b += b[i];
    }
    struct TColour {
        int r, g, b;
        uint64_t n;
    };
    std::vector<TColour> colours;
    for (const TSum& c : grid)
        if (c.n) colours.push_back({int(c.r / c.n), int(c.g / c.n), int(c.b / c.n), c.n});
    grid = {};
    for (int round = 0; round < 12; ++round) {
        std::vector<TSum> sums(palette.size());
        for (const TColour& c : colours) {
            size_t best = 0;
            int bestDistance = 1 << 30;
            for (size_t i = 0; i < palette.size(); ++i) {
                const int dr = c.r - palette[i].Red, dg = c.g - palette[i].Green, db = c.b - palette[i].Blue;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) bestDistance = d, best = i;
            }
            TSum& s = sums[best];
            s.n += c.n, s.r += c.n * uint64_t(c.r), s.g += c.n * uint64_t(c.g), s.b += c.n * uint64_t(c.b);
        }
        for (size_t i = 0; i < palette.size(); ++i)
            if (sums[i].n)
                palette[i] = {GifByteType((sums[i].r + sums[i].n / 2) / sums[i].n),
                              GifByteType((sums[i].g + sums[i].n / 2) / sums[i].n),
                              GifByteType((sums[i].b + sums[i].n / 2) / sums[i].n)};
    }
}

// A median-cut palette of the opaque pixels, refined.
TPalette MedianCutPalette(const TIEBitmap& bitmap, const TIEBitmap* alpha, int most) {
    std::vector<GifByteType> r, g, b;
    const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
    r.reserve(n), g.reserve(n), b.reserve(n);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* s = bitmap.Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x, s += 3) {
            if (Transparent(alpha, x, y)) continue;
            r.push_back(s[2]), g.push_back(s[1]), b.push_back(s[0]);
        }
    }
    if (r.empty()) return {{0, 0, 0}};
    std::vector<GifByteType> indices(r.size());
    TPalette palette(static_cast<size_t>(most));
    int size = most;
    if (GifQuantizeBuffer(unsigned(r.size()), 1, &size, r.data(), g.data(), b.data(), indices.data(), palette.data()) ==
        GIF_ERROR)
        throw std::bad_alloc();
    palette.resize(size_t(std::clamp(size, 1, most)));
    Refine(palette, r, g, b);
    return palette;
}

// The nearest palette entry of a colour, remembered per colour on a 6-bit grid
// around it (a photo's neighbouring colours share their entry).
class TNearest {
public:
    explicit TNearest(const TPalette& palette) : fPalette(palette), fCache(size_t(1) << 18, -1) {}
    uint8_t operator()(int r, int g, int b) {
        const size_t key = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
        int& found = fCache[key];
        if (found < 0) {
            // Searched from the middle of the cell, the same for every colour in it.
            const int cr = (r & ~3) | 2, cg = (g & ~3) | 2, cb = (b & ~3) | 2;
            int best = 0, bestDistance = 1 << 30;
            for (size_t i = 0; i < fPalette.size(); ++i) {
                const int dr = cr - fPalette[i].Red, dg = cg - fPalette[i].Green, db = cb - fPalette[i].Blue;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) bestDistance = d, best = int(i);
            }
            found = best;
        }
        return uint8_t(found);
    }

private:
    const TPalette& fPalette;
    std::vector<int> fCache;
};

// The palette index of every pixel, row after row; transparent pixels get `clear`.
std::vector<GifPixelType> MapPixels(const TIEBitmap& bitmap, const TIEBitmap* alpha, const TPalette& palette,
                                    bool exact, bool dither, int clear) {
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<GifPixelType> out(size_t(w) * size_t(h));
    if (exact) {
        std::unordered_map<uint32_t, uint8_t> index;
        for (size_t i = 0; i < palette.size(); ++i)
            index.emplace(uint32_t(palette[i].Red) << 16 | uint32_t(palette[i].Green) << 8 | palette[i].Blue, uint8_t(i));
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = bitmap.Scanline(y);
            for (int x = 0; x < w; ++x, s += 3)
                out[size_t(y) * w + x] = Transparent(alpha, x, y)
                                             ? GifPixelType(clear)
                                             : index.at(uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0]);
        }
        return out;
    }
    TNearest nearest(palette);
    // Floyd-Steinberg: the error of this row and of the next, per channel, with a
    // pixel of margin on each side.
    std::vector<int> errThis(dither ? size_t(w + 2) * 3 : 0), errNext(errThis.size());
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.Scanline(y);
        std::fill(errNext.begin(), errNext.end(), 0);
        for (int x = 0; x < w; ++x, s += 3) {
            GifPixelType& o = out[size_t(y) * w + x];
            if (Transparent(alpha, x, y)) {
                o = GifPixelType(clear);
                continue;
            }
            int c[3] = {s[2], s[1], s[0]};
            if (dither)
                for (int k = 0; k < 3; ++k) c[k] = std::clamp(c[k] + errThis[size_t(x + 1) * 3 + k] / 16, 0, 255);
            o = nearest(c[0], c[1], c[2]);
            if (!dither) continue;
            const GifColorType& p = palette[o];
            const int e[3] = {c[0] - p.Red, c[1] - p.Green, c[2] - p.Blue};
            for (int k = 0; k < 3; ++k) {
                errThis[size_t(x + 2) * 3 + k] += e[k] * 7;
                errNext[size_t(x) * 3 + k] += e[k] * 3;
                errNext[size_t(x + 1) * 3 + k] += e[k] * 5;
                errNext[size_t(x + 2) * 3 + k] += e[k];
            }
        }
        errThis.swap(errNext);
    }
    return out;
}

struct TFileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int n) {
    return int(std::fwrite(bytes, 1, size_t(n), static_cast<FILE*>(gif->UserData)));
}

struct TMapFree {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

}  // namespace

void SaveGIF(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w > 65535 || h > 65535) Fail("an image holds at most 65535 pixels a side");
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const bool anyClear = [&] {
        for (int y = 0; alpha && y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Transparent(alpha, x, y)) return true;
        return false;
    }();
    const int most = anyClear ? 255 : 256;
    TPalette palette = ExactPalette(bitmap, anyClear ? alpha : nullptr, size_t(most));
    const bool exact = !palette.empty();
    if (!exact) palette = MedianCutPalette(bitmap, anyClear ? alpha : nullptr, most);
    if (palette.empty()) palette.push_back({0, 0, 0});  // every pixel transparent
    const int clear = anyClear ? int(palette.size()) : -1;
    const std::vector<GifPixelType> pixels =
        MapPixels(bitmap, anyClear ? alpha : nullptr, palette, exact, params.GIF_Dither, clear);

    // The table's size is a power of two, at least 2.
    const int used = int(palette.size()) + (anyClear ? 1 : 0);
    int tableSize = 2;
    while (tableSize < used) tableSize *= 2;
    palette.resize(size_t(tableSize), GifColorType{0, 0, 0});
    std::unique_ptr<ColorMapObject, TMapFree> map(GifMakeMapObject(tableSize, palette.data()));
    if (!map) throw std::bad_alloc();

    std::unique_ptr<FILE, TFileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw EIEException("Cannot write \"" + path + "\"");
    int error = 0;
    GifFileType* gif = EGifOpen(file.get(), &WriteToFile, &error);
    if (!gif) Fail(GifErrorString(error) ? GifErrorString(error) : "the writer cannot start");
    EGifSetGifVersion(gif, anyClear);
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) == GIF_OK;
    if (ok && anyClear) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, clear};
        GifByteType extension[4];
        const size_t n = EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, params.GIF_Interlaced, nullptr) == GIF_OK;
    // Interlaced rows are stored in their passes' order; giflib writes them as given.
    const std::vector<int> rows = params.GIF_Interlaced ? InterlacedRows(h) : std::vector<int>();
    for (int i = 0; ok && i < h; ++i) {
        const int y = params.GIF_Interlaced ? rows[size_t(i)] : i;
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + size_t(y) * w), w) == GIF_OK;
    }
    // Closing writes the trailer and frees the writer whether or not all went well.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok || std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw EIEException("Cannot write \"" + path + "\"");
}

}  // namespace ieio
