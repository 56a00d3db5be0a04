#pragma once
// TOpenPhoto: the photo open in the main view. It keeps the photo's state (its key,
// its sidecars, whether it is a RAW file and whether its RAW options changed, and its
// parameter record: file name, RAW options, EXIF, IPTC) for as long as it is open,
// opens photos (decoded off the GUI thread, then put together on it in a fixed
// order), saves their adjustments at every save point, resets them, and re-decodes a
// RAW photo when its options change.
//
// Its sidecars are written only with what changed since the window read or wrote
// them, never over another program's newer version unasked, two seconds after the last
// edit as well as at the save points; adjustments that cannot be written are kept in
// memory, never dropped without a word.
//
// Its preview renders on a worker (TPreviewRenderer): each commit of an edit hands
// the worker a snapshot of the chain, and the pictures come back to the view.
//
// Threading: GUI thread; only the decode and the preview render run elsewhere.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/imageio/ioparams.h"
#include "gui/photo/photodecoder.h"
#include "gui/photo/previewrenderer.h"
#include "engine/photo/photosave.h"
#include "engine/photo/sidecarstore.h"
#include "engine/photo/unsavedadjustments.h"

class QWidget;
class TAdaptiveDebounce;
class TAdjustmentPanelLink;
class TImageView;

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

    // Writes what changed of the open photo's sidecars since they were read or last
    // written (the adjustment sidecar deleted when no slot is on). When another program
    // changed a sidecar meanwhile the user chooses: the window's adjustments are written
    // over it, or the file's are taken (the photo opens again from its files). File
    // errors propagate. Returns false when the files' adjustments were taken: the
    // photo shows what they replaced until it is opened again (Reopen).
    bool SaveAdjustmentsOfCurrentPhoto();
    // The same at a save point where the photo stays open (the bottom splitter): a
    // failure is shown in the error box. Returns whether the photo's changes are saved.
    bool SaveAtTrigger();
    // The same before the window leaves the photo (another photo, another folder).
    // When the save fails the user chooses to stay on the photo (false) or to leave it
    // with its adjustments kept in memory (true); they are written at a later save point
    // once the folder can be written, and come back when the photo is opened again.
    // Adjustments kept earlier are tried again first.
    bool SaveBeforeLeaving();
    // The last save, when the window closes: the open photo and every kept photo.
    // Returns a line (file name and reason) for each photo whose adjustments could not
    // be written; they are lost when the window closes anyway.
    QStringList SaveBeforeClosing();
    // The same without a box (a save point that comes many times in a row, the timer
    // after an edit): a failure is said in the status line, the next save point asks.
    void SaveQuietly();
    // Photos left with adjustments that could not be written yet.
    const TUnsavedAdjustmentsList& Unsaved() const { return fUnsaved; }
    // The open photo is saved this long after the last change, so a crash or a power
    // cut loses at most that much work.
    QTimer& AutosaveTimer() { return fAutosave; }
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
    //
    // A photo whose picture renders through the chain's preview proxy first decodes at
    // half size: reduced to the proxy, that picture shows at once and done is called
    // (so the debounce follows the quick decode); the decode at full size then runs
    // in the background and takes the original's place when it ends (FullDecodeDone).
    // A newer reload, another photo or leaving the photo drops both results. The
    // half size is asked of the quick decode only: the photo's options keep its own.
    void ReloadRAWImage(std::function<void()> done);
    // Whether a decode at full size that follows a quick one is still under way.
    bool FullDecodeRunning() const { return fFullDecodeRunning; }
    // A RAW control changed the options: remembered for the next save, re-decoded.
    void MarkRAWSettingsChanged();

    // Full-size pixels per displayed pixel, from the size of the chain's original.
    double GetPreviewToFullFactor() const;

    // The work of the preview update: a snapshot of the chain goes to the render
    // worker (a quick, reduced picture first while edits come fast); the view shows
    // the pictures as they come back. A disabled chain shows the bitmap as it is.
    void RenderPreview();
    TPreviewRenderer& Renderer() { return fRenderer; }
    // A part of the full-size picture shows in the view (its render took renderMs).
    // The view asks for it when zoomed above the proxy's scale.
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
    void SharpShown(double renderMs);
    // The red, green and blue counts of the picture the view now shows (counted off
    // the GUI thread); null when no photo shows.
    void DevelopedCounted(std::shared_ptr<const TIEHistogram> counts);
    // A line for the status bar about the open photo: why it shows damaged, or that
    // its adjustments could not be saved; "" when there is nothing to say.
    void NoteChanged(const QString& note);
    // The RAW panel shows exactly while a RAW photo is open; its controls show the
    // photo's options once they are read.
    void RAWPanelShown(bool raw);
    void RAWOptionsLoaded();
    // The quick picture of a RAW reload shows (half size, as the preview proxy), and
    // later the decode at full size is in place.
    void QuickDecodeShown();
    void FullDecodeDone();

