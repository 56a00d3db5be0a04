#pragma once
// The twelve adjustment slots of the main view's chain: one record per panel control
// group, at a fixed index that is also its rendering order.
#include "engine/effects/effectslist.h"

enum TAdjustmentSlot : int {
    slotAutoEnhance = 0,      // peAutoEnhance: the three enhancement buttons
    slotQuarterTurn = 1,      // peRotate: turn left / right
    slotLight = 2,            // peBrightnessContrastExposure
    slotLevels = 3,           // peLevels
    slotTint = 4,             // peTempTintSat
    slotColorBalance = 5,     // peRGB
    slotReplaceColor = 6,     // peHSL_
    slotColorCurve = 7,       // peColorCurve
    slotSepia = 8,            // peHSLCol
    slotLensCorrection = 9,   // peOtherEffects, method 23
    slotRotate = 10,          // peRotate: the straightening angle
    slotCrop = 11,            // peCrop
    kAdjustmentSlotCount = 12,
};

// The kind of each slot, in slot order.
TPreviewEffect AdjustmentSlotKind(int slot);

// Appends the slots that are missing at the end of the chain (a chain of 0 records
// gets all twelve, with default parameters).
void PrepareEffectsChain(TIEImageEffectsList& chain);

// The number of counter-clockwise quarter turns that the rotation by `angle` degrees
// makes before any finer angle (the reduction of the rotation itself: 90 gives 1, -90
// gives -1, 180 gives 2, 360 gives 0).
int QuarterTurnsOf(double angle);

// The angle by which the quarter-turn slot turns the picture: its angle while it is on,
// else 0.
double QuarterTurnAngle(const TIEImageEffect& turn);

// The crop margins are measured on the picture as the quarter turn leaves it. When the
// turn changes from one angle to another, the margins turn with the picture (each side
// takes the margin of the side that comes to its place), so that the crop keeps the same
// part of the photo. Angles that differ by whole turns leave the margins as they are.
void TurnCropMargins(TIEImageEffect& crop, double fromAngle, double toAngle);
