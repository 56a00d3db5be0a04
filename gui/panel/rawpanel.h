#pragma once
// TRAWPanel: the RAW category panel. It owns the controls of the RAW development
// options and binds them to the open photo's parameter record: every change writes
// the record and asks for a re-decode (which keeps the photo's adjustments); the
// panel shows only while a RAW photo is open.
//
// The three boxes show their values with two decimals in the user's locale; typing
// in a box moves its slider (truncating), and the slider writes the record. While the
// user types, the box keeps the text as typed; it shows the two-decimal form again
// when the typing ends (Enter, or the focus leaves it) and whenever the slider moves.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSlider>
#include <functional>

class TCategoryPanel;
class TIOParams;

class TRAWPanel : public QObject {
    Q_OBJECT
public:
    // Fills the panel's content with the controls; params is the open photo's record.
    TRAWPanel(TCategoryPanel* panel, TIOParams& params);

    // Shows the record in the controls.
    void UpdateRAWPanel();
    // The panel is shown only for a RAW photo.
    void ShowFor(bool isRAW);
    void TranslateInterface();
    TCategoryPanel* Panel() const { return catpanRAW; }

    // Set while the program itself writes the controls: their handlers do nothing.
    bool SkipChanges = false;

    TCategoryPanel* catpanRAW;
    QLabel *lblEngine = nullptr, *lblSize = nullptr, *lblColorSpace = nullptr, *Label6_ = nullptr, *Label7_ = nullptr;
    QComboBox *cmbEngine = nullptr, *cmbSize = nullptr, *cmbColorSpace = nullptr, *cmbHighlight_ = nullptr,
              *cmbInterpolation = nullptr;
    QCheckBox *chkAutoAdjustColors = nullptr, *chkUseAutoWB = nullptr, *chkUseCameraWB = nullptr,
              *chkQuickInterpolate = nullptr, *chkFourColorRGB = nullptr, *chkAutoBright = nullptr;
    QLabel *lblGamma_ = nullptr, *Label101 = nullptr, *Label102 = nullptr;
    QSlider *trkGamma = nullptr, *trkGammaSlope = nullptr, *trkBright = nullptr;
    QLineEdit *EdtGamma = nullptr, *EdtGammaSlope = nullptr, *EdtBright = nullptr;
    QPushButton* Button1 = nullptr;  // Set Defaults

signals:
    // A control changed an option: the photo marks its RAW options changed and asks
    // for a re-decode.
    void RAWSettingsChanged();

private:
    void CreateControls();
    void Connect();
    // The check boxes and lists other than the engine: `write` sets the control's field.
    void OptionChange(const std::function<void()>& write);
    void cmbEngineChange(int index);
    void trkGammaChange(int position);
    void trkGammaSlopeChange(int position);
    void trkBrightChange(int position);
    void EdtGammaChange(const QString& text);
    void EdtGammaSlopeChange(const QString& text);
    void EdtBrightChange(const QString& text);
    void Button1Click();
    // Gamma, its label, the four colour and white balance boxes, "Auto Adjust Colors"
    // and the colour space list work with every engine but WIC.
    void EnableForEngine(bool notWIC);
    void WriteBox(QLineEdit* box, double value);
    void SliderChanged(QLineEdit* box, double value);
    void BoxFinished(QLineEdit* box);

    TIOParams& fParams;
};

// The text of a box: two decimals in the user's locale.
QString RAWBoxText(double value);
