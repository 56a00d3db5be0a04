#pragma once
// TFormRGBChannels: the channels window. It shows a copy of the photo with some of its
// red, green and blue channels switched off, or one CMYK or HSV channel as a grey
// image; the images come from the engine and the photo is never touched. Made once and
// kept: its mode and choices persist, and every showing starts again from the photo
// it is given.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include "engine/processing/bitmap.h"

class TImageView;
class TRadioGroup;

class TFormRGBChannels : public QDialog {
    Q_OBJECT
public:
    explicit TFormRGBChannels(QWidget* parent = nullptr);

    // The photo the next showing works on (copied).
    void SetImage(const TIEBitmap& image);
    // ActionShowChannelsExecute: shows the window modally for a copy of the image.
    void Execute(const TIEBitmap& image);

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
    void ShowImage(TIEBitmap&& image);
    void FitToWindow();

    // While the photo is shown whole, the view fits it again whenever it changes size.
    bool fFitted = false;

    TIEBitmap fSource;
    QButtonGroup fModes;
};
