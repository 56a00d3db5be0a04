#include "engine/effects/programslots.h"

TPreviewEffect AdjustmentSlotKind(int slot) {
    static const TPreviewEffect kinds[kAdjustmentSlotCount] = {
        peAutoEnhance, peRotate, peBrightnessContrastExposure, peLevels, peTempTintSat, peRGB,
        peHSL_,        peColorCurve, peHSLCol, peOtherEffects, peRotate, peCrop};
    return slot >= 0 && slot < kAdjustmentSlotCount ? kinds[slot] : peAll;
}

void PrepareEffectsChain(TIEImageEffectsList& chain) {
    for (int slot = chain.Count(); slot < kAdjustmentSlotCount; ++slot) chain.Add(AdjustmentSlotKind(slot));
}
