// HD Photo (JPEG XR) export through jxrlib, lossless.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/ieexception.h"
#include "engine/imageio/codecs.h"

// jxrlib's headers define min/max macros and must come after every C++ header.
extern "C" {
#include <JXRGlue.h>
}
#undef min
#undef max

extern "C" ERR WMPFree(void** ppv);  // jxrlib's own, not declared in its headers

namespace ieio {

void SaveHDP(const std::string& path, const TIEBitmap& bitmap, const TIOParams& params) {
    PKFactory* factory = nullptr;
    PKCodecFactory* codecs = nullptr;
    PKImageEncode* encoder = nullptr;
    WMPStream* stream = nullptr;
    auto cleanup = [&] {
        if (encoder) encoder->Release(&encoder);  // also closes the stream
        else if (stream && stream->state.file.pFile) stream->Close(&stream);
        else if (stream) WMPFree(reinterpret_cast<void**>(&stream));  // a file that did not open: nothing to close
        if (codecs) codecs->Release(&codecs);
        if (factory) factory->Release(&factory);
    };
    auto check = [&](ERR e, const char* what) {
        if (Failed(e)) {
            const int err = errno;  // the system's reason, kept through the clean-up
            cleanup();
            errno = err;
            throw EIEException(std::string("HD Photo: ") + what + " failed for \"" + path + "\"");
        }
    };
    check(PKCreateFactory(&factory, PK_SDK_VERSION), "start");
    // The file first: an encoder without a stream cannot be released.
    check(factory->CreateStreamFromFilename(&stream, path.c_str(), "wb"), "create");
    // The library ignores failed writes of its buffered file: they are checked below.
    FILE* const file = stream->state.file.pFile;
    check(PKCreateCodecFactory(&codecs, WMP_SDK_VERSION), "start");
    check(codecs->CreateCodec(&IID_PKImageWmpEncode, reinterpret_cast<void**>(&encoder)), "start");
    CWMIStrCodecParam p;
    std::memset(&p, 0, sizeof p);
    p.bVerbose = FALSE;
    p.cfColorFormat = YUV_444;
    p.bdBitDepth = BD_LONG;
    p.bfBitstreamFormat = FREQUENCY;
    p.bProgressiveMode = TRUE;
    p.olOverlap = OL_ONE;
    p.cNumOfSliceMinus1H = p.cNumOfSliceMinus1V = 0;
    p.sbSubband = SB_ALL;
    p.uAlphaMode = 0;
    p.uiDefaultQPIndex = 1;  // lossless
    check(encoder->Initialize(encoder, stream, &p, sizeof p), "initialise");
    stream = nullptr;  // owned by the encoder now
    check(encoder->SetPixelFormat(encoder, GUID_PKPixelFormat24bppBGR), "pixel format");
    check(encoder->SetSize(encoder, bitmap.Width(), bitmap.Height()), "size");
    const float dx = params.DpiX > 0 ? float(params.DpiX) : 96.f, dy = params.DpiY > 0 ? float(params.DpiY) : 96.f;
    check(encoder->SetResolution(encoder, dx, dy), "resolution");
    // The encoder reads rows with a stride; it does not write to them.
    std::vector<uint8_t> pixels(bitmap.Bits(), bitmap.Bits() + bitmap.ByteSize());
    check(encoder->WritePixels(encoder, U32(bitmap.Height()), pixels.data(), U32(bitmap.RowLen())), "write");
    check(std::fflush(file) != 0 || std::ferror(file) ? WMP_errFileIO : WMP_errSuccess, "write");
    cleanup();
}

}  // namespace ieio
