/*
 * Shows and edits the RAW decoding options of a TIOParams record in a category panel.
 * CreateControls builds the grid and fills it from the record through UpdateRAWPanel before
 * Connect attaches any handler. After that, each check box and list writes its own field, while
 * gamma, gamma slope and brightness each pair a slider with a text box. Typing moves the slider,
 * the slider writes the record and rewrites the box, and the SkipChanges flag keeps the panel's
 * own writes from running the handlers again. Every change to the record or the engine ends in
 * RAWSettingsChanged.
 */
#include "gui/panel/rawpanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/base/rounding.h"
#include "gui/i18n/tr.h"
#include "engine/imageio/ioparams.h"
#include "gui/widgets/categorypanel.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The slider position for a value: rounded (ties to even) or truncated, within the
// slider's range. Values outside every range (a box reading 0 gives 100 / 0) end at
// the nearer end.
int SliderPosition(const QSlider* slider, double position, bool truncate) {
    // A NaN position keeps the slider where it is.
    if (std::isnan(position)) return slider->value();
    position = std::clamp(position, double(slider->minimum()), double(slider->maximum()));
    // Example: 101.0 on a 1 to 100 slider ends at 100; 45.5 gives 46 when rounded and 45 when
    // truncated.
    return truncate ? ie::Trunc32(position) : ie::Round32(position);
}

// A box's number in the user's locale, or the box's default when it is none.
double BoxValue(const QString& text, double fallback) {
    bool ok = false;
    // Empty or non-numeric text and non-finite values give the fallback. The decimal point follows
    // the application's default locale.
    const double value = QLocale().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : fallback;
}

}  // namespace

// Two decimals in the default locale: 2.2222 shows as "2.22" in English.
QString RAWBoxText(double value) { return QLocale().toString(value, 'f', 2); }

TRAWPanel::TRAWPanel(TCategoryPanel* panel, TIOParams& params) : QObject(panel), catpanRAW(panel), fParams(params) {
    // Controls are built and filled before any handler is connected, so the first fill writes
    // nothing back to the record.
    CreateControls();
    Connect();
}

void TRAWPanel::CreateControls() {
    QWidget* content = catpanRAW->Content();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto list = [&](QLabel*& label, const char* labelName, const char* caption, const char* name, const QStringList& items) {
        label = Named(new QLabel(caption, content), labelName);
        auto* combo = Named(new QComboBox(content), name);
        combo->addItems(items);
        // The list takes the column's width rather than its longest entry's, which in
        // some languages is wider than the panel; the open list still shows them whole.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The list is at least five characters wide, however narrow the column.
        combo->setMinimumContentsLength(5);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1, 1, 2);
        ++row;
        return combo;
    };
    auto check = [&](const char* name, const char* caption) {
        auto* box = Named(new QCheckBox(caption, content), name);
        grid->addWidget(box, row++, 0, 1, 3);
        return box;
    };
    // Slider rows start at their lowest position with empty boxes; UpdateRAWPanel at the end of
    // CreateControls sets both from the record.
    auto slider = [&](QLabel*& label, const char* labelName, const char* caption, QSlider*& track, const char* trackName,
                      int min, int max, int position, QLineEdit*& box, const char* boxName, const char* text) {
        label = Named(new QLabel(caption, content), labelName);
        track = Named(new QSlider(Qt::Horizontal, content), trackName);
        track->setRange(min, max);
        track->setSingleStep(1);
        track->setPageStep(10);
        track->setTickPosition(QSlider::NoTicks);
        track->setValue(position);
        box = Named(new QLineEdit(text, content), boxName);
        box->setFixedWidth(52);
        box->setAlignment(Qt::AlignRight);
        grid->addWidget(label, row, 0);
        grid->addWidget(track, row, 1);
        grid->addWidget(box, row, 2);
        ++row;
    };

    cmbEngine = list(lblEngine, "lblEngine", "Engine:", "cmbEngine", {"LibRaw", "Embedded preview", "Legacy (DCRaw)"});
    cmbSize = list(lblSize, "lblSize", "Size:", "cmbSize", {"JPEG Thumbnail", "Embedded JPEG", "Half size RAW", "Full size RAW"});
    cmbSize->setCurrentIndex(3);
    chkAutoAdjustColors = check("chkAutoAdjustColors", "Auto Adjust Colors");
    chkUseAutoWB = check("chkUseAutoWB", "Auto White Balance");
    chkUseCameraWB = check("chkUseCameraWB", "Use Camera WB");
    chkQuickInterpolate = check("chkQuickInterpolate", "Quick Interpolate");
    chkFourColorRGB = check("chkFourColorRGB", "Four Color RGB");
    chkAutoBright = check("chkAutoBright", "Auto Brightness");
    cmbColorSpace = list(lblColorSpace, "lblColorSpace", "Color Space:", "cmbColorSpace",
                         {"Raw", "SRGB", "Adobe", "Wide", "ProPhoto", "XYZ"});
    cmbHighlight_ = list(Label6_, "Label6_", "Highlight:", "cmbHighlight_",
                         {"Clip", "Unclip", "Blend", "Rebuild1", "Rebuild2", "Rebuild3", "Rebuild4", "Rebuild5", "Rebuild6",
                          "Rebuild7"});
    cmbInterpolation = list(Label7_, "Label7_", "Interpolation:", "cmbInterpolation", {"Linear", "VNG", "PPG", "AHD", "DCB"});
    slider(lblGamma_, "lblGamma_", "Gamma:", trkGamma, "trkGamma", 1, 100, 1, EdtGamma, "EdtGamma", "");
    slider(Label101, "Label101", "Gamma Slope:", trkGammaSlope, "trkGammaSlope", 0, 100, 0, EdtGammaSlope, "EdtGammaSlope", "");
    slider(Label102, "Label102", "Bright:", trkBright, "trkBright", 0, 20, 0, EdtBright, "EdtBright", "");
    Button1 = Named(new QPushButton("Set Defaults", content), "Button1");
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(Button1);
    grid->addLayout(line, row++, 0, 1, 3);
    UpdateRAWPanel();
}

