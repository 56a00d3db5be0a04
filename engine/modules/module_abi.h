#pragma once
/* What Brisca's codec modules (libbrisca-magick.so, libbrisca-dicom.so, libbrisca-jxl.so,
 * libbrisca-heif.so) share with the engine that opens them on first use: the results of
 * a call and the way pixels and files are handed over. Nothing but plain data crosses:
 * no exceptions, no C++ objects. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    BRISCA_MODULE_OK = 0,
    BRISCA_MODULE_FAILED = 1,     /* message: the library's words, after the format's name */
    BRISCA_MODULE_TOO_LARGE = 2,  /* width and height hold a size beyond the limit (or empty) */
    BRISCA_MODULE_POLICY = 3,     /* message: a limit of the library's own, as a sentence */
    BRISCA_MODULE_NO_FORMAT = 4,  /* a format the module does not handle */
    BRISCA_MODULE_NO_MEMORY = 5
};

/* Where a loaded image's pixels go, given by the engine once the size is known:
 * 3 bytes a pixel (blue, green, red), and 1 byte of alpha a pixel when asked. */
typedef struct {
    uint8_t* bgr;
    size_t bgrStride;
    uint8_t* alpha;
    size_t alphaStride;
} TBriscaPixels;

/* Returns 0 when the memory cannot be had. */
typedef int (*TBriscaAllocate)(void* context, int width, int height, int alpha, TBriscaPixels* pixels);

/* What a file carries besides the pixels, handed to a found(context, kind, bytes, size)
 * callback: the EXIF block as a TIFF structure, the XMP packet, the ICC profile. */
enum { BRISCA_FOUND_EXIF = 1, BRISCA_FOUND_XMP = 2, BRISCA_FOUND_PROFILE = 3 };
typedef void (*TBriscaFound)(void* context, int kind, const uint8_t* bytes, size_t size);

/* Where an encoded file's bytes go, in order, as the library hands them out: the engine
 * keeps them and writes the file itself. Returns 0 when they cannot be kept. */
typedef int (*TBriscaWrite)(void* context, const uint8_t* bytes, size_t size);

#ifdef __cplusplus
}
#endif
