#pragma once
// TAdjustmentEdit: one edit step of the open photo's adjustments. Edit opens it (the
// chain gets its twelve slots when it has none, and every slot is switched on or off
// by what the panel shows), lets the change write the record of the slot it names,
// and commits it. The commit is what the undo history and the preview render listen
// to; the sidecars are saved from the committed records at the next save point.
//
// GUI thread only.
#include <functional>

class TIEImageEffect;
class TIEImageEffectsList;

class TAdjustmentEdit {
public:
    struct TParts {
        std::function<TIEImageEffectsList*()> chain;  // the open photo's chain, null without one
        std::function<void()> prepare;                // the slots and their on/off state
        std::function<void(bool immediate)> commit;   // the step is done
    };
    explicit TAdjustmentEdit(TParts parts) : fParts(std::move(parts)) {}

    // False (and nothing committed) when there is no chain to edit.
    bool Edit(int slot, const std::function<void(TIEImageEffect&)>& change, bool immediate = false);

private:
    TParts fParts;
};
