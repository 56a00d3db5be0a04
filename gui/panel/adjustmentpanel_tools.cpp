// The adjustment panel's tools: Set Defaults, auto-enhance, the quarter turns and
// their menu items, the crop tool, the level and hue rulers, the curve editor and the
// range lists, the sepia box.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <array>
#include <cmath>

#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/panel/editnumbers.h"
#include "gui/widgets/curveeditor.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/rulerbox.h"

namespace {

// Positions of the hue ruler's two grips: minHue goes to grip 0 and maxHue to grip 1.
// cmbHSL_RangeChange looks them up by list index.
struct THuePreset {
    int minHue, maxHue;
};
// Master, Red, Yellow, Green, Cyan, Blue, Magenta; Custom keeps the grips.
constexpr THuePreset kHuePresets[7] = {{0, 0}, {335, 25}, {45, 75}, {85, 155}, {165, 195}, {215, 265}, {285, 315}};

// Buttons of one group of which at most one is down and all may be up: pressing one
// raises the others.
template <size_t N>
void RaiseOthers(QToolButton* pressed, const std::array<QToolButton*, N>& group) {
    // Releasing a button leaves the others as they are, so a second click on the down button
    // leaves the whole group up.
    if (!pressed->isChecked()) return;
    for (QToolButton* b : group)
        if (b != pressed) b->setChecked(false);
}

}  // namespace

// Each handler connected here does nothing while SkipChanges is set, so control updates made by
// the program during that time do not reach the slots through them.
void TAdjustmentPanel::ConnectTools() {
    // Each Set Defaults button passes itself, and SetDefaultsClick finds its slot from that
    // pointer.
    for (QPushButton* b : {Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9, Button10, Button11})
        connect(b, &QPushButton::clicked, this, [this, b] { SetDefaultsClick(b); });

    // The clicked auto-enhance button raises the others, then one handler reads which button is
    // down, so any button of the group lands in btAutoEnhance1Click. Each lambda captures its own
    // copy of the array.
    const std::array enhancers{fTools.btAutoEnhance1, fTools.btAutoEnhance2, fTools.btAutoEnhance3};
    for (QToolButton* b : enhancers)
        connect(b, &QToolButton::clicked, this, [this, b, enhancers] {
            RaiseOthers(b, enhancers);
            btAutoEnhance1Click();
        });
    // Same scheme for the two turn buttons: either one ends in btTurnRightClick, which checks the
    // left button first.
    const std::array turns{fTools.btTurnLeft, fTools.btTurnRight};
    for (QToolButton* b : turns)
        connect(b, &QToolButton::clicked, this, [this, b, turns] {
            RaiseOthers(b, turns);
            btTurnRightClick();
        });
    // The menu items set the buttons directly. ActionTurnNone raises both, since neither button
    // equals nullptr.
    connect(fTools.ActionTurnLeft, &QAction::triggered, this, [this] { TurnActionExecute(fTools.btTurnLeft); });
    connect(fTools.ActionTurnRight, &QAction::triggered, this, [this] { TurnActionExecute(fTools.btTurnRight); });
    connect(fTools.ActionTurnNone, &QAction::triggered, this, [this] { TurnActionExecute(nullptr); });

    connect(fTools.btCrop, &QToolButton::clicked, this, &TAdjustmentPanel::btCropClick);
    // startCrop checks btCrop before starting the tool, so the tool button appears down when the
    // tool is entered from the Select button or the menu.
    auto startCrop = [this] {
        fTools.btCrop->setChecked(true);
        btCropClick();
    };
    connect(btSelect, &QPushButton::clicked, this, startCrop);
    connect(fTools.ActionCrop, &QAction::triggered, this, startCrop);

    connect(rulLevelsIn, &TRulerBox::RulerPosChange, this, &TAdjustmentPanel::rulLevelsInRulerPosChange);
    connect(rulLevelsOut, &TRulerBox::RulerPosChange, this, &TAdjustmentPanel::rulLevelsOutRulerPosChange);
    connect(IEColorCurve1, &TColorCurveEditor::Change, this, &TAdjustmentPanel::IEColorCurve1Change);
    // The lists answer the user's choice only, never a selection made by the program.
    connect(cmbChannel, &QComboBox::activated, this, &TAdjustmentPanel::cmbChannelChange);
    connect(cmbHSL_Range, &QComboBox::activated, this, &TAdjustmentPanel::cmbHSL_RangeChange);
    connect(RulerHueRange, &TRulerBox::RulerPosChange, this, &TAdjustmentPanel::RulerHueRangeRulerPosChange);
    connect(cmbRGB_Range, &QComboBox::activated, this, &TAdjustmentPanel::cmbRGB_RangeChange);
    // toggled, unlike activated, is also emitted when the program changes the box, which is how
    // Set Defaults reaches the sepia slot.
    connect(chEnableSepia, &QCheckBox::toggled, this, &TAdjustmentPanel::chEnableSepiaClick);
}

