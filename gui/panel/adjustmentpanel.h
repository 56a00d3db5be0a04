#pragma once
// TAdjustmentPanel: the ten adjustment category panels (Light to Crop) with their
// controls, and the tool strip buttons and menu items that edit the chain's slots
// (auto-enhance, quarter turns, crop). Every control reads and writes one field of one
// of the twelve slots of the shown photo's chain; a change asks the window for a
// re-render through PreviewUpdateRequested, which the window debounces.
//
// In every track bar and edit pair the edit is the master: the track bar only writes
// the edit's text, and the edit's handler writes the slot. SkipChanges keeps the
// handlers quiet while the panel itself writes its controls.
//
// GUI thread only.
#include <QHash>
#include <QObject>
#include <QVector>
#include <functional>
#include <string_view>

#include "engine/effects/effect.h"
#include "gui/photo/adjustmentedit.h"
#include "gui/photo/adjustmentpanellink.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TCategoryPanel;
class TCategoryPanelGroup;
class TColorCurveEditor;
class THistogramBox;
class TIEBitmap;
class TIEGradientBar;
class TIEImageEffectsList;
class TImageView;
class TRulerBox;
struct TPanelGrid;

class TAdjustmentPanel : public QObject, public TAdjustmentPanelLink {
    Q_OBJECT
public:
    // What the panel uses of the window around it: the view and its tool strip and menu.
    struct TWindowTools {
        TImageView* view = nullptr;
        QToolButton *btTurnLeft = nullptr, *btTurnRight = nullptr, *btCrop = nullptr;
        QToolButton *btAutoEnhance1 = nullptr, *btAutoEnhance2 = nullptr, *btAutoEnhance3 = nullptr;
        QAction *ActionTurnNone = nullptr, *ActionTurnLeft = nullptr, *ActionTurnRight = nullptr, *ActionCrop = nullptr;
        // Full-size pixels per shown pixel of the open photo.
        std::function<double()> previewToFullFactor;
        // Puts the Scroll button down and runs its click (ends the crop tool).
        std::function<void()> scrollMode;
    };

    // Creates the ten category panels at the end of the group.
    TAdjustmentPanel(TCategoryPanelGroup* group, TWindowTools tools, QObject* parent);
    ~TAdjustmentPanel() override;

    // The chain of the view's bitmap (it may be disabled); null detaches the panel.
    void SetChain(TIEImageEffectsList* chain) override;
    TIEImageEffectsList* Chain() const { return fChain; }
    // Shows the chain in every control (the defaults for a disabled chain).
    void UpdateAdjustmentPanel() override;
    // The photo behind the curve editor and the levels histogram.
    void SetSourceImage(const TIEBitmap& image) override;
    // Enables the chain with its twelve slots when it is off, then switches every slot
    // on or off by what the panel shows.
    void PrepareEffectsChain() override;
    void UpdateSepiaControls();
    void TranslateInterface();

    // The crop tool: start (tool strip, menu, "Select..."), and Enter or Esc while the
    // view holds the selection. CropKeyDown tells whether it used the key.
    void btCropClick();
    bool CropKeyDown(int key);
    void EndCropSelection();
    bool CropHintShown() const { return fCropHintShown; }

    const QVector<TCategoryPanel*>& CategoryPanels() const { return fPanels; }

    bool SkipChanges = false;

