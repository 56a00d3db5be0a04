#pragma once
// The export of the marked photos from the window. The output dialog is prepared and
// shown, the names and overwrite answers are settled photo by photo in the strip's
// order, and the photos are then written by the engine's batch pipeline on worker
// threads (each decoded once, the files byte for byte those of `brisca-cli export`),
// while the window stays responsive: the status line counts, the strip follows and
// the cancel button stops the run before the next photo starts.
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/export/exportbatch.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class TFormFolderAndFormatSelection;

// A marked photo: its index in the strip and its file.
struct TMarkedPhoto {
    int index = -1;
    QString path;
};

// What the export takes from the main window, given at creation.
struct TExportWindow {
    std::function<std::vector<TMarkedPhoto>()> markedPhotos;  // in the strip's order
    std::function<QSize()> openPhotoSize;                     // the unadjusted size of the open photo
    std::function<bool()> saveOpenPhoto;                      // its sidecars, before the run reads them; false: not saved
    std::function<void()> closeOpenPhoto;                     // clear the strip's selection, empty the view
    // Shows the strip's photo at index: only highlighted while the run goes on,
    // opened in the view at the end.
    std::function<void(int index, bool open)> selectPhoto;
    std::function<void(bool running)> setRunning;  // panel and folder tree off, busy cursors
    std::function<QString()> recentFolder;
    // Keeps the chosen folder and extension and saves the settings.
    std::function<void(const QString& folder, const QString& extension)> storeRecentOutput;
    QString sidecarFolder;
    QString formatParamsPath;  // formatparams.dt in the settings folder
    QLabel* statusLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QAbstractButton* cancelButton = nullptr;  // SpeedButton62
};

class TExportMarkedPhotos : public QObject {
    Q_OBJECT
public:
    TExportMarkedPhotos(TFormFolderAndFormatSelection& dialog, TExportWindow window, QObject* parent = nullptr);
    ~TExportMarkedPhotos() override;

    // Asks for the output and starts the run on worker threads; returns at once. The
    // run ends on the window's thread with its message, then Finished.
    void ActionExportAllToFolderExecute();
    // The cancel button: no photo starts after it.
    void SpeedButton62Click();

    bool Running() const { return fRunning; }
    // Photos written at once and threads per photo (0 = chosen from the cores).
    TExportBatchSettings& BatchSettings() { return fSettings; }
    // Called on a worker right before each photo starts; lets a test act at that moment.
    void SetBeforePhotoHook(std::function<void()> hook) { fBeforePhoto = std::move(hook); }

signals:
    // A photo's result reached the window (k = its place in the run).
    void PhotoFinished(int k);
    // The run has ended (written, cancelled or failed) and its message was shown.
    void Finished();

private:
    struct TRun;
    bool Start(TRun& run);
    void Write(TRun& run);
    void PhotoDone(TRun& run, size_t k, const TExportResult& result);
    void ShowProgress(TRun& run);
    void End(TRun& run);
    void Finish();  // the worker is done: joined, the end shown

    TFormFolderAndFormatSelection& fDialog;
    TExportWindow fWindow;
    TExportBatchSettings fSettings;
    std::function<void()> fBeforePhoto;
    std::atomic<bool> fCancelled{false};
    bool fRunning = false;
    std::unique_ptr<TRun> fRun;  // the run under way
};
