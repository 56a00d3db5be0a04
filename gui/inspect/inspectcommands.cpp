/*
 * Creates the three inspection actions on the main window and connects each to its window. The
 * information and channels windows are made once here, as children of the main window. Each
 * trigger reads the view's bitmap and the photo record at that moment, so the current photo is
 * always what gets inspected.
 */
#include "gui/inspect/inspectcommands.h"

#include <QAction>
#include <QWidget>

#include "engine/imageio/ioparams.h"
#include "gui/i18n/tr.h"
#include "gui/inspect/formimageinfo.h"
#include "gui/inspect/formrgbchannels.h"
#include "gui/inspect/frmhistogram.h"
#include "gui/widgets/imageview.h"

TInspectCommands::TInspectCommands(QWidget* window, TImageView* view, std::function<const TIOParams&()> photoParams)
    : QObject(window), fWindow(window), fView(view), fPhotoParams(std::move(photoParams)) {
    setObjectName("InspectCommands");
    auto action = [window](const char* name, const char* caption) {
        auto* a = new QAction(caption, window);
        a->setObjectName(name);
        // An action added to the window fires its shortcut anywhere in that window.
        window->addAction(a);  // any shortcut works in full screen too
        return a;
    };
    ActionShowChannels = action("ActionShowChannels", "Show Channels...");
    ActionHistogram = action("ActionHistogram", "Show Histogram...");
    ActionGeneralEXIFIPTCInfo = action("ActionGeneralEXIFIPTCInfo", "General/EXIF/IPTC Info");

    FormImageInfo = new TFormImageInfo(window);
    FormRGBChannels = new TFormRGBChannels(window);
    connect(ActionGeneralEXIFIPTCInfo, &QAction::triggered, this, [this] {
        // Called on each trigger, so it returns the record of whichever photo is open at that
        // moment.
        const TIOParams& params = fPhotoParams();
        FormImageInfo->Execute(QString::fromStdString(params.FileName), params, fView->IEBitmap());
    });
    connect(ActionHistogram, &QAction::triggered, this, [this] { TfrmHistogram::Execute(fWindow, fView->IEBitmap()); });
    connect(ActionShowChannels, &QAction::triggered, this,
            [this] { FormRGBChannels->Execute(fView->IEBitmap(), fPhotoParams().ICC_Profile); });
}

void TInspectCommands::Retranslate() {
    ActionGeneralEXIFIPTCInfo->setText(Tr("General/EXIF/IPTC Info"));
    // The ellipsis is added after translation, so the translated key has none.
    ActionShowChannels->setText(Tr("Show Channels") + "...");
    ActionHistogram->setText(Tr("Show Histogram") + "...");
}

void TInspectCommands::Enable(bool enable) {
    for (QAction* a : Actions()) a->setEnabled(enable);
}
