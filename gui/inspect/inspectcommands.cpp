// The Image menu's inspection commands: the information, histogram and channels
// windows, each given the open photo's image (and, for the information window, its file
// and parameter record).
#include "gui/app/mainform.h"
#include "gui/inspect/formimageinfo.h"
#include "gui/inspect/formrgbchannels.h"
#include "gui/inspect/frmhistogram.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/imageview.h"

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
