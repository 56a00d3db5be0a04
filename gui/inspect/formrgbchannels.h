#pragma once
// TFormRGBChannels: the channels window. It shows a copy of the photo with some of its
// red, green and blue channels switched off, or one CMYK or HSV channel as a grey
// image; the images come from the engine and the photo is never touched. Made once and
// kept: its mode and choices persist, and every showing starts again from the photo
// it is given. The photo and its red, green and blue channels show in the screen's
// colours (from the photo's profile); a single CMYK or HSV channel is a measure, shown
// as its grey values.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include "engine/color/iccprofile.h"
#include "engine/processing/bitmap.h"

class TImageView;
class TRadioGroup;

class TFormRGBChannels : public QDialog {
    Q_OBJECT
public:
    explicit TFormRGBChannels(QWidget* parent = nullptr);

    // The photo the next showing works on (copied), and the ICC profile of its colours
    // (empty: sRGB).
    void SetImage(const TIEBitmap& image, iecolor::TICCBytes profile = {});
    // ActionShowChannelsExecute: shows the window modally for a copy of the image.
    void Execute(const TIEBitmap& image, iecolor::TICCBytes profile = {});

    TImageView* iev = nullptr;
    QRadioButton* rbRGBChannels = nullptr;
    QCheckBox *chRed = nullptr, *chGreen = nullptr, *chBlue = nullptr;
    QRadioButton* rbCMYBChannels = nullptr;
    TRadioGroup* rgCMYK = nullptr;
    QRadioButton* rbHSVChannels = nullptr;
    TRadioGroup* rgHSV = nullptr;
    QPushButton* Button2 = nullptr;  // Fit to Window
    QPushButton* Button3 = nullptr;  // Zoom 100%
    QPushButton* Button1 = nullptr;  // Close

    void rbRGBChannelsClick();
    void rbCMYBChannelsClick();
    void rbHSVChannelsClick();
    void chRedClick();
    void rgCMYKClick();
    void rgHSVClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    // `inColour`: the image is in the photo's colours (not a grey measure).
    void ShowImage(TIEBitmap&& image, bool inColour);
    void FitToWindow();

    // While the photo is shown whole, the view fits it again whenever it changes size.
    bool fFitted = false;

    TIEBitmap fSource;
    iecolor::TICCBytes fProfile;
    QButtonGroup fModes;
};
