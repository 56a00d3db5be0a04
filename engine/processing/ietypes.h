#pragma once
// Enumerations of the processing engine that effect records store.
#include <cstdint>

enum TResampleFilter : uint8_t {
    rfNone, rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell, rfNearest, rfLinear,
    rfFastLinear, rfBilinear, rfBicubic, rfProjectBW, rfProjectWB, rfWICNearestNeighbor, rfWICLinear,
    rfWICCubic, rfWICFant, rfWICCubicHQ,
};

enum TIEAntialiasMode : uint8_t { ierNone, ierFast, ierBilinear, ierBicubic };

enum TIECropAlgorithm : uint8_t { iecaSkewedDocument, iecaAngledPhoto };

enum TIEShadowPosition : uint8_t { iespTopLeft, iespTopRight, iespBottomLeft, iespBottomRight, iespAll, iespInner };

enum TIECurveChannel : uint8_t { ieccRGB, ieccRed, ieccGreen, ieccBlue };

// The engine's process-wide settings, configured once at program start.
struct TIEGlobalSettings {
    TResampleFilter DefaultResampleFilter = rfWICCubicHQ;
    TIEAntialiasMode DefaultRotateAntialias = ierBicubic;
};
TIEGlobalSettings& IEGlobalSettings();
