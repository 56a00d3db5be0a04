#pragma once
/* The C interface of libbrisca-dicom.so, the module through which Brisca reads and
 * writes DICOM with DCMTK. The engine opens it on first use, so a program that never
 * meets a DICOM file never loads DCMTK and the libraries it brings. */
#include "engine/modules/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a structure below changes; the engine refuses a module of another. */
#define BRISCA_DICOM_INTERFACE 1

typedef struct {
    /* in */
    const char* path;
    int64_t maxSide; /* the size limit, checked from the header before pixels are decoded */
    int64_t maxPixels;
    void* context;
    TBriscaAllocate allocate; /* called once with the size */
    /* out */
    int width, height;
    int bitsPerSample, samplesPerPixel;
    char message[512];
} TBriscaDicomLoad;

typedef struct {
    /* in */
    const char* path;
    int width, height;
    const uint8_t* bgr;
    size_t bgrStride;
    /* out */
    char message[512]; /* why the file could not be written */
} TBriscaDicomSave;

int brisca_dicom_interface(void);
int brisca_dicom_load(TBriscaDicomLoad* load);
int brisca_dicom_save(TBriscaDicomSave* save);

#ifdef __cplusplus
}
#endif
