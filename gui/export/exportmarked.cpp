#include "gui/export/exportmarked.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <optional>

#include "engine/export/exportphoto.h"
#include "gui/export/folderformatdialog.h"
#include "gui/i18n/messages.h"
#include "engine/i18n/textformat.h"
#include "gui/i18n/tr.h"

namespace {

// "%d" placeholders filled in order (the translated texts of the run count photos).
QString FormatCounts(const QString& text, std::initializer_list<size_t> values) {
    QString out = text;
    int from = 0;
    for (size_t v : values) {
        const int at = out.indexOf("%d", from);
        if (at < 0) break;
        const QString number = QString::number(v);
        out.replace(at, 2, number);
        from = at + int(number.size());
    }
    return out;
}

QString Format(const char* text, std::initializer_list<std::string> args) {
    return QString::fromStdString(FormatText(Translate(text), args));
}

TOverwriteAnswer AskOverwrite(const std::string& fileName) {
    const QMessageBox::StandardButton answer =
        ShowTranslatedMessage(Format("File \"%s\" already exists. Rewrite?", {fileName}), TMsgDlgType::mtConfirmation,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll);
    switch (answer) {
        case QMessageBox::Yes: return TOverwriteAnswer::Yes;
        case QMessageBox::YesToAll: return TOverwriteAnswer::YesToAll;
        case QMessageBox::NoToAll: return TOverwriteAnswer::NoToAll;
        default: return TOverwriteAnswer::No;
    }
}

constexpr int kListedFailures = 15;

}  // namespace

struct TExportMarkedPhotos::TRun {
    std::vector<TMarkedPhoto> photos;
    std::vector<TExportPlan> plans;
    TExportOptions options;
    std::vector<std::optional<TExportResult>> results;
    size_t done = 0;
    std::thread worker;
};

TExportMarkedPhotos::TExportMarkedPhotos(TFormFolderAndFormatSelection& dialog, TExportWindow window, QObject* parent)
    : QObject(parent), fDialog(dialog), fWindow(std::move(window)) {
    if (fWindow.cancelButton)
        connect(fWindow.cancelButton, &QAbstractButton::clicked, this, &TExportMarkedPhotos::SpeedButton62Click);
}

TExportMarkedPhotos::~TExportMarkedPhotos() {
    // The program is closing during a run: no photo starts after the one being written.
    fCancelled = true;
    if (fRun && fRun->worker.joinable()) fRun->worker.join();
}

void TExportMarkedPhotos::SpeedButton62Click() { fCancelled = true; }

void TExportMarkedPhotos::ActionExportAllToFolderExecute() {
    if (fRunning) return;
    auto run = std::make_unique<TRun>();
    if (!Start(*run)) return;
    fRunning = true;
    fRun = std::move(run);
    Write(*fRun);
}

void TExportMarkedPhotos::Finish() {
    fRun->worker.join();
    End(*fRun);
    fRun.reset();
    fRunning = false;
    emit Finished();
}

bool TExportMarkedPhotos::Start(TRun& run) {
    run.photos = fWindow.markedPhotos();
    if (run.photos.empty()) {
        ShowTranslatedMessage(Tr("Please mark at least one photo"), TMsgDlgType::mtWarning, QMessageBox::Ok);
        return false;
    }

    fDialog.PrepareForExport(fWindow.recentFolder(), fWindow.openPhotoSize());
    fDialog.LoadFormatParams(fWindow.formatParamsPath);
    fDialog.exec();
    if (fDialog.Tag() != 1) return false;

    TExportOptions& o = run.options;
    o.outputFolder = fDialog.OutputFolder().toStdString();
    while (o.outputFolder.size() > 1 && o.outputFolder.back() == '/') o.outputFolder.pop_back();
    o.outputExtension = fDialog.OutputExtension().toStdString();
    // With the aspect lock, the pixel sizes are a box each photo fits in with its own
    // proportions: the lock keeps proportions, and a portrait among landscapes is not
    // to be squashed into the open photo's shape.
    o.sizeMode = fDialog.NoChange()       ? TExportSizeMode::NoChange
                 : fDialog.Percent()      ? TExportSizeMode::Percent
                 : fDialog.AspectLocked() ? TExportSizeMode::Fit
                                          : TExportSizeMode::Pixels;
    o.sizeWidth = fDialog.EdWidth->text().trimmed().toInt();
    o.sizeHeight = fDialog.EdHeight->text().trimmed().toInt();
    o.keepBoth = fDialog.KeepBoth();
    o.outputParams = fDialog.Params();
    o.sidecarFolder = fWindow.sidecarFolder.toStdString();

    fWindow.storeRecentOutput(QString::fromStdString(o.outputFolder), QString::fromStdString(o.outputExtension));
    // The options are kept for the next start; a settings folder that cannot be
    // written costs only that.
    fDialog.SaveFormatParams(fWindow.formatParamsPath);

    // A photo whose adjustments cannot be written stays open, and nothing is exported.
    if (!fWindow.saveOpenPhoto()) return false;
    fWindow.closeOpenPhoto();

    // Names and overwrite answers in the strip's order, before anything is written,
    // so every question comes first and the run then goes unattended. A name that an
    // earlier photo of the run is to write counts as taken.
    TExportPlanner planner(o, AskOverwrite);
    for (const TMarkedPhoto& p : run.photos) run.plans.push_back(planner.Plan(p.path.toStdString()));
    run.results.resize(run.plans.size());
    return true;
}

