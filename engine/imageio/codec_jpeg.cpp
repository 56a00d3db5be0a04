// JPEG through libjpeg-turbo: TurboJPEG for decoding (straight into the bitmap's BGR
// rows, optionally reduced) and encoding; the libjpeg API only to read the
// quantisation table for the quality estimate.
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

namespace ieio {

namespace {

struct TJHandle {
    tjhandle h;
    explicit TJHandle(tjhandle handle) : h(handle) {
        if (!h) throw EIEException("Cannot start the JPEG codec");
    }
    ~TJHandle() { tjDestroy(h); }
};

struct Header {
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
};

Header ReadHeader(tjhandle h, const Bytes& data) {
    Header hd;
    if (tjDecompressHeader3(h, data.data(), static_cast<unsigned long>(data.size()), &hd.width, &hd.height,
                            &hd.subsamp, &hd.colorspace) != 0)
        throw EIEException(std::string("JPEG: ") + tjGetErrorStr2(h));
    CheckDimensions(hd.width, hd.height);
    return hd;
}

// The JFIF header's density, when it gives one in dots per inch or centimetre.
void ReadJFIFDensity(const Bytes& d, TIOParams& params) {
    if (d.size() < 18 || d[2] != 0xFF || d[3] != 0xE0 || std::memcmp(d.data() + 6, "JFIF", 5) != 0) return;
    const int units = d[13];
    const int x = d[14] << 8 | d[15], y = d[16] << 8 | d[17];
    if (x <= 0 || y <= 0 || (units != 1 && units != 2)) return;
    const double k = units == 2 ? 2.54 : 1.0;
    params.DpiX = int(x * k + 0.5);
    params.DpiY = int(y * k + 0.5);
}

// What a load tells of the file besides its pixels.
void FillInfo(const Bytes& data, const Header& hd, TIOParams& params) {
    ReadJFIFDensity(data, params);
    params.OriginalWidth = hd.width;
    params.OriginalHeight = hd.height;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = hd.colorspace == TJCS_GRAY ? 1 : (hd.colorspace == TJCS_CMYK || hd.colorspace == TJCS_YCCK ? 4 : 3);
}

// libjpeg reports a fatal error through error_exit, which must not return.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char damage[JMSG_LENGTH_MAX];  // the first warning of missing or wrong image data, or ""
    bool readBefore;               // whether any image data had been read before it
};
void OnJPEGError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
void NoMessage(j_common_ptr, int) {}
void NoteDamage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorJump*>(cinfo->err);
    if (level >= 0 || err->damage[0] != '\0' || !IsJPEGDataDamage(cinfo->err->msg_code)) return;
    cinfo->err->format_message(cinfo, err->damage);
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    err->readBefore = d->input_scan_number > 1 || d->input_iMCU_row > 0;
}

struct TDamage {
    std::string words;  // "" when the image data is whole
    bool readBefore = false;
};

// The first warning of missing or wrong image data that decoding the JPEG gives: the
// data decoded at 1/8 scale, which reads every coded bit (TurboJPEG keeps only the
// first warning's words, and not which one it was).
TDamage FirstDataDamage(const Bytes& data) {
    jpeg_decompress_struct cinfo{};
    ErrorJump err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJPEGError;
    err.mgr.emit_message = NoteDamage;
    std::vector<JSAMPLE> row;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        jpeg_start_decompress(&cinfo);
        row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
        JSAMPROW rows[1] = {row.data()};
        while (cinfo.output_scanline < cinfo.output_height && jpeg_read_scanlines(&cinfo, rows, 1) == 1) {
        }
        jpeg_finish_decompress(&cinfo);
    } else if (err.damage[0] == '\0') {
        std::snprintf(err.damage, sizeof err.damage, "the image data cannot be read");  // fatal here only
    }
    jpeg_destroy_decompress(&cinfo);
    return {err.damage, err.readBefore};
}

}  // namespace

bool IsJPEGDataDamage(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:           // Premature end of JPEG file
        case JWRN_HIT_MARKER:         // premature end of data segment
        case JWRN_HUFF_BAD_CODE:      // bad Huffman code
        case JWRN_ARITH_BAD_CODE:     // bad arithmetic code
        case JWRN_MUST_RESYNC:        // found a marker instead of a restart marker
        case JWRN_NOT_SEQUENTIAL:     // invalid SOS parameters
        case JWRN_BOGUS_PROGRESSION:  // inconsistent progression sequence
            return true;
        default:
            return false;
    }
}

void ReadJPEGInfo(const Bytes& data, TIOParams& params) {
    TJHandle tj(tjInitDecompress());
    FillInfo(data, ReadHeader(tj.h, data), params);
}

