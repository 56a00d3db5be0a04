#pragma once
// The colour profile of the screen the window is shown on: the one the X11 root
// window's _ICC_PROFILE property holds (set by a colour manager or a calibration
// tool), else none, which stands for sRGB. Read once, on first use.
#include "engine/color/iccprofile.h"

const iecolor::TICCBytes& DisplayProfile();
