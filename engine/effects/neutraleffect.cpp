/*
 * Scans the field table for switching fields of the record's kind. The first non-neutral value
 * returns false, and a kind with no such field also yields false.
 */
#include "engine/effects/neutraleffect.h"

#include "engine/effects/effectfields.h"

bool IsNeutralEffect(const TIEImageEffect& e) {
    bool any = false;
    for (const iefields::FieldInfo& f : iefields::Fields()) {
        if (!f.switches || f.group != e.Operation) continue;
        any = true;
        const bool neutral = f.neutral ? f.neutral(e) : f.number(e) == iefields::DefaultOf(f);
        if (!neutral) return false;
    }
    return any;
}
