// Feeds arbitrary bytes to the image loader, which recognises the format by content
// (JPEG, PNG, TIFF, camera RAW, Netpbm, DICOM, HEIF/AVIF, JPEG XL, WebP, GIF, JPEG 2000
// and, through the ImageMagick module, BMP, ICO, PCX, PSD and TGA): it must fail with its load error, never crash, hang or allocate beyond the
// size limit, and an image it accepts lies within the limit (read whole, or in part with
// the reason). The bytes reach the loader as a file in memory, since several libraries
// read from a path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/imageio/imageio.h"
#include "engine/imageio/loadlimit.h"

// The limit lowered to 4 megapixels: a header claiming hundreds of megapixels would
// otherwise make ImageMagick page a pixel cache to disk, a minute per input. The
// refusal path is the same at any limit.
constexpr int64_t kFuzzPixelLimit = 4'000'000;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    IELowerPixelLimit(kFuzzPixelLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("brisca-fuzz", MFD_CLOEXEC);
    if (fd < 0) __builtin_trap();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) __builtin_trap();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    TIEBitmap bitmap;
    TIOParams params;
    params.SetDefaultRAWParameters();
    params.RAW_HalfSize = true;  // RAW development at a quarter of the pixels keeps runs quick
    params.EnableAdjustOrientation = true;
    try {
        IELoadFromFile(path, bitmap, params);
    } catch (const EIELoadError&) {
        return 0;
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.Width() > kMaxImageSide ||
        bitmap.Height() > kMaxImageSide || int64_t(bitmap.Width()) * bitmap.Height() > kFuzzPixelLimit)
        __builtin_trap();
    // An image read only in part says why.
    if (!params.DamageReason.empty() && params.DamageReason.rfind("The file is damaged: ", 0) != 0) __builtin_trap();
    return 0;
}
