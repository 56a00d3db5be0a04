#pragma once
// The colour profile of the screen the window is shown on: the one the X11 root
// window's _ICC_PROFILE property holds (set by a colour manager or a calibration
// tool), else none, which stands for sRGB. Read once, on first use.
#include "engine/color/iccprofile.h"

const iecolor::TICCBytes& DisplayProfile();

class QImage;
// Turns a picture whose numbers are in `photo` (empty: sRGB) into the numbers that show
// the same colours on a screen of profile `display`, in place. Pictures of 24-bit and
// 32-bit formats are turned; others are left as they are.
void ShowInScreenColours(QImage& image, const iecolor::TICCBytes& photo, const iecolor::TICCBytes& display);
