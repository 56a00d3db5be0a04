/*
 * Builds the channels window and turns its choices into images for the view. The constructor lays
 * out the view and a side panel and wires every control. Execute copies the photo in and runs the
 * window modally. Each showing (FormShow) translates the texts, loads the copy into the view, fits
 * it and replays the checked mode. Each mode handler enables its own controls and calls its choice
 * handler, which asks the engine for an image made from fSource and swaps it into the view through
 * ShowImage. fFitted is set by Fit to Window and cleared by any other zoom; it decides whether a
 * resize of the viewport refits the photo.
 */
#include "gui/inspect/formrgbchannels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/i18n/tr.h"
#include "engine/processing/channels.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/radiogroup.h"

namespace {

// The item texts double as translation keys: FormShow gives item i the translation of entry i, so
// the order here is the order of the radio group's items.
const char* const kCMYKItems[] = {"Cyan", "Magenta", "Yellow", "Black"};
const char* const kHSVItems[] = {"Hue", "Saturation", "Value"};
// Entry i is the channel of item i in kCMYKItems, just as kHSVChannels follows kHSVItems; the
// click handlers index these tables with the group's item index.
constexpr TIEColorChannel kCMYKChannels[] = {iccCyan, iccMagenta, iccYellow, iccBlack};
constexpr TIEColorChannel kHSVChannels[] = {iccHue, iccSaturation, iccValue};

// Copies a fixed array of texts into a QStringList, in order, for a TRadioGroup's items.
template <size_t N>
QStringList Items(const char* const (&texts)[N]) {
    QStringList list;
    for (const char* t : texts) list << t;
    return list;
}

// Sets the object name and hands the same widget back, so that a widget can be made, named and
// stored in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

TFormRGBChannels::TFormRGBChannels(QWidget* parent) : QDialog(parent) {
    setObjectName("FormRGBChannels");
    setWindowTitle("Channels");
    // The view takes stretch 1 in the layout below, so it gets all the width that the fixed
    // 190-pixel panel leaves.
    iev = Named(new TImageView(this), "iev");

    auto* panel = new QWidget(this);
    panel->setObjectName("panelRight");
    panel->setFixedWidth(190);
    rbRGBChannels = Named(new QRadioButton("RGB Channels", panel), "rbRGBChannels");
    chRed = Named(new QCheckBox("Red", panel), "chRed");
    chGreen = Named(new QCheckBox("Green", panel), "chGreen");
    chBlue = Named(new QCheckBox("Blue", panel), "chBlue");
    rbCMYBChannels = Named(new QRadioButton("CMYK Channels", panel), "rbCMYBChannels");
    rgCMYK = Named(new TRadioGroup(Items(kCMYKItems), panel), "rgCMYK");
    rbHSVChannels = Named(new QRadioButton("HSV Channels", panel), "rbHSVChannels");
    rgHSV = Named(new TRadioGroup(Items(kHSVItems), panel), "rgHSV");
    Button2 = Named(new QPushButton("Fit to Window", panel), "Button2");
    Button3 = Named(new QPushButton("Zoom 100%", panel), "Button3");
    Button1 = Named(new QPushButton("Close", panel), "Button1");
    // Enter does not press the view buttons; Close is the dialog's default.
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    Button1->setDefault(true);
    // All three colours start checked in RGB mode, so the first showing displays the whole photo.
    for (QCheckBox* c : {chRed, chGreen, chBlue}) c->setChecked(true);
    rbRGBChannels->setChecked(true);
    // In the button group the three mode buttons exclude each other, so exactly one mode stays
    // checked and FormShow can always replay it.
    fModes.addButton(rbRGBChannels);
    fModes.addButton(rbCMYBChannels);
    fModes.addButton(rbHSVChannels);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addWidget(rbRGBChannels);
    for (QCheckBox* c : {chRed, chGreen, chBlue}) {
        auto* indented = new QHBoxLayout;
        indented->addSpacing(20);
        indented->addWidget(c);
        column->addLayout(indented);
    }
    column->addSpacing(8);
    column->addWidget(rbCMYBChannels);
    column->addWidget(rgCMYK);
    column->addSpacing(8);
    column->addWidget(rbHSVChannels);
    column->addWidget(rgHSV);
    column->addSpacing(12);
    column->addWidget(Button2);
    column->addWidget(Button3);
    column->addStretch(1);
    column->addWidget(Button1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(iev, 1);
    layout->addWidget(panel);
    resize(1117, 644);

    connect(rbRGBChannels, &QRadioButton::clicked, this, &TFormRGBChannels::rbRGBChannelsClick);
    connect(rbCMYBChannels, &QRadioButton::clicked, this, &TFormRGBChannels::rbCMYBChannelsClick);
    connect(rbHSVChannels, &QRadioButton::clicked, this, &TFormRGBChannels::rbHSVChannelsClick);
    // All three checkboxes share one handler, which reads all three states at once.
    for (QCheckBox* c : {chRed, chGreen, chBlue}) connect(c, &QCheckBox::clicked, this, &TFormRGBChannels::chRedClick);
    connect(rgCMYK, &TRadioGroup::Clicked, this, &TFormRGBChannels::rgCMYKClick);
    connect(rgHSV, &TRadioGroup::Clicked, this, &TFormRGBChannels::rgHSVClick);
    connect(Button2, &QPushButton::clicked, this, &TFormRGBChannels::FitToWindow);
    // A fixed zoom ends fitting, so later resizes of the viewport keep 100%.
    connect(Button3, &QPushButton::clicked, this, [this] {
        fFitted = false;
        iev->SetZoom(100);
    });
    connect(iev, &TImageView::ZoomIn, this, [this] { fFitted = false; });
    connect(iev, &TImageView::ZoomOut, this, [this] { fFitted = false; });
    // Resizes are watched on the viewport rather than on the dialog, because it is the viewport's
    // size that Fit works from.
    iev->viewport()->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormRGBChannels::SetImage(const TIEBitmap& image, iecolor::TICCBytes profile) {
    fSource = image;
    fProfile = std::move(profile);
}

void TFormRGBChannels::Execute(const TIEBitmap& image, iecolor::TICCBytes profile) {
    SetImage(image, std::move(profile));
    // exec runs the modal loop; showEvent, and with it FormShow, runs at its start.
    exec();
    // The copies are not kept between showings.
    fSource.Clear();
    // The view's bitmap is emptied too, and BitmapReplaced tells the view its pixels changed, so
    // no image is held while the window is hidden.
    iev->IEBitmap().Clear();
    iev->BitmapReplaced();
}

void TFormRGBChannels::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormRGBChannels::FormShow() {
    // Centres the dialog on its screen's available area.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    setWindowTitle(Tr("Channels"));
    rbHSVChannels->setText(Tr("HSV Channels"));
    rbCMYBChannels->setText(Tr("CMYK Channels"));
    rbRGBChannels->setText(Tr("RGB Channels"));
    chRed->setText(Tr("Red"));
    chGreen->setText(Tr("Green"));
    chBlue->setText(Tr("Blue"));
    // Retranslated on every showing, so a change of language between showings takes effect.
    for (int i = 0; i < rgCMYK->Count(); ++i) rgCMYK->SetItemText(i, Tr(kCMYKItems[i]));
    for (int i = 0; i < rgHSV->Count(); ++i) rgHSV->SetItemText(i, Tr(kHSVItems[i]));
    Button2->setText(Tr("Fit to Window"));
    Button3->setText(Tr("Zoom 100%"));
    Button1->setText(Tr("Close"));

    // Dragging scrolls, the wheel zooms about the mouse; the photo starts fitted.
    iev->SetMouseInteract(TImageView::miScroll);
    iev->SetAutoFit(false);
    iev->SetPhotoProfile(fProfile);
    // The view gets a fresh copy of fSource; BitmapReplaced comes before FitToWindow so that the
    // fit works from the new image's size.
    iev->IEBitmap().Assign(fSource);
    iev->BitmapReplaced();
    FitToWindow();
    // Replays the persisted mode, which also replaces the plain copy in the view with the image of
    // the current choice.
    if (rbRGBChannels->isChecked())
        rbRGBChannelsClick();
    else if (rbCMYBChannels->isChecked())
        rbCMYBChannelsClick();
    else if (rbHSVChannels->isChecked())
        rbHSVChannelsClick();
}

void TFormRGBChannels::FitToWindow() {
    fFitted = true;
    iev->Fit();
}

bool TFormRGBChannels::eventFilter(QObject* watched, QEvent* event) {
    // Refits only while fFitted is set; the event is still passed on to QDialog.
    if (watched == iev->viewport() && event->type() == QEvent::Resize && fFitted) iev->Fit();
    return QDialog::eventFilter(watched, event);
}

void TFormRGBChannels::rbRGBChannelsClick() {
    for (QCheckBox* c : {chRed, chGreen, chBlue}) c->setEnabled(true);
    rgCMYK->setEnabled(false);
    rgHSV->setEnabled(false);
    // chRedClick builds the image from the three checkbox states.
    chRedClick();
}

void TFormRGBChannels::rbCMYBChannelsClick() {
    rgCMYK->setEnabled(true);
    for (QCheckBox* c : {chRed, chGreen, chBlue}) c->setEnabled(false);
    rgHSV->setEnabled(false);
    // Shows the currently chosen CMYK channel straight away.
    rgCMYKClick();
}

void TFormRGBChannels::rbHSVChannelsClick() {
    rgHSV->setEnabled(true);
    for (QCheckBox* c : {chRed, chGreen, chBlue}) c->setEnabled(false);
    rgCMYK->setEnabled(false);
    rgHSVClick();
}

void TFormRGBChannels::chRedClick() {
    if (!rbRGBChannels->isChecked()) {
        // Outside RGB mode the checkboxes are disabled; a click still lands here, and the
        // untouched photo is shown in colour.
        ShowImage(TIEBitmap(fSource), true);
        return;
    }
    TIEBitmap channels = IERGBChannelsImage(fSource, chRed->isChecked(), chGreen->isChecked(), chBlue->isChecked());
    // For example, with only Red checked, an ie8g result is shown without the profile; with Red
    // and Green checked, the result is shown in the photo's colours.
    const bool oneChannel = channels.PixelFormat() == ie8g;  // a single channel shows as its grey values
    ShowImage(std::move(channels), !oneChannel);
}

void TFormRGBChannels::rgCMYKClick() {
    const int i = rgCMYK->ItemIndex();
    // An index outside the table leaves the view as it is.
    if (i >= 0 && i < int(std::size(kCMYKChannels))) ShowImage(IEChannelImage(fSource, kCMYKChannels[i]), false);
}

void TFormRGBChannels::rgHSVClick() {
    const int i = rgHSV->ItemIndex();
    if (i >= 0 && i < int(std::size(kHSVChannels))) ShowImage(IEChannelImage(fSource, kHSVChannels[i]), false);
}

void TFormRGBChannels::ShowImage(TIEBitmap&& image, bool inColour) {
    // The view keeps its zoom and scroll position; only the pixels change.
    iev->SetPhotoProfile(inColour ? fProfile : iecolor::TICCBytes{});
    // SwapImage trades buffers: the view ends up with the new pixels, and the temporary, which now
    // holds the old ones, is freed when the call ends.
    iev->IEBitmap().SwapImage(image);
    iev->BitmapReplaced();
}
