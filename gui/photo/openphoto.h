#pragma once
// TOpenPhoto: the photo open in the main view. It keeps the photo's state (its key,
// its sidecars, whether it is a RAW file and whether its RAW options changed, and its
// parameter record: file name, RAW options, EXIF, IPTC) for as long as it is open,
// opens photos (decoded off the GUI thread, then put together on it in a fixed
// order), saves their adjustments at every save point, resets them, and re-decodes a
// RAW photo when its options change.
//
// Its preview renders on a worker (TPreviewRenderer): each commit of an edit hands
// the worker a snapshot of the chain, and the pictures come back to the view.
//
// Threading: GUI thread; only the decode and the preview render run elsewhere.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/imageio/ioparams.h"
#include "gui/photo/photodecoder.h"
#include "gui/photo/previewrenderer.h"
#include "engine/photo/sidecarstore.h"

class QWidget;
class TAdaptiveDebounce;
class TAdjustmentPanelLink;
class TImageView;
class TRAWPanel;

class TOpenPhoto : public QObject {
    Q_OBJECT
public:
    // What the open photo works with; all owned by the window.
    struct TParts {
        TImageView* view = nullptr;
        QWidget* panelGroup = nullptr;  // enabled once a photo has opened
        TAdaptiveDebounce* previewUpdate = nullptr;
        TAdaptiveDebounce* rawReload = nullptr;
        TAdjustmentPanelLink* panel = nullptr;
    };
    TOpenPhoto(const QString& sidecarFolder, const TParts& parts, QObject* parent = nullptr);
    ~TOpenPhoto() override;
    void SetRAWPanel(TRAWPanel* panel) { fRAWPanel = panel; }
    // The files next to a photo (previous and next in the strip), decoded ahead.
    std::function<QStringList(const QString& path)> Neighbours;

    // The photo's parameter record, kept while it is open (the export and the
    // information window read it; the RAW panel edits its RAW options).
    const TIOParams& Params() const { return fParams; }
    TIOParams& Params() { return fParams; }

    const QString& CurrentFileMD5Hash() const { return fKey; }
    bool CurrentFileIsRAW() const { return fIsRAW; }
    bool RAWSettingsChanged() const { return fRAWSettingsChanged; }
    QString AdjustmentSidecarPath() const;
    QString RAWSidecarPath() const;
    const TSidecarStore& Sidecars() const { return fStore; }
    TPhotoDecoder& Decoder() { return fDecoder; }

    // Opens a photo: its decode starts off the GUI thread (busy cursor meanwhile) and
    // a later Open supersedes it. Opened or OpenFailed follows.
    void Open(const QString& path);
    bool IsOpening() const { return fOpening; }

    // Writes the open photo's sidecars (or deletes the adjustment sidecar when no
    // slot is on). File errors propagate.
    void SaveAdjustmentsOfCurrentPhoto();
    // The same at a save point of the window (leaving a photo, a folder change, the
    // bottom splitter): a failure is shown in the error box.
    void SaveAtTrigger();
    // Empties the view and forgets the photo, so that no later save point writes or
    // deletes its sidecars (the export does this once the photo is saved).
    void Close();
    // Opens the photo again from its file and sidecars, without saving what it shows
    // first (its sidecars were written by someone else: a paste).
    void Reopen();
    TImageView* View() const { return fParts.view; }
    // Reset All: both sidecars deleted and the photo opened again from its file with
    // the default RAW options. Errors are shown.
    void ResetAll();
    // The work of the RAW reload: decodes the file again with the options as they
    // are, off the GUI thread, then puts the new image under the chain and calls done.
    // A file that cannot be decoded shows the loader's message.
    void ReloadRAWImage(std::function<void()> done);
    // A RAW control changed the options: remembered for the next save, re-decoded.
    void MarkRAWSettingsChanged();

    // Full-size pixels per displayed pixel, from the size of the chain's original.
    double GetPreviewToFullFactor() const;

    // The work of the preview update: a snapshot of the chain goes to the render
    // worker (a quick, reduced picture first while edits come fast); the view shows
    // the pictures as they come back. A disabled chain shows the bitmap as it is.
    void RenderPreview();
    TPreviewRenderer& Renderer() { return fRenderer; }
    // Edits closer together than this count as a hand moving a control.
    int QuickWithinMs = 250;

signals:
    void Opened();                                 // the photo shows, adjusted
    void OpenFailed();                             // the file could not be read: the view is empty
    void TitlePrefixChanged(const QString& prefix);  // the file name and " - ", or ""
    // The adjustment sidecar of the photo was written (edited) or deleted (not edited).
    void AdjustmentsSaved(const QString& path, bool edited);
    // A snapshot went to the render worker, and a picture of it is shown.
    void PreviewCommitted(quint64 serial);
    void PreviewShown(quint64 serial, bool reduced, double renderMs);

private:
    enum class TPutTogether { Failed, Opened, Reloading };
    void Handover(TDecodedPhotoPtr photo);
    TPutTogether PutTogether(TDecodedPhoto& photo);
    // The last steps of opening: the full render and the title; then the photo counts
    // as opened (or not) and its neighbours are decoded ahead.
    void ShowOpened(const QString& path);
    void EndOpening(bool opened, const QString& path);
    void PutReloadInPlace(TDecodedPhoto& decoded);
    void EndBusy();
    void Forget();  // no photo is open any more
    void ShowPicture(const TRenderSnapshotPtr& snapshot, const TRenderResultPtr& result, double renderMs);

    TSidecarStore fStore;
    TParts fParts;
    TRAWPanel* fRAWPanel = nullptr;
    TPhotoDecoder fDecoder;
    TPreviewRenderer fRenderer;
    QElapsedTimer fSinceCommit;
    TIOParams fParams;
    QString fKey;
    QString fPath;
    bool fIsRAW = false;
    bool fRAWSettingsChanged = false;
    // The adjustment sidecar could not be read: it is kept until the photo is adjusted.
    bool fDamagedAdjustments = false;
    bool fOpening = false;
    // The photo being opened waits for its decode with its own RAW options.
    bool fFinishAfterReload = false;
    QString fFinishPath;
    bool fBusy = false;
    int fGeneration = 0;  // counts opens, so that work begun for an earlier photo stops
};
