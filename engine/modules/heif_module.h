#pragma once
/* The C interface of libbrisca-heif.so, the module through which Brisca reads HEIC/HEIF
 * and AVIF and writes HEIC and AVIF with libheif. The engine opens it on first use: libheif brings its HEVC and
 * AV1 codecs, whose loading costs every run time (libde265 builds its tables as it
 * loads), which a run that meets no such file need not pay. */
#include "engine/modules/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a structure below changes; the engine refuses a module of another. */
#define BRISCA_HEIF_INTERFACE 2

typedef struct {
    /* in */
    const uint8_t* data;
    size_t size;
    const char* format; /* "HEIF" or "AVIF": the start of its messages */
    int upright;        /* apply the file's rotation and mirroring */
    int64_t maxSide;    /* the size limit, checked from the header before pixels are decoded */
    int64_t maxPixels;
    size_t maxMetadataBytes; /* larger metadata blocks are left out */
    size_t maxProfileBytes;  /* larger profiles are left out */
    void* context;
    TBriscaAllocate allocate; /* called once with the size */
    TBriscaFound found; /* each thing the file carries, when found */
    /* out */
    int64_t width, height; /* the image's (or, beyond the limit, the size refused) */
    int bitsPerSample, samplesPerPixel;
    char message[512];
} TBriscaHeifLoad;

typedef struct {
    /* in */
    int av1; /* AVIF (AV1, aom's encoder) when set, HEIC (HEVC, x265's) otherwise */
    int width, height;
    const uint8_t* bgr;
    size_t bgrStride;
    const uint8_t* alpha; /* or null */
    size_t alphaStride;
    int quality;  /* 0..100, of lossy output */
    int speed;    /* 0 (slowest) .. 9 (fastest) */
    int lossless;
    int bitDepth; /* 8, or 10 for more (lossy output without alpha in AVIF) */
    int threads;  /* the encoder's threads */
    const uint8_t* iccProfile; /* or null */
    size_t iccProfileSize;
    const uint8_t* exif; /* the EXIF block as a TIFF structure, or null */
    size_t exifSize;
    const uint8_t* xmp; /* the XMP packet, or null */
    size_t xmpSize;
    void* context;
    TBriscaWrite write; /* the file's bytes */
    /* out */
    char message[512]; /* why it could not be encoded, after the format's name */
} TBriscaHeifSave;

int brisca_heif_interface(void);
int brisca_heif_load(TBriscaHeifLoad* load);
int brisca_heif_save(TBriscaHeifSave* save);

#ifdef __cplusplus
}
#endif
