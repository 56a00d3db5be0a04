#pragma once
// Whether an adjustment record changes anything: the rule that switches the
// adjustment slots on and off, judged on the record's values alone, so that the panel
// and the command line agree on it.
#include "engine/effects/effect.h"

// True when every field of the record's kind that can switch its slot on holds its
// neutral value (the field table marks them: the Light amounts and gamma, the five
// levels, the tint, colour balance and replace-colour amounts with the tonal range,
// the curve text, the sepia switch, the lens amounts, the rotation angle and the
// crop margins). Fields that only qualify those amounts (the hue window, the sepia
// colour) never switch a slot on.
//
// False for kinds that declare no such field: auto-enhance (its default method is a
// method; the tool strip's buttons say whether it is on) and the kinds the program
// never selects.
bool IsNeutralEffect(const TIEImageEffect& e);