private:
    enum class TPutTogether { Failed, Opened, Reloading };
    void Handover(TDecodedPhotoPtr photo);
    TPutTogether PutTogether(TDecodedPhoto& photo);
    // The last steps of opening: the full render and the title; then the photo counts
    // as opened (or not) and its neighbours are decoded ahead.
    // profile: the photo's colour profile when another decode than fParams' found it.
    void ShowOpened(const QString& path, const iecolor::TICCBytes* profile = nullptr);
    void EndOpening(bool opened, const QString& path);
    void PutReloadInPlace(TDecodedPhoto& decoded);
    // The full decode after a quick one, when it ends: done is called (when given) and
    // the opening finished as for a reload without a quick picture.
    void DecodeInFull(int reload, std::function<void()> done);
    void FinishReload(TDecodedPhotoPtr decoded, const std::function<void()>& done);
    // Shows the quick decode's proxy through the chain; false when it does not fit.
    bool ShowQuickDecode(TDecodedPhoto& decoded);
    void EndBusy();
    void Forget();  // no photo is open any more
    // Counts the picture the view shows on a worker; DevelopedCounted follows unless
    // another picture shows first.
    void CountShown();
    void ShowPicture(const TRenderSnapshotPtr& snapshot, const TRenderResultPtr& result, double renderMs,
                     const QImage& painted);
    // The view wants the full-size pixels of rect: asked of the worker once the hand
    // rests and the view shows the chain's records as they are.
    void WantSharp(const QRect& rect);
    void AskSharp();
    void ShowSharp(const TRegionRequestPtr& request, const TRegionResultPtr& result, double renderMs,
                   const QImage& painted);
    // The photo's colour profile (empty: sRGB) for the view and the render worker.
    void SetPhotoProfile(const iecolor::TICCBytes& profile);
    // What the window holds that its sidecars do not: the chain's bytes when they
    // differ from those last read or written, the RAW record when a RAW option changed.
    TPhotoSidecarChanges PendingChanges() const;
    // Writes PendingChanges; returns false when the user took the files' adjustments.
    bool SaveChanges(const TPhotoSidecarChanges& changes);
    // The pending changes count as saved (they were kept in memory or thrown away).
    void MarkSaved(const TPhotoSidecarChanges& changes);
    bool AskKeepOurs(const QString& photoPath) const;
    // The open photo's pending changes kept in memory (with those kept for it before),
    // after a save that failed with reason; they count as saved from now on.
    void KeepUnsaved(const std::string& reason);
    // Tries to write the kept adjustments of the other photos.
    void WriteKeptOthers();
    void SetNote(const QString& note);
    QString DamageNote() const;  // "" for a photo read whole

    TSidecarStore fStore;
    TParts fParts;
    TPhotoDecoder fDecoder;
    TPreviewRenderer fRenderer;
    QElapsedTimer fSinceCommit;
    QTimer fSharpRest;  // the part wanted is asked for when it fires
    QRect fSharpWanted;
    TIOParams fParams;
    QString fKey;
    QString fPath;
    bool fIsRAW = false;
    bool fRAWSettingsChanged = false;
    // The adjustment sidecar could not be read: it is kept until the photo is adjusted.
    bool fDamagedAdjustments = false;
    // The chain as its sidecar holds it (AdjustmentBytes) and the sidecars' versions,
    // both as last read or written by the window.
    std::vector<uint8_t> fSavedAdjustments;
    TPhotoSidecarsSeen fSeen;
    TUnsavedAdjustmentsList fUnsaved;
    QTimer fAutosave;
    bool fSaving = false;  // a save (and perhaps its question) is under way
    QString fNote;
    bool fReasonShown = false;  // the view says why no photo shows
    bool fResetOpening = false;  // the photo opens again for Reset All
    bool fOpening = false;
    // The photo being opened waits for its decode with its own RAW options.
    bool fFinishAfterReload = false;
    QString fFinishPath;
    bool fBusy = false;
    int fCountSerial = 0;  // the live histogram's counts: only the newest are shown
    int fGeneration = 0;  // counts opens, so that work begun for an earlier photo stops
    int fReload = 0;      // counts RAW reloads: only the newest one's decodes are put in place
    bool fFullDecodeRunning = false;
};