void TRAWPanel::Connect() {
    // Each check box is tied to its bool field by member pointer. toggled passes the new state,
    // which OptionChange writes only when SkipChanges is clear.
    const std::pair<QCheckBox*, bool TIOParams::*> switches[] = {
        {chkAutoAdjustColors, &TIOParams::RAW_AutoAdjustColors}, {chkUseAutoWB, &TIOParams::RAW_UseAutoWB},
        {chkUseCameraWB, &TIOParams::RAW_UseCameraWB},           {chkQuickInterpolate, &TIOParams::RAW_QuickInterpolate},
        {chkFourColorRGB, &TIOParams::RAW_FourColorRGB},         {chkAutoBright, &TIOParams::RAW_AutoBright},
    };
    for (const auto& [box, field] : switches)
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { OptionChange([&] { fParams.*field = on; }); });
    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this](int size) {
        OptionChange([&] {
            // Index 0 sets the thumbnail flag, 1 embedded JPEG and 2 half size. Index 3 (full
            // size) clears all three, and so does -1.
            fParams.GetThumbnail = size == 0;
            fParams.RAW_GetEmbeddedJpeg = size == 1;
            fParams.RAW_HalfSize = size == 2;
        });
    });
    connect(cmbColorSpace, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1, when the list has no current item, leaves the field alone; any other index is
        // cast to the enum as it is.
        OptionChange([&] { if (index >= 0) fParams.RAW_OutputColorSpace = TIERAWOutputColorSpace(index); });
    });
    connect(cmbHighlight_, &QComboBox::currentIndexChanged, this, [this](int index) {
        OptionChange([&] { if (index >= 0) fParams.RAW_Highlight = TIERAWHighlight(index); });
    });
    connect(cmbInterpolation, &QComboBox::currentIndexChanged, this, [this](int index) {
        OptionChange([&] { if (index >= 0) fParams.RAW_Interpolation = TIERAWInterpolation(index); });
    });
    connect(cmbEngine, &QComboBox::currentIndexChanged, this, &TRAWPanel::cmbEngineChange);
    connect(trkGamma, &QSlider::valueChanged, this, &TRAWPanel::trkGammaChange);
    connect(trkGammaSlope, &QSlider::valueChanged, this, &TRAWPanel::trkGammaSlopeChange);
    connect(trkBright, &QSlider::valueChanged, this, &TRAWPanel::trkBrightChange);
    // textChanged also fires for setText, so the programmatic writes to a box run with SkipChanges
    // set, in WriteBox or in UpdateRAWPanel.
    connect(EdtGamma, &QLineEdit::textChanged, this, &TRAWPanel::EdtGammaChange);
    connect(EdtGammaSlope, &QLineEdit::textChanged, this, &TRAWPanel::EdtGammaSlopeChange);
    connect(EdtBright, &QLineEdit::textChanged, this, &TRAWPanel::EdtBrightChange);
    // A typed box is written in its two-decimal form once the typing is over.
    for (QLineEdit* box : {EdtGamma, EdtGammaSlope, EdtBright})
        connect(box, &QLineEdit::editingFinished, this, [this, box] { BoxFinished(box); });
    connect(Button1, &QPushButton::clicked, this, &TRAWPanel::Button1Click);
}

