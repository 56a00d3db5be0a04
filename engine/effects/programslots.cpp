#include "engine/effects/programslots.h"

#include <cmath>

TPreviewEffect AdjustmentSlotKind(int slot) {
    static const TPreviewEffect kinds[kAdjustmentSlotCount] = {
        peAutoEnhance, peRotate, peBrightnessContrastExposure, peLevels, peTempTintSat, peRGB,
        peHSL_,        peColorCurve, peHSLCol, peOtherEffects, peRotate, peCrop};
    return slot >= 0 && slot < kAdjustmentSlotCount ? kinds[slot] : peAll;
}

void PrepareEffectsChain(TIEImageEffectsList& chain) {
    for (int slot = chain.Count(); slot < kAdjustmentSlotCount; ++slot) chain.Add(AdjustmentSlotKind(slot));
}

int QuarterTurnsOf(double angle) {
    // As the rotation reduces its angle: to thousandths of a degree within one turn,
    // then a quarter turn for every 90 degrees beyond 45.
    double d = std::fmod(std::trunc(angle * 1000.0), 360000.0) / 1000.0;
    int turns = 0;
    while (d > 45.0) {
        d -= 90.0;
        ++turns;
    }
    while (d < -45.0) {
        d += 90.0;
        --turns;
    }
    return turns;
}

double QuarterTurnAngle(const TIEImageEffect& turn) { return turn.Enabled ? turn.Rotate_Angle : 0.0; }

void TurnCropMargins(TIEImageEffect& crop, double fromAngle, double toAngle) {
    const int turns = ((QuarterTurnsOf(toAngle) - QuarterTurnsOf(fromAngle)) % 4 + 4) % 4;
    for (int i = 0; i < turns; ++i) {
        // A counter-clockwise quarter turn: the top comes to the left, the right to the
        // top, the bottom to the right and the left to the bottom.
        const int32_t left = crop.Crop_Left;
        crop.Crop_Left = crop.Crop_Top;
        crop.Crop_Top = crop.Crop_Right;
        crop.Crop_Right = crop.Crop_Bottom;
        crop.Crop_Bottom = left;
    }
}
