#pragma once
// TInspectCommands: the Image menu's inspection commands. The information window and
// the channels window are made once and kept; the histogram window is made per use.
// Each is given the picture the view shows (and, for the information window, the open
// photo's file and parameter record).
#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QWidget;
class TFormImageInfo;
class TFormRGBChannels;
class TImageView;
class TIOParams;

class TInspectCommands : public QObject {
    Q_OBJECT
public:
    // `photoParams` gives the open photo's parameter record (its file name among them).
    TInspectCommands(QWidget* window, TImageView* view, std::function<const TIOParams&()> photoParams);

    // Show Channels, Show Histogram, then General/EXIF/IPTC Info, in the menu's order.
    std::vector<QAction*> Actions() const { return {ActionShowChannels, ActionHistogram, ActionGeneralEXIFIPTCInfo}; }
    void Retranslate();
    // The commands are offered while photos are listed.
    void Enable(bool enable);

private:
    QWidget* fWindow = nullptr;
    TImageView* fView = nullptr;
    std::function<const TIOParams&()> fPhotoParams;
    QAction *ActionShowChannels = nullptr, *ActionHistogram = nullptr, *ActionGeneralEXIFIPTCInfo = nullptr;
    TFormImageInfo* FormImageInfo = nullptr;
    TFormRGBChannels* FormRGBChannels = nullptr;
};