    // --- controls, under their object names ---
    TCategoryPanel *catpanBrightnessContrastExposure = nullptr, *catpanLevels = nullptr, *catpanTempTintSat = nullptr,
                   *catpanColorBalance = nullptr, *catpanReplaceColor = nullptr, *catpanCurve = nullptr,
                   *catpanSepia = nullptr, *catpanLensCorrectionsDistortion = nullptr, *catpanRotate = nullptr,
                   *catPanCrop = nullptr;
    // Light
    QLabel *LabelExposure = nullptr, *Label103 = nullptr, *LabelHighlights = nullptr, *LabelShadows = nullptr,
           *LabelMidtones = nullptr, *lblGammaHeading = nullptr;
    QSlider *trkExposure = nullptr, *trkContrast = nullptr, *trkHighlights = nullptr, *trkShadows = nullptr,
            *trkMidtones = nullptr, *trkGamma2 = nullptr;
    QLineEdit *edtExposure = nullptr, *edtContrast = nullptr, *edtHighlights = nullptr, *edtShadows = nullptr,
              *edtMidtones = nullptr, *edtGamma2 = nullptr;
    // Levels
    QLabel *lblInputLevels = nullptr, *lblOutputLevels = nullptr;
    THistogramBox* hstLevels = nullptr;
    TRulerBox *rulLevelsIn = nullptr, *rulLevelsOut = nullptr;
    TIEGradientBar* IEGradientBar1 = nullptr;
    QLineEdit *edtInputLow = nullptr, *edtInputMid = nullptr, *edtInputHigh = nullptr, *edtOutputLow = nullptr,
              *edtOutputHigh = nullptr;
    // Tint
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QSlider *trkTemp = nullptr, *trkTint = nullptr, *trkSat = nullptr;
    QLineEdit *edtTemp = nullptr, *edtTint = nullptr, *edtSat = nullptr;
    // Color Balance
    QLabel *lblRange = nullptr, *lblRed = nullptr, *lblGreen = nullptr, *lblBlue = nullptr;
    QComboBox* cmbRGB_Range = nullptr;
    QSlider *trkRed = nullptr, *trkGreen = nullptr, *trkBlue = nullptr;
    QLineEdit *edtRed = nullptr, *edtGreen = nullptr, *edtBlue = nullptr;
    // Replace Color
    QLabel *Label16 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    QComboBox* cmbHSL_Range = nullptr;
    QLabel* Image1 = nullptr;
    TRulerBox* RulerHueRange = nullptr;
    QSlider *trkHue = nullptr, *trkSaturation = nullptr, *trkLuminosity = nullptr;
    QLineEdit *edtHue = nullptr, *edtSaturation = nullptr, *edtLuminosity = nullptr;
    // Color Curve
    QLabel* Label10 = nullptr;
    QComboBox* cmbChannel = nullptr;
    TColorCurveEditor* IEColorCurve1 = nullptr;
    // Sepia
    QCheckBox* chEnableSepia = nullptr;
    QLabel *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    QSlider *trkHueSepia = nullptr, *trkSaturationSepia = nullptr, *trkLuminocitySepia = nullptr;
    QLineEdit *edtHueSepia = nullptr, *edtSatSepia = nullptr, *edtLuminocitySepia = nullptr;
    // Lens Corrections
    QLabel *Label11 = nullptr, *Label12 = nullptr;
    QSlider *trkIntensityLens = nullptr, *trkScale1 = nullptr;
    QLineEdit *edtIntensityLens = nullptr, *edtScale1 = nullptr;
    // Rotate
    QLabel* Label13 = nullptr;
    QSlider* trkAngle = nullptr;
    QLineEdit* edtRotateAngle = nullptr;
    // Crop
    QLabel *lbCropLeft = nullptr, *lbCropTop = nullptr, *lbCropRight = nullptr, *lbCropBottom = nullptr;
    QLineEdit *edtCropLeft = nullptr, *edtCropTop = nullptr, *edtCropRight = nullptr, *edtCropBottom = nullptr;
    QPushButton* btSelect = nullptr;
    // "Set Defaults" of the panels Light (Button2) to Crop (Button11).
    QPushButton *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr,
                *Button7 = nullptr, *Button8 = nullptr, *Button9 = nullptr, *Button10 = nullptr, *Button11 = nullptr;

signals:
    // A slot changed: the window renders the view again (immediate only for
    // auto-enhance).
    void PreviewUpdateRequested(bool immediate);

private:
    // An integer edit with its track bar (or none), bound to one field of one slot.
    struct TIntegerPair {
        QSlider* trk;
        QLineEdit* edt;
        int slot;
        int32_t TIEImageEffectParams::*field;
        int fallback;      // the field's default
        bool switches;     // the field can switch its slot on
    };

