// JPEG 2000 through OpenJPEG: the JP2 file and the bare codestream (J2K). Reading
// gives 8-bit BGR (deeper samples scaled, YCC converted), grey images as grey, and the
// second or fourth component as the alpha plane, as the file's component count says;
// the size is checked from the header before the decoder allocates. A file cut short
// or broken fails rather than showing whatever tiles arrived. Writing: lossless (the
// reversible wavelet) unless the record asks for a rate below 1, which is the fraction
// of the uncompressed size to keep; a JP2 file carries the record's ICC profile.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

[[noreturn]] void Fail(const std::string& words) { throw EIEException("JPEG 2000: " + words); }

// The first error OpenJPEG reports says what was wrong; later ones only that it gave up.
void KeepFirstError(const char* message, void* data) {
    auto* kept = static_cast<std::string*>(data);
    if (kept->empty() && message) *kept = message;
}
void Ignore(const char*, void*) {}

struct TMemoryStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    Bytes* out = nullptr;  // when writing
};

OPJ_SIZE_T ReadMemory(void* into, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<TMemoryStream*>(user);
    if (s->at >= s->size) return OPJ_SIZE_T(-1);
    const size_t take = std::min<size_t>(n, s->size - s->at);
    std::memcpy(into, s->data + s->at, take);
    s->at += take;
    return take;
}

OPJ_SIZE_T WriteMemory(void* from, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<TMemoryStream*>(user);
    if (s->at + n > s->out->size()) s->out->resize(s->at + n);
    std::memcpy(s->out->data() + s->at, from, n);
    s->at += n;
    return n;
}

size_t StreamSize(const TMemoryStream* s) { return s->out ? s->out->size() : s->size; }

OPJ_OFF_T SkipMemory(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<TMemoryStream*>(user);
    if (n < 0 && size_t(-n) > s->at) return -1;
    if (n > 0 && !s->out && size_t(n) > s->size - s->at) n = OPJ_OFF_T(s->size - s->at);
    s->at = size_t(OPJ_OFF_T(s->at) + n);
    return n;
}

OPJ_BOOL SeekMemory(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<TMemoryStream*>(user);
    if (to < 0 || (!s->out && size_t(to) > StreamSize(s))) return OPJ_FALSE;
    s->at = size_t(to);
    return OPJ_TRUE;
}

struct TStreamFree {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TCodecFree {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TImageFree {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

std::unique_ptr<opj_stream_t, TStreamFree> MemoryStream(TMemoryStream& memory, bool input) {
    std::unique_ptr<opj_stream_t, TStreamFree> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input));
    if (!stream) throw std::bad_alloc();
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    if (input) {
        opj_stream_set_read_function(stream.get(), &ReadMemory);
        opj_stream_set_user_data_length(stream.get(), memory.size);
    } else {
        opj_stream_set_write_function(stream.get(), &WriteMemory);
    }
    opj_stream_set_skip_function(stream.get(), &SkipMemory);
    opj_stream_set_seek_function(stream.get(), &SeekMemory);
    return stream;
}

// A component's samples as 8-bit values, sampled at the image's pixel (x, y).
class TComponent {
public:
    TComponent(const opj_image_comp_t& c, int imageW, int imageH)
        : fC(c), fImageW(imageW), fImageH(imageH),
          fOffset(c.sgnd && c.prec > 0 ? int64_t(1) << (c.prec - 1) : 0),
          fMax(c.prec >= 1 && c.prec <= 31 ? (int64_t(1) << c.prec) - 1 : 255) {}
    bool Usable() const { return fC.data && fC.w > 0 && fC.h > 0; }
    // The raw sample, made unsigned.
    int64_t Sample(int x, int y) const {
        // Subsampled components are stretched over the image.
        const size_t cx = fC.w == uint32_t(fImageW) ? size_t(x) : std::min<size_t>(size_t(x) * fC.w / fImageW, fC.w - 1);
        const size_t cy = fC.h == uint32_t(fImageH) ? size_t(y) : std::min<size_t>(size_t(y) * fC.h / fImageH, fC.h - 1);
        return std::clamp<int64_t>(int64_t(fC.data[cy * fC.w + cx]) + fOffset, 0, fMax);
    }
    uint8_t Byte(int x, int y) const { return To8(Sample(x, y)); }
    uint8_t To8(int64_t v) const { return fMax == 255 ? uint8_t(v) : uint8_t((v * 255 + fMax / 2) / fMax); }
    int64_t Max() const { return fMax; }

private:
    const opj_image_comp_t& fC;
    int fImageW, fImageH;
    int64_t fOffset, fMax;
};

}  // namespace

