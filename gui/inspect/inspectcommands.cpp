// The Image menu's inspection commands: the information, histogram and channels
// windows, each given the open photo's image (and, for the information window, its file
// and parameter record).
#include "app/mainform.h"
#include "inspect/formimageinfo.h"
#include "inspect/formrgbchannels.h"
#include "inspect/frmhistogram.h"
#include "photo/openphoto.h"
#include "widgets/imageview.h"

void TMainForm::ConnectInspection() {
    // The information and channels windows are made once and kept.
    FormImageInfo = new TFormImageInfo(this);
    FormRGBChannels = new TFormRGBChannels(this);
    connect(ActionGeneralEXIFIPTCInfo, &QAction::triggered, this, [this] {
        const TIOParams& params = Photo->Params();
        FormImageInfo->Execute(QString::fromStdString(params.FileName), params, NewImageView->IEBitmap());
    });
    connect(ActionHistogram, &QAction::triggered, this,
            [this] { TfrmHistogram::Execute(this, NewImageView->IEBitmap()); });
    connect(ActionShowChannels, &QAction::triggered, this,
            [this] { FormRGBChannels->Execute(NewImageView->IEBitmap()); });
}
