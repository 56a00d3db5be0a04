// The Image menu's inspection commands: the information, histogram and channels
// windows, each given the open photo's image (and, for the information window, its file
// and parameter record).
#include <QGuiApplication>

#include "app/mainform.h"
#include "imageio/imageio.h"
#include "inspect/formimageinfo.h"
#include "inspect/formrgbchannels.h"
#include "inspect/frmhistogram.h"
#include "widgets/imageview.h"
#include "widgets/thumbnailstrip.h"

void TMainForm::ConnectInspection() {
    // The information and channels windows are made once and kept.
    FormImageInfo = new TFormImageInfo(this);
    FormRGBChannels = new TFormRGBChannels(this);
    connect(ActionGeneralEXIFIPTCInfo, &QAction::triggered, this, [this] {
        const TIOParams params = OpenPhotoParams();
        FormImageInfo->Execute(QString::fromStdString(params.FileName), params, NewImageView->IEBitmap());
    });
    connect(ActionHistogram, &QAction::triggered, this,
            [this] { TfrmHistogram::Execute(this, NewImageView->IEBitmap()); });
    connect(ActionShowChannels, &QAction::triggered, this,
            [this] { FormRGBChannels->Execute(NewImageView->IEBitmap()); });
}

// Stands in for the open photo's own parameter record until the photo workflow keeps
// it: the selected file is read again with the options the view loaded it with, which
// gives the record the loader filled. Nothing open (or a file that no longer reads)
// gives an empty record with the file name.
TIOParams TMainForm::OpenPhotoParams() const {
    TIOParams params;
    const QString path = FolderThumbView1->ImageFileName(FolderThumbView1->SelectedIndex());
    params.FileName = path.toStdString();
    if (path.isEmpty() || NewImageView->IEBitmap().IsEmpty()) return params;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TIOParams loaded;
        loaded.EnableAdjustOrientation = true;
        TIEBitmap scratch;
        IELoadFromFile(params.FileName, scratch, loaded);
        params = loaded;
    } catch (const std::exception&) {
    }
    QGuiApplication::restoreOverrideCursor();
    return params;
}