void LoadJPEG2000(const Bytes& data, bool codestream, TIEBitmap& bitmap, TIOParams& params) {
    TMemoryStream memory{data.data(), data.size()};
    auto stream = MemoryStream(memory, true);
    std::unique_ptr<opj_codec_t, TCodecFree> codec(opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec) throw std::bad_alloc();
    std::string error;
    opj_set_error_handler(codec.get(), &KeepFirstError, &error);
    opj_set_warning_handler(codec.get(), &Ignore, nullptr);
    opj_set_info_handler(codec.get(), &Ignore, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) Fail(error.empty() ? "the decoder cannot start" : error);
    // A codestream cut short is an error, not an image with its last tiles missing.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
    auto fail = [&](const char* otherwise) { Fail(error.empty() ? otherwise : error); };
    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) fail("the header cannot be read");
    std::unique_ptr<opj_image_t, TImageFree> image(header);
    if (image->numcomps == 0 || !image->comps) fail("the image has no components");
    CheckDimensions(int64_t(image->x1) - image->x0, int64_t(image->y1) - image->y0);
    // Only the components shown are decoded (a header may claim thousands).
    const uint32_t shown = std::min<uint32_t>(image->numcomps, 4);
    if (shown < image->numcomps) {
        const OPJ_UINT32 first[4] = {0, 1, 2, 3};
        if (!opj_set_decoded_components(codec.get(), shown, first, OPJ_FALSE)) fail("the components cannot be chosen");
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        fail("the image data cannot be decoded");

    const int w = int(image->x1 - image->x0), h = int(image->y1 - image->y0);
    const uint32_t n = std::min<uint32_t>(image->numcomps, 4);
    for (uint32_t i = 0; i < n; ++i)
        if (!TComponent(image->comps[i], w, h).Usable()) fail("a component has no image data");
    // Two components are grey and alpha, four colour and alpha.
    const bool colour = n >= 3;
    const bool alpha = n == 2 || n == 4;
    const bool ycc = colour && (image->color_space == OPJ_CLRSPC_SYCC || image->color_space == OPJ_CLRSPC_EYCC);
    const TComponent c0(image->comps[0], w, h);
    const TComponent c1(image->comps[std::min<uint32_t>(1, n - 1)], w, h);
    const TComponent c2(image->comps[std::min<uint32_t>(2, n - 1)], w, h);
    const TComponent ca(image->comps[n - 1], w, h);

    TIEBitmap out(w, h, ie24RGB);
    TIEBitmap* a = alpha ? &out.AlphaChannel() : nullptr;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = out.Scanline(y);
        for (int x = 0; x < w; ++x, d += 3) {
            if (!colour) {
                d[0] = d[1] = d[2] = c0.Byte(x, y);
            } else if (ycc) {
                // Full-range YCbCr of Rec. 601.
                const double yy = double(c0.Sample(x, y)) / c0.Max() * 255.0;
                const double cb = double(c1.Sample(x, y)) / c1.Max() * 255.0 - 128.0;
                const double cr = double(c2.Sample(x, y)) / c2.Max() * 255.0 - 128.0;
                auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
                d[2] = byte(yy + 1.402 * cr);
                d[1] = byte(yy - 0.344136 * cb - 0.714136 * cr);
                d[0] = byte(yy + 1.772 * cb);
            } else {
                d[2] = c0.Byte(x, y), d[1] = c1.Byte(x, y), d[0] = c2.Byte(x, y);
            }
        }
        if (a) {
            uint8_t* da = a->Scanline(y);
            for (int x = 0; x < w; ++x) da[x] = ca.Byte(x, y);
        }
    }
    bitmap.SwapImage(out);
    uint32_t bits = 0;
    for (uint32_t i = 0; i < n; ++i) bits = std::max(bits, image->comps[i].prec);
    params.OriginalWidth = w;
    params.OriginalHeight = h;
    params.BitsPerSample = int(std::clamp<uint32_t>(bits, 1, 16));
    params.SamplesPerPixel = int(n);
}

