#pragma once
/* The C interface of libbrisca-magick.so, the module through which Brisca reads and
 * writes the formats no better library handles (BMP, ICO, PCX, PSD, TGA; PPM and PGM
 * are written there too) with ImageMagick. The engine opens it on first use, so a
 * program that never meets these formats never loads ImageMagick and its libraries. */
#include "engine/modules/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a structure below changes; the engine refuses a module of another. */
#define BRISCA_MAGICK_INTERFACE 1

typedef struct {
    /* in */
    const uint8_t* data;
    size_t size;
    const char* format;  /* "BMP", "PSD", ...: read as this format only */
    int64_t maxSide;     /* the size limit, checked before pixels are allocated */
    int64_t maxPixels;
    void* context;
    /* Called once with the size. */
    TBriscaAllocate allocate;
    /* out */
    int width, height;
    int bitsPerSample, samplesPerPixel;
    int dpiX, dpiY;  /* 0 when the file gives none */
    char message[512];
} TBriscaMagickLoad;

typedef struct {
    /* in */
    const char* path;
    const char* format;  /* "BMP", "TGA", "PSD", "ICO", "PCX", "PPM", "PGM" */
    int width, height;
    const uint8_t* bgr;
    size_t bgrStride;
    const uint8_t* alpha;  /* or null */
    size_t alphaStride;
    int dpiX, dpiY;
    int bmpRunLength, tgaCompressed, pcxCompressed;
    const uint8_t* iccProfile;  /* written into a PSD; or null */
    size_t iccProfileSize;
    /* out */
    char note[512];  /* how the image had to change to fit the format, or "" */
    char message[512];
} TBriscaMagickSave;

int brisca_magick_interface(void);
int brisca_magick_load(TBriscaMagickLoad* load);
int brisca_magick_save(TBriscaMagickSave* save);

#ifdef __cplusplus
}
#endif
