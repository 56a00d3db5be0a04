#include "photo/adjustmentpanellink.h"

#include "effects/effectslist.h"
#include "effects/programslots.h"

void TChainOnlyPanelLink::PrepareEffectsChain() {
    if (!fChain) return;
    if (!fChain->Enabled()) {
        fChain->SetEnabled(true);
        ::PrepareEffectsChain(*fChain);
        // Nothing is adjusted on a fresh chain: every slot starts switched off.
        for (int i = 0; i < fChain->Count(); ++i) fChain->Items(i).Enabled = false;
        fChain->Update(true);
        return;
    }
    const int before = fChain->Count();
    ::PrepareEffectsChain(*fChain);
    for (int i = before; i < fChain->Count(); ++i) fChain->Items(i).Enabled = false;
}