void SaveJPEG2000(const std::string& path, bool codestream, const TIEBitmap& bitmap, const TIOParams& params) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) throw EIEException("Cannot write \"" + path + "\"");
    const int w = bitmap.Width(), h = bitmap.Height();
    const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
    const uint32_t n = alpha ? 4 : 3;
    opj_image_cmptparm_t parts[4];
    std::memset(parts, 0, sizeof parts);
    for (uint32_t i = 0; i < n; ++i) {
        parts[i].dx = parts[i].dy = 1;
        parts[i].w = uint32_t(w), parts[i].h = uint32_t(h);
        parts[i].prec = 8;
        parts[i].sgnd = 0;
    }
    std::unique_ptr<opj_image_t, TImageFree> image(opj_image_create(n, parts, OPJ_CLRSPC_SRGB));
    if (!image) throw std::bad_alloc();
    image->x0 = image->y0 = 0;
    image->x1 = uint32_t(w), image->y1 = uint32_t(h);
    if (alpha) image->comps[3].alpha = 1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.Scanline(y);
        const size_t row = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, s += 3) {
            image->comps[0].data[row + x] = s[2];
            image->comps[1].data[row + x] = s[1];
            image->comps[2].data[row + x] = s[0];
        }
        if (alpha) {
            const uint8_t* sa = alpha->Scanline(y);
            for (int x = 0; x < w; ++x) image->comps[3].data[row + x] = sa[x];
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    parameters.tcp_mct = 1;  // the colour transform of the first three components
    const double rate = params.J2000_Rate;
    if (rate > 0 && rate < 1) {
        parameters.irreversible = 1;
        parameters.tcp_rates[0] = float(1.0 / rate);  // the compression ratio
    } else {
        parameters.irreversible = 0;
        parameters.tcp_rates[0] = 0;  // lossless
    }
    // As many wavelet levels as the smaller side allows, up to the usual six.
    int levels = 1;
    while (levels < 6 && (std::min(w, h) >> levels) > 0) ++levels;
    parameters.numresolution = levels;

    std::unique_ptr<opj_codec_t, TCodecFree> codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec) throw std::bad_alloc();
    std::string error;
    opj_set_error_handler(codec.get(), &KeepFirstError, &error);
    opj_set_warning_handler(codec.get(), &Ignore, nullptr);
    opj_set_info_handler(codec.get(), &Ignore, nullptr);
    auto fail = [&](const char* otherwise) { Fail(error.empty() ? otherwise : error); };
    if (!opj_setup_encoder(codec.get(), &parameters, image.get())) fail("the encoder cannot start");
    Bytes encoded;
    TMemoryStream memory;
    memory.out = &encoded;
    auto stream = MemoryStream(memory, false);
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        fail("the image cannot be encoded");
    stream.reset();
    // The colour profile goes into the JP2 header's colour box (a codestream has no
    // place for it). OpenJPEG 2.5.0's writer cannot write one (it asserts on the
    // image's profile), so it goes in after encoding.
    if (!codestream) InsertJP2Profile(encoded, params.ICC_Profile);

    if (std::fwrite(encoded.data(), 1, encoded.size(), f.get()) != encoded.size() || std::fflush(f.get()) != 0)
        throw EIEException("Cannot write \"" + path + "\"");
}

}  // namespace ieio
