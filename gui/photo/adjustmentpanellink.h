#pragma once
// What opening a photo asks of the adjustment panel. The open photo calls the panel
// through this small interface, so that it does not depend on the panel's class.
#include <functional>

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

// The stand-in used until the panel binds its controls: it keeps the chain's records
// as they are (a fresh chain gets its twelve slots, all switched off) and shows the
// source image in the levels histogram through the given function.
class TChainOnlyPanelLink : public TAdjustmentPanelLink {
public:
    using TShowSource = std::function<void(const TIEBitmap& image)>;
    explicit TChainOnlyPanelLink(TShowSource showSource) : fShowSource(std::move(showSource)) {}
    void SetChain(TIEImageEffectsList* chain) override { fChain = chain; }
    void UpdateAdjustmentPanel() override {}
    void SetSourceImage(const TIEBitmap& image) override {
        if (fShowSource) fShowSource(image);
    }
    void PrepareEffectsChain() override;

private:
    TShowSource fShowSource;
    TIEImageEffectsList* fChain = nullptr;
};
