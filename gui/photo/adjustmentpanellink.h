#pragma once
// What opening a photo asks of the adjustment panel. The open photo calls the panel
// through this small interface, so that it does not depend on the panel's class.
class TIEBitmap;
class TIEImageEffectsList;

class TAdjustmentPanelLink {
public:
    virtual ~TAdjustmentPanelLink() = default;
    // The chain the panel edits (the view's bitmap's, which may be disabled).
    virtual void SetChain(TIEImageEffectsList* chain) = 0;
    // Shows the chain's values in every control (the defaults for a disabled chain).
    virtual void UpdateAdjustmentPanel() = 0;
    // The curve editor's source and the levels histogram.
    virtual void SetSourceImage(const TIEBitmap& image) = 0;
    // Enables the chain with its twelve slots when it is off, then switches each slot
    // on or off by what the panel shows.
    virtual void PrepareEffectsChain() = 0;
};