void TExportMarkedPhotos::Write(TRun& run) {
    fCancelled = false;
    if (QAbstractButton* cancel = fWindow.cancelButton) {
        cancel->setEnabled(true);
        cancel->show();
    }
    if (QProgressBar* bar = fWindow.progressBar) {
        bar->setRange(0, int(run.plans.size()));
        bar->setValue(0);
        bar->show();
    }
    fWindow.setRunning(true);
    ShowProgress(run);

    // A photo without a RAW sidecar is developed with the default RAW options, as a
    // RAW photo opened in the window without one is.
    const TIOParams base;
    TExportBatchSettings settings = fSettings;
    settings.cancelled = [this] {
        if (fBeforePhoto) fBeforePhoto();
        return fCancelled.load();
    };
    // The run lives in fRun until Finish; each result, then the end, reach the window
    // in the order they were posted.
    run.worker = std::thread([this, &run, base, settings] {
        RunExportBatch(run.plans, run.options, base, settings, [this, &run](size_t k, const TExportResult& r) {
            QMetaObject::invokeMethod(this, [this, &run, k, r] { PhotoDone(run, k, r); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
    });
}

void TExportMarkedPhotos::PhotoDone(TRun& run, size_t k, const TExportResult& result) {
    run.results[k] = result;
    ++run.done;
    if (fWindow.progressBar) fWindow.progressBar->setValue(int(run.done));
    ShowProgress(run);
    emit PhotoFinished(int(k));
}

void TExportMarkedPhotos::ShowProgress(TRun& run) {
    const size_t total = run.plans.size();
    if (fWindow.statusLabel)
        fWindow.statusLabel->setText(
            FormatCounts(Tr("Processing Image %d of %d"), {std::min(run.done + 1, total), total}));
    // The strip follows the first photo of the run that is not yet done.
    for (size_t k = 0; k < total; ++k)
        if (!run.results[k]) {
            fWindow.selectPhoto(run.photos[k].index, false);
            break;
        }
}

void TExportMarkedPhotos::End(TRun& run) {
    size_t written = 0, skipped = 0, failed = 0;
    QStringList failures;
    int lastDone = -1;
    for (size_t k = 0; k < run.results.size(); ++k) {
        if (!run.results[k]) continue;
        lastDone = run.photos[k].index;
        const TExportResult& r = *run.results[k];
        if (r.status == TExportStatus::Written) ++written;
        if (r.status == TExportStatus::Skipped) ++skipped;
        if (r.status != TExportStatus::Failed) continue;
        if (++failed <= size_t(kListedFailures))
            failures << QFileInfo(run.photos[k].path).fileName() + ": " + QString::fromStdString(r.message);
    }
    if (failed > size_t(kListedFailures)) failures << Format("... and %s more", {std::to_string(failed - kListedFailures)});
    const bool cancelled = run.done < run.plans.size();

    if (QAbstractButton* cancel = fWindow.cancelButton) {
        cancel->setEnabled(false);
        cancel->hide();
    }
    if (fWindow.progressBar) fWindow.progressBar->setValue(cancelled ? 0 : fWindow.progressBar->maximum());
    fWindow.setRunning(false);

    QString headline;
    TMsgDlgType kind = TMsgDlgType::mtWarning;
    if (cancelled) {
        headline = Tr("Cancelled!");
    } else if (failed > 0) {
        headline = Tr("The export ended with errors.");
    } else {
        headline = Tr("Operation ended successfully");
        kind = TMsgDlgType::mtInformation;
    }
    QString text = headline + "\r\n\r\n" +
                   Format("Written: %s, skipped: %s, failed: %s",
                          {std::to_string(written), std::to_string(skipped), std::to_string(failed)});
    if (!failures.isEmpty()) text += "\r\n\r\n" + Tr("Not exported:") + "\r\n" + failures.join("\r\n");
    ShowTranslatedMessage(text, kind, QMessageBox::Ok);
    // The last photo done opens in the view once the user has the result.
    if (lastDone >= 0) fWindow.selectPhoto(lastDone, true);
    if (fWindow.statusLabel) fWindow.statusLabel->setText(headline);
    if (QProgressBar* bar = fWindow.progressBar) {
        bar->setValue(0);
        bar->hide();
    }
}
