#pragma once
// TFormImageInfo: the read-only window of what is known about the open photo: file
// and image facts (General), its EXIF and its IPTC metadata, each in a two-column grid.
// It is made once and refilled on every showing from what it is given: the file name,
// the photo's parameter record and a copy of its image. The rows come from the engine;
// the number of distinct colours is counted on a worker thread and filled in when done.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFutureWatcher>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "engine/imageio/imageinfo.h"
#include "engine/imageio/ioparams.h"
#include "engine/processing/bitmap.h"

class TFormImageInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormImageInfo(QWidget* parent = nullptr);

    // The photo the next showing describes (the image is copied).
    void SetPhoto(const QString& fileName, const TIOParams& params, const TIEBitmap& image);
    // ActionGeneralEXIFIPTCInfoExecute: describes the photo in a modal showing.
    void Execute(const QString& fileName, const TIOParams& params, const TIEBitmap& image);
    bool Counting() const { return fCounting.isRunning(); }

    QTabWidget* PageControl1 = nullptr;
    QTableWidget* StringGridGeneral = nullptr;
    QCheckBox* chEXIF = nullptr;
    QTableWidget* StringGridEXIF = nullptr;
    QComboBox* cmbIPTC = nullptr;
    QTableWidget* StringGridIPTC = nullptr;

signals:
    // The "Number of Unique Colors:" value has been filled in.
    void UniqueColorsCounted();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FillEXIF();
    void FillIPTC();
    void FillGeneral();
    void cmbIPTCChange();
    void chEXIFClick();
    void FormResize();

    std::string fFileName;
    TIOParams fParams;
    std::shared_ptr<const TIEBitmap> fImage;
    QFutureWatcher<int64_t> fCounting;
};