    void CreateControls(TCategoryPanelGroup* group);
    // A caption | track bar | edit row for the field M of a slot, with the range,
    // step, default and caption of the field's control; integer fields are bound too.
    template <auto M>
    void FieldRow(TPanelGrid& g, QLabel*& label, const char* labelName, QSlider*& trk, const char* trkName,
                  QLineEdit*& edt, const char* edtName, int slot, bool colon = true);
    void ConnectControls();
    void ConnectTools();

    // Slot access; the panel keeps the chain at twelve records while it is enabled.
    TIEImageEffect& Slot(int slot);
    bool SlotEnabledByPanel(int slot) const;
    // The slots' switches follow the records just changed, then the window renders.
    void RequestPreviewUpdate(bool immediate) {
        UpdateSlotSwitches();
        emit PreviewUpdateRequested(immediate);
    }
    // Sets every slot's Enabled by SlotEnabledByPanel.
    void UpdateSlotSwitches();
    // An edit's handler read its text: `shown` tells whether the text is the panel's
    // own spelling of the value the slot received. A text that is not (typed garbage,
    // an empty box, a level beyond a byte) keeps the slot on, as the panel always
    // did; showing a chain clears every such note.
    void NoteReading(const QLineEdit* edt, int slot, bool shown);
    // Runs a handler with SkipChanges set, clearing it on every path; an error reaches
    // the user as a message.
    void Guarded(const std::function<void()>& handler);

    // Handlers (Part of the binding).
    void TrackBarChange(QSlider* trk, QLineEdit* edt);
    void trkGamma2Change();
    void trkAngleChange();
    void IntegerEditChange(const TIntegerPair& pair);
    void edtGamma2Change();
    void edtRotateAngleChange();
    void LevelEditChange(QLineEdit* edt, uint8_t TIEImageEffectParams::*field, int fallback, TRulerBox* ruler, int grip);
    void CropEditChange(QLineEdit* edt, int32_t TIEImageEffectParams::*field);

    // Handlers of the tools.
    void SetDefaultsClick(QPushButton* button);
    void btAutoEnhance1Click();
    void btTurnRightClick();
    void TurnActionExecute(QToolButton* down);
    void rulLevelsInRulerPosChange(int grip, double pos);
    void rulLevelsOutRulerPosChange(int grip, double pos);
    void IEColorCurve1Change();
    void cmbChannelChange(int index);
    void cmbHSL_RangeChange(int index);
    void RulerHueRangeRulerPosChange(int grip, double pos);
    void cmbRGB_RangeChange(int index);
    void chEnableSepiaClick();
    void ShowHueRange(bool visible);
    void ShowLevels(const TIEImageEffect& levels);
    void ShowDefaults();

    TWindowTools fTools;
    TIEImageEffectsList* fChain = nullptr;
    // Every write of a control to its slot is one edit step through here.
    TAdjustmentEdit fEdit{{[this] { return fChain; }, [this] { PrepareEffectsChain(); },
                           [this](bool immediate) { RequestPreviewUpdate(immediate); }}};
    QVector<TCategoryPanel*> fPanels;
    QVector<TIntegerPair> fIntegerPairs;
    // The labels that show a field's caption (translated by TranslateInterface).
    struct TFieldLabel {
        QLabel* label;
        std::string_view caption;
        bool colon;
    };
    QVector<TFieldLabel> fFieldLabels;
    // Edits whose text is not the spelling of their slot's value, with that slot.
    QHash<const QLineEdit*, int> fUnreadTexts;
    bool fCropHintShown = false;
};
