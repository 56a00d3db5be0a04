#pragma once
// TPhotoDecoder: decodes photos off the GUI thread. The photo the window wants is
// decoded first; the neighbours of the open photo are decoded ahead and kept, so that
// stepping to them finds them ready. A newer wish supersedes an older one: the older
// decode's result is dropped unless it is one of the kept neighbours.
//
// A decode computes the photo key and loads the file; a RAW file decodes with its own
// options (the defaults, then its RAW sidecar when one exists, only read here). The
// result goes back to the GUI thread, where the photo is opened. A large photo also
// gets its preview proxy here, so that its first render on the GUI thread starts from
// the reduced copy. The photo wanted and the re-decodes of Reload keep a RAW photo's
// sensor data unpacked (TIEKeepRAWUnpacked), so that a change of its RAW options
// develops it again without reading the file anew.
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/imageio/ioparams.h"
#include "engine/processing/bitmap.h"

struct TDecodedPhoto {
    QString path;
    std::string key;  // the photo key; "" when the file is gone
    bool isRAW = false;
    TIEBitmap bitmap;
    std::unique_ptr<TIEBitmap> proxy;   // the chain's preview proxy of bitmap, made here for large photos
    TIOParams params;                   // the options the decode ran with, and what it found out
    TIEImagingEngine engine = ieenDLL;  // the RAW engine it ran with
    QString error;                      // set when the photo could not be read
};
using TDecodedPhotoPtr = std::shared_ptr<TDecodedPhoto>;

class TPhotoDecoder : public QObject {
    Q_OBJECT
public:
    explicit TPhotoDecoder(QString sidecarFolder, QObject* parent = nullptr);
    ~TPhotoDecoder() override;

    // The photo to show, decoded with base's options. Decoded is emitted once it is
    // ready (at once when it was decoded ahead), unless another Want came first.
    void Want(const QString& path, const TIOParams& base);
    // Decodes these ahead and keeps them; other kept results are dropped.
    void Prefetch(const QStringList& paths, const TIOParams& base);
    // Drops a kept result, so that the file is read again.
    void Forget(const QString& path);
    // Whether a decode of path is kept and finished.
    bool Ready(const QString& path) const;
    // Loads params.FileName with params as they are, before any decode ahead; done
    // gets the result on the GUI thread (unless the decoder is destroyed first).
    // makeProxy, when given, runs on the worker after a decode that succeeded: its
    // result becomes the photo's proxy.
    using TMakeProxy = std::function<std::unique_ptr<TIEBitmap>(const TIEBitmap& decoded)>;
    void Reload(const TIOParams& params, std::function<void(TDecodedPhotoPtr)> done, TMakeProxy makeProxy = {});
    // Called on the worker before each decode of Reload (tests hold a decode there).
    std::function<void(const TIOParams&)> ReloadStarting;
    // Waits for every decode in flight.
    void WaitForIdle() { fPool.waitForDone(); }

signals:
    void Decoded(TDecodedPhotoPtr photo);

private:
    struct TJob;
    void Start(const QString& path, const TIOParams& base, int priority);
    void Drop(const QString& path);
    void Finished(const QString& path);

    std::string fSidecarFolder;
    QThreadPool fPool;
    QHash<QString, std::shared_ptr<TJob>> fJobs;  // in flight or kept
    QStringList fKeep;                             // the neighbours asked for last
    QString fWanted;
};
