#pragma once
// TAdjustmentClipboard: copies the open photo's adjustments (the slots chosen in the
// paste dialog, and the RAW options) and pastes them onto other photos by writing
// their sidecars through the engine: the chosen slots replace the target's, its other
// slots stay. The open photo, when it is a target, is saved first and opened again
// after, so that it shows what its sidecar now holds. A photo whose sidecar cannot be
// written is reported by name; the others are written.
//
// GUI thread only (the sidecars are written on it, as every save of the window is).
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/photo/pasteadjustments.h"

class QWidget;
class TIEImageEffectsList;
class TOpenPhoto;

class TAdjustmentClipboard : public QObject {
    Q_OBJECT
public:
    TAdjustmentClipboard(TOpenPhoto* photo, QWidget* dialogParent, QObject* parent = nullptr);
    ~TAdjustmentClipboard() override;

    // The photos to paste onto: the marked ones, or the selected one when none is marked.
    std::function<QStringList()> Targets;

    // Asks which adjustments to copy, then copies them from the open photo.
    void Copy();
    // Copies the chosen adjustments of the open photo without asking.
    void CopySelection(const TPasteSelection& selection);
    bool HasCopy() const { return fSource != nullptr; }
    // Pastes onto the targets; returns the photos that could not be written.
    QStringList Paste();

signals:
    // A target's adjustment sidecar was written (edited) or deleted (not edited).
    void AdjustmentsSaved(const QString& path, bool edited);
    void CopyChanged();

private:
    TOpenPhoto* fPhoto;
    QWidget* fDialogParent;
    std::unique_ptr<TIEImageEffectsList> fSource;  // the twelve slots as copied
    std::string fSourceFile;  // the photo copied from
    TIOParams fRAW;
    bool fHasRAW = false;
    TPasteSelection fSelection = TPasteSelection::All();
};
