#pragma once
// TfrmHistogram: the histogram window. It counts a copy of the photo's image on a
// worker thread and draws one channel set in one of three styles; nothing it does
// touches the photo. A window is made for each showing.
#include <QComboBox>
#include <QDialog>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>

#include "engine/processing/histogram.h"
#include "gui/widgets/histogrambox.h"

class TfrmHistogram : public QDialog {
    Q_OBJECT
public:
    // FormCreate: channel "RGB (Gray)", style "Combined".
    explicit TfrmHistogram(QWidget* parent = nullptr);

    // ActionHistogramExecute: a window for a copy of the image, shown modally, then freed.
    static void Execute(QWidget* parent, const TIEBitmap& image);

    // Starts counting a copy of the image; the box shows the counts when they arrive.
    void SetImage(const TIEBitmap& image);
    bool Counting() const { return fCounting.isRunning(); }

    THistogramBox* HistogramBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // channel
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox2 = nullptr;  // style
    QPushButton* Button1 = nullptr;  // Close

signals:
    void Counted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);

    QFutureWatcher<TIEHistogram> fCounting;
};