// Set Defaults only writes controls, with the defaults of their fields; their own
// handlers then write the slots.
void TAdjustmentPanel::SetDefaultsClick(QPushButton* button) {
    // Each button maps to one slot through the table. A button not in the table leaves slot at -1,
    // and no integer pair is written for it.
    if (SkipChanges) return;
    using P = TIEImageEffectParams;
    const std::pair<QPushButton*, int> panels[] = {
        {Button2, slotLight},          {Button3, slotLevels},        {Button4, slotTint},
        {Button5, slotColorBalance},   {Button6, slotReplaceColor},  {Button7, slotColorCurve},
        {Button8, slotSepia},          {Button9, slotLensCorrection}, {Button10, slotRotate},
        {Button11, slotCrop}};
    int slot = -1;
    for (const auto& [b, s] : panels)
        if (b == button) slot = s;
    // Integer edits take the fallback stored in fIntegerPairs. The remaining edits are written per
    // slot below from a default-built effect.
    for (const TIntegerPair& pair : fIntegerPairs)
        if (pair.slot == slot) pair.edt->setText(QString::number(pair.fallback));
    // A default-constructed effect of the slot's kind supplies the values for the edits that
    // fIntegerPairs does not cover.
    const TIEImageEffect defaults(AdjustmentSlotKind(slot));
    if (slot == slotLight) {
        edtGamma2->setText(GammaText(defaults.BrightnessContrastExposure_Gamma));
    } else if (slot == slotLevels) {
        // Member pointers let one loop write all five level edits; the fields are bytes, so each
        // edit shows a value from 0 to 255.
        const std::pair<QLineEdit*, uint8_t P::*> levels[] = {
            {edtInputLow, &P::Levels_Shadow_}, {edtInputMid, &P::Levels_MidTone}, {edtInputHigh, &P::Levels_Highlight},
            {edtOutputLow, &P::Levels_OutShadow}, {edtOutputHigh, &P::Levels_OutHighlight}};
        for (const auto& [edit, field] : levels) edit->setText(QString::number(defaults.*field));
    } else if (slot == slotColorBalance) {
        // The tonal range goes back to Master in the slot too, so that the slot is off.
        cmbRGB_Range->setCurrentIndex(defaults.RGB_Range);
        // setCurrentIndex does not emit activated, so the handler is called by hand to write the
        // range into the slot.
        cmbRGB_RangeChange(defaults.RGB_Range);
    } else if (slot == slotReplaceColor) {
        // Master is index 0. The grips take the effect's default hue bounds, and the hue ruler is
        // hidden by hand because setCurrentIndex emits no activated.
        cmbHSL_Range->setCurrentIndex(0);
        RulerHueRange->SetGripsPos(0, defaults.HSL_MinHue);
        RulerHueRange->SetGripsPos(1, defaults.HSL_MaxHue);
        ShowHueRange(false);
    } else if (slot == slotColorCurve) {
        // The editor's channel and curves are reset directly; the list only follows, since
        // setCurrentIndex does not run cmbChannelChange.
        IEColorCurve1->SetChannel(defaults.ColorCurve_Channel);
        IEColorCurve1->ResetAllCurves();
        cmbChannel->setCurrentIndex(defaults.ColorCurve_Channel);
    } else if (slot == slotSepia) {
        // setChecked emits toggled when the state changes, which runs chEnableSepiaClick to write
        // the slot.
        chEnableSepia->setChecked(defaults.HSL_Col_Enabled);
    } else if (slot == slotRotate) {
        // AngleText writes the default with at most one decimal, and none when it is whole.
        edtRotateAngle->setText(AngleText(defaults.Rotate_Angle));
    } else if (slot == slotCrop) {
        const std::pair<QLineEdit*, int32_t P::*> crops[] = {
            {edtCropLeft, &P::Crop_Left}, {edtCropTop, &P::Crop_Top}, {edtCropRight, &P::Crop_Right},
            {edtCropBottom, &P::Crop_Bottom}};
        for (const auto& [edit, field] : crops) edit->setText(QString::number(defaults.*field));
    }
}

