// A JPEG encoded again as JPEG with nothing in between, a band of rows at a time: the
// decoder fills a small ring of rows and the encoder empties it, on two threads when
// the engine has them. The whole image is never held, so no full-size buffer is
// allocated and its pages are never touched. The libjpeg API is set up as TurboJPEG
// sets itself up in LoadJPEG and EncodeJPEG (BGR rows, accurate DCT, fancy upsampling,
// 4:2:0), so the file has the bytes a decode followed by EncodeJPEG gives.
#include <cstddef>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"
#include "engine/processing/parallel.h"

namespace ieio {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back into the guarded call that made it. Damaged data is decoded as far as it goes,
// as TurboJPEG does; the decoder notes the first warning that says so.
struct JumpError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    char damage[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr c) {
    JumpError* e = reinterpret_cast<JumpError*>(c->err);
    c->err->format_message(c, e->message);
    std::longjmp(e->jump, 1);
}
void NoMessage(j_common_ptr, int) {}
void NoteDamage(j_common_ptr c, int level) {
    JumpError* e = reinterpret_cast<JumpError*>(c->err);
    if (level < 0 && e->damage[0] == '\0' && IsJPEGDataDamage(c->err->msg_code)) c->err->format_message(c, e->damage);
}

void InitError(JumpError& e) {
    jpeg_std_error(&e.mgr);
    e.mgr.error_exit = OnError;
    e.mgr.emit_message = NoMessage;
}

// Each guarded step holds only trivially destructible locals between setjmp and the
// libjpeg calls, so the jump skips nothing.
bool StartDecoder(jpeg_decompress_struct& d, JumpError& e, const Bytes& data) {
    if (setjmp(e.jump)) return false;
    jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    return true;
}

bool ReadRows(jpeg_decompress_struct& d, JumpError& e, JSAMPARRAY rows, int count) {
    if (setjmp(e.jump)) return false;
    for (int done = 0; done < count;) {
        const JDIMENSION got = jpeg_read_scanlines(&d, rows + done, JDIMENSION(count - done));
        if (got == 0) return false;  // cannot happen with a memory source; no endless loop
        done += int(got);
    }
    return true;
}

// The encoder's output goes to a growing byte vector.
struct VectorDestination {
    jpeg_destination_mgr pub;
    Bytes* out;
};

void InitDestination(j_compress_ptr c) {
    VectorDestination* d = reinterpret_cast<VectorDestination*>(c->dest);
    d->out->resize(size_t(1) << 20);
    d->pub.next_output_byte = d->out->data();
    d->pub.free_in_buffer = d->out->size();
}

boolean GrowDestination(j_compress_ptr c) {
    VectorDestination* d = reinterpret_cast<VectorDestination*>(c->dest);
    const size_t used = d->out->size();
    d->out->resize(used * 2);
    d->pub.next_output_byte = d->out->data() + used;
    d->pub.free_in_buffer = d->out->size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr c) {
    VectorDestination* d = reinterpret_cast<VectorDestination*>(c->dest);
    d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

bool StartEncoder(jpeg_compress_struct& c, JumpError& e, VectorDestination& dest, int width, int height,
                  const TIOParams& params) {
    if (setjmp(e.jump)) return false;
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = GrowDestination;
    dest.pub.term_destination = TermDestination;
    c.dest = &dest.pub;
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.in_color_space = JCS_EXT_BGR;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(params.JPEG_Quality, 1, 100), TRUE);
    c.dct_method = JDCT_ISLOW;
    jpeg_set_colorspace(&c, JCS_YCbCr);
    if (params.JPEG_Progressive) jpeg_simple_progression(&c);
    c.comp_info[0].h_samp_factor = 2, c.comp_info[0].v_samp_factor = 2;
    c.comp_info[1].h_samp_factor = 1, c.comp_info[1].v_samp_factor = 1;
    c.comp_info[2].h_samp_factor = 1, c.comp_info[2].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    return true;
}

bool WriteRows(jpeg_compress_struct& c, JumpError& e, JSAMPARRAY rows, int count) {
    if (setjmp(e.jump)) return false;
    for (int done = 0; done < count;) {
        const JDIMENSION put = jpeg_write_scanlines(&c, rows + done, JDIMENSION(count - done));
        if (put == 0) return false;
        done += int(put);
    }
    return true;
}

bool FinishEncoder(jpeg_compress_struct& c, JumpError& e) {
    if (setjmp(e.jump)) return false;
    jpeg_finish_compress(&c);
    return true;
}

struct Decoder {
    jpeg_decompress_struct d{};
    JumpError e;
    Decoder() {
        InitError(e);
        e.mgr.emit_message = NoteDamage;
        d.err = &e.mgr;
        jpeg_create_decompress(&d);
    }
    ~Decoder() { jpeg_destroy_decompress(&d); }
};

struct Encoder {
    jpeg_compress_struct c{};
    JumpError e;
    Bytes out;
    VectorDestination dest{{}, &out};
    Encoder() {
        InitError(e);
        c.err = &e.mgr;
        jpeg_create_compress(&c);
    }
    ~Encoder() { jpeg_destroy_compress(&c); }
};

// Rows pass through a ring of kRing rows, kBand at a time; the decoder may run ahead of
// the encoder by the ring less one band.
constexpr int kBand = 16;
constexpr int kRing = 8 * kBand;

struct Ring {
    std::vector<uint8_t> pixels;
    size_t rowLen = 0;
    std::mutex mutex;
    std::condition_variable changed;
    int decoded = 0, encoded = 0;
    bool failed = false;  // either side stopped: the other stops too

