/*
 * Runs one edit of a chain slot as prepare, change and commit, in that order.
 */
#include "gui/photo/adjustmentedit.h"

#include "engine/effects/effectslist.h"

bool TAdjustmentEdit::Edit(int slot, const std::function<void(TIEImageEffect&)>& change, bool immediate) {
    if (fParts.prepare) fParts.prepare();
    TIEImageEffectsList* chain = fParts.chain ? fParts.chain() : nullptr;
    if (!chain) return false;
    change(chain->Items(slot));
    // Only a commit reaches the history.
    if (fParts.commit) fParts.commit(immediate);
    return true;
}