void TRAWPanel::ShowFor(bool isRAW) { catpanRAW->setVisible(isRAW); }

void TRAWPanel::TranslateInterface() {
    catpanRAW->SetCaption(Tr("RAW"));
    const std::pair<QLabel*, const char*> labels[] = {
        {lblEngine, "Engine:"}, {lblSize, "Size:"}, {lblColorSpace, "Color Space:"}, {Label7_, "Interpolation:"},
        {Label101, "Gamma Slope:"}, {Label102, "Bright:"},
    };
    for (const auto& [label, key] : labels) label->setText(Tr(key));
    // These two keys are translated without the colon, which is appended after.
    Label6_->setText(Tr("Highlight") + ":");
    lblGamma_->setText(Tr("Gamma") + ":");
    const std::pair<QCheckBox*, const char*> checks[] = {
        {chkAutoAdjustColors, "Auto Adjust Colors"}, {chkUseAutoWB, "Auto White Balance"},
        {chkUseCameraWB, "Use Camera WB"},           {chkQuickInterpolate, "Quick Interpolate"},
        {chkFourColorRGB, "Four Color RGB"},         {chkAutoBright, "Auto Brightness"},
    };
    for (const auto& [check, key] : checks) check->setText(Tr(key));
    Button1->setText(Tr("Set Defaults"));
    // The engines by what they are on this system; the index stays the engine's value.
    const char* engines[] = {"LibRaw", "Embedded preview", "Legacy (DCRaw)"};
    // Only the item texts change, so the current index and the engine it stands for stay.
    for (int i = 0; i < 3; ++i) cmbEngine->setItemText(i, Tr(engines[i]));
}

void TRAWPanel::EnableForEngine(bool notWIC) {
    // The same eight controls are enabled or disabled together; the WIC engine gets them all
    // disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{trkGamma, lblGamma_, chkFourColorRGB, chkQuickInterpolate,
                                                      chkUseCameraWB, chkUseAutoWB, chkAutoAdjustColors, cmbColorSpace})
        w->setEnabled(notWIC);
}

void TRAWPanel::UpdateRAWPanel() {
    // SkipChanges stays set until the function returns, because TClear's destructor resets it on
    // any exit. So none of the setValue, setChecked and setText calls below reach the record or
    // emit RAWSettingsChanged.
    SkipChanges = true;
    struct TClear {
        bool& flag;
        ~TClear() { flag = false; }
    } clear{SkipChanges};
    // The list index is the engine value minus 2, so value 3 gives index 1. Values below 2 give
    // -1, which leaves the list with no current item.
    cmbEngine->setCurrentIndex(std::max(-1, int(IEActiveCameraRawEngine()) - 2));
    chkFourColorRGB->setChecked(fParams.RAW_FourColorRGB);
    chkQuickInterpolate->setChecked(fParams.RAW_QuickInterpolate);
    chkUseAutoWB->setChecked(fParams.RAW_UseAutoWB);
    chkUseCameraWB->setChecked(fParams.RAW_UseCameraWB);
    chkAutoAdjustColors->setChecked(fParams.RAW_AutoAdjustColors);
    chkAutoBright->setChecked(fParams.RAW_AutoBright);
    // Gamma 2.222 gives 100 / 2.222 = 45.0, position 45; a gamma of 0 gives infinity, clamped to
    // 100.
    trkGamma->setValue(SliderPosition(trkGamma, 100.0 / fParams.RAW_Gamma, false));
    // The size list always shows full size; the size chosen stays in the record.
    cmbSize->setCurrentIndex(3);
    cmbColorSpace->setCurrentIndex(fParams.RAW_OutputColorSpace);
    cmbHighlight_->setCurrentIndex(fParams.RAW_Highlight);
    cmbInterpolation->setCurrentIndex(fParams.RAW_Interpolation);
    // Bright 1.0 gives position 10, and slope 4.5 gives position 45.
    trkBright->setValue(SliderPosition(trkBright, fParams.RAW_Bright * 10, false));
    trkGammaSlope->setValue(SliderPosition(trkGammaSlope, fParams.RAW_GammaToeSlope * 10, false));
    EdtGamma->setText(RAWBoxText(fParams.RAW_Gamma));
    EdtGammaSlope->setText(RAWBoxText(fParams.RAW_GammaToeSlope));
    EdtBright->setText(RAWBoxText(fParams.RAW_Bright));
    // The eight controls follow IECameraRawEngine, while Auto Brightness, just below, follows
    // IEActiveCameraRawEngine.
    EnableForEngine(IECameraRawEngine() != ieenWIC);
    // "Auto Brightness" follows the engine that decodes, as the engine list sets it;
    // left alone, it would stay off after a photo opens with LibRaw again.
    chkAutoBright->setEnabled(IEActiveCameraRawEngine() == ieenDLL);
}

