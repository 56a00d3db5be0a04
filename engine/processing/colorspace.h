#pragma once
// The colour-space conversions the colour operations share, evaluated exactly as
// defined (double precision, no reassociation).
#include "engine/processing/pixels.h"

// One 24-bit pixel to hue, saturation and lightness, each 0..1.
void RGBToHSL(const TRGB& px, double& H, double& S, double& L);
// Hue, saturation, lightness back to a 24-bit pixel; H is folded once into 0..1,
// S and L are clamped.
TRGB HSLToRGB(double H, double S, double L);
// Hue in degrees, saturation and value on 0..99, integer arithmetic.
TRGB HSV99ToRGB(int h, int s, int v);
