#pragma once
// A crop is stored in pixels of the photo it was made on. Pasted onto a photo of
// another size or shape it is scaled, so that it cuts the same part of the picture
// there: a crop of 3522 x 2348 pasted onto 1600 x 1067 keeps its proportions of each
// side instead of leaving a corner. The margins apply after the quarter turn, so each
// photo's size is taken as its chain turns it.
#include <optional>
#include <string>

#include "engine/imageio/imageio.h"

class TIEImageEffectsList;

// The size a photo decodes to, upright, at full size; none when it cannot be read.
// JPEG and camera RAW files tell it from their headers without decoding the pixels;
// other files are decoded.
std::optional<TIESize> IEReadUprightSize(const std::string& path);

// Scales the crop margins of `target` (a chain with all twelve slots, the pasted crop
// in it) from the source photo's size to the target photo's: left and right by the
// ratio of the widths, top and bottom by that of the heights, as each chain's quarter
// turn leaves the photo, rounded (halves to even). Nothing changes when a size is
// unknown or empty. The other pasted settings (lens, straightening angle) are in
// degrees and percent, not pixels, and carry over as they are.
void ScalePastedCrop(TIEImageEffectsList& target, const TIEImageEffectsList& source, TIESize sourceUpright,
                     TIESize targetUpright);