// Each control writes its own field and nothing else: the other options of the
// photo, its size choice among them, stay as its RAW sidecar set them.
void TRAWPanel::OptionChange(const std::function<void()>& write) {
    // While UpdateRAWPanel or WriteBox runs, the write is skipped and nothing is emitted.
    if (SkipChanges) return;
    write();
    emit RAWSettingsChanged();
}

void TRAWPanel::cmbEngineChange(int index) {
    // Index 0 stands for engine value 2, the reverse of UpdateRAWPanel's mapping. Index -1, a list
    // with no current item, does nothing.
    if (SkipChanges || index < 0) return;
    const auto engine = TIEImagingEngine(index + 2);
    IESetCameraRawEngine(engine);
    chkAutoBright->setEnabled(engine == ieenDLL);
    EnableForEngine(engine != ieenWIC);
    emit RAWSettingsChanged();
}

void TRAWPanel::WriteBox(QLineEdit* box, double value) {
    // SkipChanges is set around setText so that the box's textChanged handler does not move the
    // slider again from the rounded text.
    SkipChanges = true;
    box->setText(RAWBoxText(value));
    SkipChanges = false;
}

// A box the user is typing in is left as typed: rewriting it at every key would turn
// "2.5" into "2.27" (the "2" moved the slider, whose text "2.00" then took the next
// keys). It is rewritten when the typing ends.
void TRAWPanel::SliderChanged(QLineEdit* box, double value) {
    // The slider handler has already written the record. Here the box is refreshed unless it has
    // focus, and the change is announced.
    if (!box->hasFocus()) WriteBox(box, value);
    emit RAWSettingsChanged();
}

void TRAWPanel::BoxFinished(QLineEdit* box) {
    // The box is matched back to its field; any box other than the gamma and slope boxes counts as
    // brightness.
    const double value = box == EdtGamma ? fParams.RAW_Gamma : box == EdtGammaSlope ? fParams.RAW_GammaToeSlope : fParams.RAW_Bright;
    // A box already in its two-decimal form is left untouched, so no needless textChanged is
    // raised.
    if (box->text() != RAWBoxText(value)) WriteBox(box, value);
}

void TRAWPanel::trkGammaChange(int position) {
    if (SkipChanges) return;
    // The slider's minimum is 1, so there is no division by zero. Position 45 gives 2.2222, which
    // shows as "2.22".
    fParams.RAW_Gamma = 100.0 / position;
    SliderChanged(EdtGamma, fParams.RAW_Gamma);
}

void TRAWPanel::trkGammaSlopeChange(int position) {
    if (SkipChanges) return;
    // Tenths: position 45 gives a slope of 4.5.
    fParams.RAW_GammaToeSlope = position / 10.0;
    SliderChanged(EdtGammaSlope, fParams.RAW_GammaToeSlope);
}

void TRAWPanel::trkBrightChange(int position) {
    if (SkipChanges) return;
    fParams.RAW_Bright = position / 10.0;
    SliderChanged(EdtBright, fParams.RAW_Bright);
}

// Typing moves the slider (truncating); the slider then writes the record and
// rewrites the box. A position that does not change leaves the typed text.
void TRAWPanel::EdtGammaChange(const QString& text) {
    if (SkipChanges) return;
    // Typing "3" gives 33.33, truncated to 33, so the gamma becomes 100 / 33 = 3.03. The box keeps
    // "3" while focused and shows "3.03" after editing ends. Text that is not a number counts as
    // 2.222, which is position 45.
    trkGamma->setValue(SliderPosition(trkGamma, 100.0 / BoxValue(text, 2.222), true));
}

void TRAWPanel::EdtGammaSlopeChange(const QString& text) {
    if (SkipChanges) return;
    // "4.57" gives 45.7, truncated to 45, so the slope becomes 4.5; text that is not a number
    // counts as 4.5.
    trkGammaSlope->setValue(SliderPosition(trkGammaSlope, BoxValue(text, 4.5) * 10, true));
}

void TRAWPanel::EdtBrightChange(const QString& text) {
    if (SkipChanges) return;
    // Text that is not a number counts as 1.0, which is position 10.
    trkBright->setValue(SliderPosition(trkBright, BoxValue(text, 1.0) * 10, true));
}

void TRAWPanel::Button1Click() {
    if (SkipChanges) return;
    fParams.SetDefaultRAWParameters();
    // The controls are refilled under SkipChanges, so a single signal is emitted at the end rather
    // than one per control.
    UpdateRAWPanel();
    emit RAWSettingsChanged();
}
