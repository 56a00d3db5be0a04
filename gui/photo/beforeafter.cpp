/*
 * Switches the view between the developed image and the unadjusted bitmap the chain renders from,
 * using a tool button or the backslash key. Both go through ShowBefore. While the key is held,
 * toggling the button does nothing, and letting the key go falls back to the button's state.
 */
#include "gui/photo/beforeafter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "engine/effects/effectslist.h"
#include "gui/widgets/bitmapimage.h"
#include "gui/widgets/imageview.h"

TBeforeAfter::TBeforeAfter(TImageView* view, QToolButton* toggle, QObject* parent)
    : QObject(parent), fView(view), fToggle(toggle) {
    connect(fToggle, &QToolButton::toggled, this, [this](bool down) {
        if (!fKeyHeld) ShowBefore(down);
    });
    // A render or another photo ends the comparison.
    connect(fView, &TImageView::DevelopedShownAgain, this, [this] {
        fKeyHeld = false;
        fToggle->setChecked(false);
    });
}

void TBeforeAfter::ShowBefore(bool before) {
    if (!before) {
        fView->ShowDeveloped();
        return;
    }
    TIEBitmap& bitmap = fView->IEBitmap();
    if (bitmap.IsEmpty() || !HasEffectsChain(bitmap) || !EffectsChain_Enabled(bitmap)) return;  // nothing applied
    TIEImageEffectsList& chain = EffectsChain(bitmap);
    // The chain renders from its proxy when it keeps one, else from the original.
    const TIEBitmap* unadjusted = chain.FastPreviewBitmap();
    if (!unadjusted && chain.HasOriginalBitmap()) unadjusted = &chain.OriginalBitmap();
    if (!unadjusted || unadjusted->IsEmpty()) return;
    fView->ShowUnadjusted(BitmapToQImage(*unadjusted));
}

bool TBeforeAfter::HandleKey(QKeyEvent* key, bool down) {
    // Auto-repeat is ignored, so a held key does not toggle the view again.
    if (key->key() != Qt::Key_Backslash || key->isAutoRepeat()) return false;
    QWidget* focus = QApplication::focusWidget();
    // A backslash typed into a text box or spin box stays with that box.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)) return false;
    fKeyHeld = down;
    ShowBefore(down || fToggle->isChecked());
    return true;
}