void ReadJPEGSize(const Bytes& data, int& width, int& height) {
    TJHandle tj(tjInitDecompress());
    const Header hd = ReadHeader(tj.h, data);
    width = hd.width;
    height = hd.height;
}

bool ReadJPEGFrameSize(const std::string& path, int& width, int& height) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f || std::fgetc(f.get()) != 0xFF || std::fgetc(f.get()) != 0xD8) return false;
    auto word = [&] {
        const int hi = std::fgetc(f.get()), lo = std::fgetc(f.get());
        return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
    };
    for (;;) {
        int c = std::fgetc(f.get());
        if (c != 0xFF) return false;
        while (c == 0xFF) c = std::fgetc(f.get());  // fill bytes
        if (c < 0 || c == 0xD9 || c == 0xDA) return false;  // end of file, or a scan before any frame
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // markers without a length
        const int length = word();
        if (length < 2) return false;
        // SOF0..SOF15; C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) are not frames.
        if (c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC) {
            if (std::fgetc(f.get()) < 0) return false;  // sample precision
            height = word();
            width = word();
            return width > 0 && height > 0;
        }
        if (std::fseek(f.get(), length - 2, SEEK_CUR) != 0) return false;
    }
}

int ChooseJPEGScale(const Bytes& data, int maxW, int maxH) {
    TJHandle tj(tjInitDecompress());
    const Header hd = ReadHeader(tj.h, data);
    int denom = 1;
    for (int d : {8, 4, 2}) {
        if ((hd.width + d - 1) / d >= maxW && (hd.height + d - 1) / d >= maxH) {
            denom = d;
            break;
        }
    }
    return denom;
}

void LoadJPEG(const Bytes& data, TIEBitmap& bitmap, TIOParams& params, int scaleDenom) {
    TJHandle tj(tjInitDecompress());
    const Header hd = ReadHeader(tj.h, data);
    const tjscalingfactor sf{1, scaleDenom};
    const int w = TJSCALED(hd.width, sf), h = TJSCALED(hd.height, sf);
    bitmap.Allocate(w, h, ie24RGB);
    // Damaged data: TurboJPEG reports a warning and fills what it could; a fatal
    // error is a failed load. A warning may also be harmless; which it was, only a
    // second look tells.
    if (tjDecompress2(tj.h, data.data(), static_cast<unsigned long>(data.size()), bitmap.Bits(), w,
                      static_cast<int>(bitmap.RowLen()), h, TJPF_BGR, 0) != 0) {
        if (tjGetErrorCode(tj.h) == TJERR_FATAL) throw EIEException(std::string("JPEG: ") + tjGetErrorStr2(tj.h));
        const TDamage damage = FirstDataDamage(data);
        // Damage before the first row of blocks leaves nothing of the photo to show.
        if (!damage.words.empty() && !damage.readBefore) throw EIEException("JPEG: " + damage.words);
        if (!damage.words.empty()) MarkDamaged(params, "JPEG: " + damage.words);
    }
    FillInfo(data, hd, params);
}

TJPEGBuffer EncodeJPEG(const TIEBitmap& bitmap, const TIOParams& params) {
    TJHandle tj(tjInitCompress());
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int quality = std::clamp(params.JPEG_Quality, 1, 100);
    int flags = TJFLAG_ACCURATEDCT;
    if (params.JPEG_Progressive) flags |= TJFLAG_PROGRESSIVE;
    if (tjCompress2(tj.h, bitmap.Bits(), bitmap.Width(), static_cast<int>(bitmap.RowLen()), bitmap.Height(),
                    TJPF_BGR, &out, &size, TJSAMP_420, quality, flags) != 0) {
        tjFree(out);
        throw EIEException(std::string("JPEG: ") + tjGetErrorStr2(tj.h));
    }
    return TJPEGBuffer{std::unique_ptr<unsigned char, void (*)(unsigned char*)>(out, &tjFree), size_t(size)};
}

int EstimateJPEGQuality(const Bytes& data) {
    // The luminance table of the reference encoder at quality 50.
    static const int kStd[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    jpeg_decompress_struct cinfo{};
    ErrorJump err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJPEGError;
    err.mgr.emit_message = NoMessage;
    int quality = 0;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
        if (const JQUANT_TBL* t = cinfo.quant_tbl_ptrs[0]) {
            // Sum of the table against the reference: the encoder's scale factor.
            double sum = 0, ref = 0;
            for (int i = 0; i < 64; ++i) {
                sum += t->quantval[i];
                ref += kStd[i];
            }
            const double scale = sum * 100.0 / ref;
            double q = scale <= 100.0 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
            quality = static_cast<int>(std::lround(std::clamp(q, 1.0, 100.0)));
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return quality;
}

}  // namespace ieio
