#pragma once
/* The C interface of libbrisca-jxl.so, the module through which Brisca reads and writes
 * JPEG XL with libjxl. The engine opens it on first use: libjxl brings libraries whose start
 * costs every run time (Highway measures its timer when it loads), which a run that
 * meets no JPEG XL file need not pay. */
#include "engine/modules/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a structure below changes; the engine refuses a module of another. */
#define BRISCA_JXL_INTERFACE 2

typedef struct {
    /* in */
    const uint8_t* data;
    size_t size;
    int upright;      /* turn the image by its orientation */
    int64_t maxSide;  /* the size limit, checked from the header before pixels are decoded */
    int64_t maxPixels;
    size_t maxMetadataBytes;  /* larger metadata boxes are refused as damaged */
    size_t maxProfileBytes;   /* larger profiles are left out */
    void* context;
    TBriscaAllocate allocate; /* called once with the size */
    TBriscaFound found; /* each thing the file carries, when found (no profile for sRGB) */
    /* out */
    int width, height;  /* upright when turned */
    int bitsPerSample, samplesPerPixel;
    char message[512];
} TBriscaJxlLoad;

typedef struct {
    /* in */
    int width, height;
    const uint8_t* bgr;
    size_t bgrStride;
    const uint8_t* alpha; /* or null */
    size_t alphaStride;
    int quality;  /* 1..100, of lossy output */
    int effort;   /* 1..9 */
    int lossless;
    const uint8_t* iccProfile; /* or null: sRGB */
    size_t iccProfileSize;
    const uint8_t* exif; /* the EXIF block as a TIFF structure, or null */
    size_t exifSize;
    const uint8_t* xmp; /* the XMP packet, or null */
    size_t xmpSize;
    void* context;
    TBriscaWrite write; /* the file's bytes */
    /* out */
    char message[512]; /* why it could not be encoded */
} TBriscaJxlSave;

int brisca_jxl_interface(void);
int brisca_jxl_load(TBriscaJxlLoad* load);
int brisca_jxl_save(TBriscaJxlSave* save);

#ifdef __cplusplus
}
#endif
