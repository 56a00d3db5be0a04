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

#include <jpeglib.h>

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

}  // namespace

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
    // error is a failed load.
    if (tjDecompress2(tj.h, data.data(), static_cast<unsigned long>(data.size()), bitmap.Bits(), w,
                      static_cast<int>(bitmap.RowLen()), h, TJPF_BGR, 0) != 0 &&
        tjGetErrorCode(tj.h) == TJERR_FATAL)
        throw EIEException(std::string("JPEG: ") + tjGetErrorStr2(tj.h));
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

namespace {
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void OnJPEGError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
void NoMessage(j_common_ptr, int) {}
}  // namespace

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