// All three auto-enhance buttons arrive here, and after RaiseOthers at most one is down. Button 1
// gives method 0, button 2 gives 1, button 3 gives 4, and all up gives -1.
void TAdjustmentPanel::btAutoEnhance1Click() {
    if (SkipChanges) return;
    Guarded([&] {
        fEdit.Edit(
            slotAutoEnhance,
            [&](TIEImageEffect& e) {
                e.AutoEnhance_Method = fTools.btAutoEnhance1->isChecked()   ? 0
                                       : fTools.btAutoEnhance2->isChecked() ? 1
                                       : fTools.btAutoEnhance3->isChecked() ? 4
                                                                            : -1;
            },
            true);
    });
}

// Both turn buttons and all three turn menu items arrive here. The left button is tested first,
// and both up gives angle 0.
void TAdjustmentPanel::btTurnRightClick() {
    if (SkipChanges) return;
    Guarded([&] {
        // The turn the picture had, before the buttons switch the slot.
        const bool slotted = fChain && fChain->Enabled() && fChain->Count() > slotCrop;
        // Without an enabled chain long enough to hold the crop slot, the previous turn counts as
        // 0.
        const double before = slotted ? QuarterTurnAngle(fChain->Item(slotQuarterTurn)) : 0.0;
        fEdit.Edit(slotQuarterTurn, [&](TIEImageEffect& e) {
            // Each branch also checks the matching menu item, so the menu always agrees with the
            // buttons after a turn.
            if (fTools.btTurnLeft->isChecked()) {
                e.Rotate_Angle = 90.0;
                fTools.ActionTurnLeft->setChecked(true);
            } else if (fTools.btTurnRight->isChecked()) {
                e.Rotate_Angle = -90.0;
                fTools.ActionTurnRight->setChecked(true);
            } else {
                e.Rotate_Angle = 0.0;
                fTools.ActionTurnNone->setChecked(true);
            }
            e.Rotate_AndCrop = false;
            e.Rotate_Antialias = ierFast;
            // The crop was drawn on the picture as it was turned: it turns along, so that
            // it keeps the same part of the photo, and its boxes show it.
            if (fChain->Count() > slotCrop) {
                TIEImageEffect& crop = fChain->Items(slotCrop);
                TurnCropMargins(crop, before, QuarterTurnAngle(e));
                const std::pair<QLineEdit*, int32_t> margins[] = {{edtCropLeft, crop.Crop_Left},
                                                                  {edtCropTop, crop.Crop_Top},
                                                                  {edtCropRight, crop.Crop_Right},
                                                                  {edtCropBottom, crop.Crop_Bottom}};
                // The boxes are written from the turned margins after the slot is changed, so they
                // show what the slot now holds.
                for (const auto& [edit, margin] : margins) {
                    edit->setText(QString::number(margin));
                    NoteReading(edit, slotCrop, true);
                }
            }
        });
    });
}