    // Row pointers for rows [first, first + count) of the image.
    void Rows(int first, int count, JSAMPROW* out) {
        for (int i = 0; i < count; ++i) out[i] = pixels.data() + size_t((first + i) % kRing) * rowLen;
    }
};

}  // namespace

Bytes RecodeJPEG(const Bytes& data, const TIOParams& params) {
    Decoder dec;
    if (!StartDecoder(dec.d, dec.e, data)) throw EIEException(kImageNotLoaded);
    const int width = int(dec.d.output_width), height = int(dec.d.output_height);
    CheckDimensions(width, height);

    Encoder enc;
    auto encoderError = [&] { return EIEException(std::string("JPEG: ") + enc.e.message); };
    if (!StartEncoder(enc.c, enc.e, enc.dest, width, height, params)) throw encoderError();

    Ring ring;
    ring.rowLen = size_t(width) * 3;
    ring.pixels.resize(ring.rowLen * kRing);
    JSAMPROW rows[kBand];
    bool decodeFailed = false, encodeFailed = false;

    if (IEThreadCount() == 1) {
        for (int y = 0; y < height && !decodeFailed && !encodeFailed; y += kBand) {
            const int n = std::min(kBand, height - y);
            ring.Rows(y, n, rows);
            decodeFailed = !ReadRows(dec.d, dec.e, rows, n);
            if (!decodeFailed) encodeFailed = !WriteRows(enc.c, enc.e, rows, n);
        }
    } else {
        std::thread decoder([&] {
            JSAMPROW own[kBand];
            for (int y = 0; y < height; y += kBand) {
                const int n = std::min(kBand, height - y);
                {
                    std::unique_lock lock(ring.mutex);
                    ring.changed.wait(lock, [&] { return ring.failed || y + n - ring.encoded <= kRing; });
                    if (ring.failed) return;
                }
                ring.Rows(y, n, own);
                const bool ok = ReadRows(dec.d, dec.e, own, n);
                {
                    std::lock_guard lock(ring.mutex);
                    if (ok) ring.decoded = y + n;
                    else ring.failed = decodeFailed = true;
                }
                ring.changed.notify_all();
                if (!ok) return;
            }
        });
        for (int y = 0; y < height; y += kBand) {
            const int n = std::min(kBand, height - y);
            {
                std::unique_lock lock(ring.mutex);
                ring.changed.wait(lock, [&] { return ring.failed || ring.decoded >= y + n; });
                if (ring.failed) break;
            }
            ring.Rows(y, n, rows);
            const bool ok = WriteRows(enc.c, enc.e, rows, n);
            {
                std::lock_guard lock(ring.mutex);
                if (ok) ring.encoded = y + n;
                else ring.failed = encodeFailed = true;
            }
            ring.changed.notify_all();
            if (!ok) break;
        }
        decoder.join();
    }
    // A decode that stops before the last row is a failed load, as in LoadJPEG.
    if (decodeFailed) throw EIEException(kImageNotLoaded);
    // Part of a photo is never written as the photo.
    if (dec.e.damage[0]) throw EIELoadError(kImageNotLoaded, TIELoadFailure::Damaged, IEDamagedDetail(std::string("JPEG: ") + dec.e.damage));
    if (encodeFailed || !FinishEncoder(enc.c, enc.e)) throw encoderError();
    jpeg_abort_decompress(&dec.d);
    return std::move(enc.out);
}

}  // namespace ieio