// setChecked does not emit clicked, so RaiseOthers never runs here. Both buttons are set
// explicitly (nullptr leaves both up), then the turn is applied as if a button had been clicked.
void TAdjustmentPanel::TurnActionExecute(QToolButton* down) {
    fTools.btTurnLeft->setChecked(down == fTools.btTurnLeft);
    fTools.btTurnRight->setChecked(down == fTools.btTurnRight);
    btTurnRightClick();
}

// --- crop tool ---

void TAdjustmentPanel::btCropClick() {
    TImageView* view = fTools.view;
    // Without a picture in the view the crop tool does not start.
    if (SkipChanges || view->IEBitmap().IsEmpty()) return;
    // The margins go to 0 (the slot turns off) and the whole photo shows at once.
    for (QLineEdit* e : {edtCropLeft, edtCropTop, edtCropRight, edtCropBottom}) e->setText("0");
    // The bitmap is read only after this update, so the selection and its aspect ratio follow the
    // picture as shown now.
    view->Update();
    const QString hint = Tr("Select crop area and press ENTER to apply, or ESC to cancel");
    // The message box appears on the first crop in this panel's lifetime only; the hint on the
    // view shows every time.
    if (!fCropHintShown) {
        ShowTranslatedMessage(hint, TMsgDlgType::mtInformation, QMessageBox::Ok);
        fCropHintShown = true;
    }
    const TIEBitmap& shown = view->IEBitmap();
    // The selection keeps the shown image's width-to-height ratio and starts covering all of it.
    // An 800 by 600 image gives ratio 1.333 and a selection from (0, 0) of 800 by 600.
    view->SetSelectionAspectRatio(double(shown.Width()) / shown.Height());
    view->SetMouseInteract(TImageView::miSelect);
    view->SetSelection(QRect(0, 0, shown.Width(), shown.Height()));
    view->SetHint(hint);
    view->ShowHint(true);
}

// Returns true when the key was consumed. Without a selection every key is passed on. Enter turns
// the selection into margins. Escape drops it, leaving the margins at the zeros btCropClick wrote.
bool TAdjustmentPanel::CropKeyDown(int key) {
    TImageView* view = fTools.view;
    if (!view->HasSelection()) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The selection on the shown image becomes margins in full-size pixels.
        const QRect s = view->Selection();
        // Example: an 800 by 600 preview with factor 2.5 and a selection at (100, 50) sized 400 by
        // 300 gives left 250 and top 125. Right is (800 - 100 - 400) * 2.5 = 750 and bottom is
        // (600 - 50 - 300) * 2.5 = 625. Without a factor callback the preview counts as full size.
        const double f = fTools.previewToFullFactor ? fTools.previewToFullFactor() : 1.0;
        const int W = view->IEBitmap().Width(), H = view->IEBitmap().Height();
        edtCropLeft->setText(QString::number(std::lrint(s.x() * f)));
        edtCropTop->setText(QString::number(std::lrint(s.y() * f)));
        edtCropRight->setText(QString::number(std::lrint((W - s.x() - s.width()) * f)));
        edtCropBottom->setText(QString::number(std::lrint((H - s.y() - s.height()) * f)));
        EndCropSelection();
        return true;
    }
    if (key == Qt::Key_Escape) {
        EndCropSelection();
        return true;
    }
    return false;
}

// Leaves the crop tool: the selection and its hint go, the mouse returns to scrolling.
void TAdjustmentPanel::EndCropSelection() {
    TImageView* view = fTools.view;
    view->Deselect();
    view->ShowHint(false);
    view->SetMouseInteract(TImageView::miNone);
    // scrollMode is optional; without it the view is only left with no mouse interaction.
    if (fTools.scrollMode) fTools.scrollMode();
}

// --- rulers, curve, lists, sepia ---

void TAdjustmentPanel::rulLevelsInRulerPosChange(int grip, double pos) {
    // Grip 0 feeds the low edit, 1 the mid and 2 the high. The outer grips truncate and the middle
    // one rounds, so 12.7 gives 12 on an outer grip and 13 on the middle one.
    if (SkipChanges) return;
    if (grip == 0) edtInputLow->setText(QString::number(int(pos)));
    if (grip == 1) edtInputMid->setText(QString::number(std::lrint(pos)));
    if (grip == 2) edtInputHigh->setText(QString::number(int(pos)));
}

void TAdjustmentPanel::rulLevelsOutRulerPosChange(int grip, double pos) {
    if (SkipChanges) return;
    // The output ruler has two grips, low and high, both truncated: 254.9 gives 254.
    if (grip == 0) edtOutputLow->setText(QString::number(int(pos)));
    if (grip == 1) edtOutputHigh->setText(QString::number(int(pos)));
}

void TAdjustmentPanel::IEColorCurve1Change() {
    if (SkipChanges) return;
    Guarded([&] {
        // The slot is on exactly when the editor's curve differs from identity.
        fEdit.Edit(slotColorCurve, [&](TIEImageEffect& e) {
            e.ColorCurve_CurvePoints =
                IEColorCurve1->IsIdentity() ? std::string() : IEColorCurve1->WriteCurveToStr().toStdString();
            e.ColorCurve_Channel = TIECurveChannel(IEColorCurve1->Channel());
        });
    });
}

// Unlike the other slot writers, this one sets the field in place through Slot and asks for a
// preview itself. That happens only when the chain is on and long enough to hold the curve slot;
// otherwise only the editor changes channel.
void TAdjustmentPanel::cmbChannelChange(int index) {
    if (SkipChanges) return;
    IEColorCurve1->SetChannel(index);
    if (fChain && fChain->Enabled() && fChain->Count() > slotColorCurve) {
        Slot(slotColorCurve).ColorCurve_Channel = TIECurveChannel(IEColorCurve1->Channel());
        RequestPreviewUpdate(false);
    }
}

void TAdjustmentPanel::cmbHSL_RangeChange(int index) {
    if (SkipChanges) return;
    // Index 0 hides the hue ruler and puts both grips at 0. Indexes 1 to 6 show it and move the
    // grips to the preset, so Yellow (index 2) gives 45 and 75. Index 7 and above keep the grips,
    // and -1 hides the ruler without moving them.
    ShowHueRange(index > 0);
    if (index >= 0 && index < 7) {
        RulerHueRange->SetGripsPos(0, kHuePresets[index].minHue);
        RulerHueRange->SetGripsPos(1, kHuePresets[index].maxHue);
    }
}

void TAdjustmentPanel::RulerHueRangeRulerPosChange(int grip, double pos) {
    if (SkipChanges) return;
    Guarded([&] {
        // Grip 0 sets the lower hue and grip 1 the upper, rounded to whole values: 334.6 gives
        // 335.
        fEdit.Edit(slotReplaceColor, [&](TIEImageEffect& e) {
            if (grip == 0) e.HSL_MinHue = int32_t(std::lrint(pos));
            if (grip == 1) e.HSL_MaxHue = int32_t(std::lrint(pos));
        });
    });
}

void TAdjustmentPanel::cmbRGB_RangeChange(int index) {
    if (SkipChanges) return;
    Guarded([&] {
        // The list index goes into the slot unchanged.
        fEdit.Edit(slotColorBalance, [&](TIEImageEffect& e) { e.RGB_Range = index; });
    });
}

void TAdjustmentPanel::chEnableSepiaClick() {
    if (SkipChanges) return;
    Guarded([&] {
        // The sepia controls are refreshed before the slot is written from the box's state.
        UpdateSepiaControls();
        fEdit.Edit(slotSepia, [&](TIEImageEffect& e) { e.HSL_Col_Enabled = chEnableSepia->isChecked(); });
    });
}
