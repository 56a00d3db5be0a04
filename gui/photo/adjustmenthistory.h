#pragma once
// TAdjustmentHistory: undo and redo of the open photo's adjustments. A state is the
// chain's twelve slot records with the photo's RAW options; the first state is the one
// the photo opened with. Every request for a render marks the state changed, and a
// step is recorded once the change settles: at the end of a mouse gesture in the
// panels (a whole slider or curve drag is one step), or after a short quiet time (a
// typed value, a Set Defaults that writes several boxes, a tool button). Restoring a
// state writes the records back, shows them in the panel and renders again; a
// different RAW state also decodes the photo again.
//
// Reset All opens the photo again from its file: the state it opens with is one more
// step of the same history, so that undoing it brings every adjustment and the RAW
// options back.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/effects/effect.h"
#include "engine/imageio/ioparams.h"

class QWidget;
class TAdjustmentPanelLink;
class TIEImageEffectsList;

class TAdjustmentHistory : public QObject {
    Q_OBJECT
public:
    // What the history works with; all owned by the window.
    struct TParts {
        std::function<TIEImageEffectsList*()> chain;  // the open photo's chain
        TAdjustmentPanelLink* panel = nullptr;
        TIOParams* params = nullptr;  // the open photo's record (its RAW options)
        std::function<void()> render;  // renders the view again
        // The RAW options were restored: shown in the RAW panel and decoded again.
        std::function<void()> rawRestored;
        // The key of the open photo (its sidecars' name), empty without one.
        std::function<QString()> photoKey;
    };
    TAdjustmentHistory(TParts parts, QObject* parent = nullptr);
    ~TAdjustmentHistory() override;

    // A photo opened: its present state is the first, with nothing to undo or redo.
    // After BeginReset, the same photo opening again adds its state as the next step.
    void Start();
    // Reset All of the open photo begins: a change not settled yet becomes a step; a
    // change made before the photo has opened again is no step of its own, but part of
    // the state the photo opens with.
    void BeginReset();
    // The reset did not open the photo again: the history goes on as before.
    void CancelReset();
    // No photo is open: nothing to undo or redo.
    void Clear();
    // The panel asked for a render: a step follows once the change settles.
    void Changed();
    // Mouse presses inside the area (the adjustment panels) hold the step until release.
    void WatchGestures(QWidget* area);
    // Records a change that has not settled yet.
    void Settle();

    bool CanUndo() const;
    bool CanRedo() const;
    // The index of the state shown (0: as the photo opened).
    size_t Position() const { return fIndex; }
    void Undo();
    void Redo();

    // Quiet time after the last change before it counts as one step.
    int SettleMs = 500;

signals:
    // What can be undone or redone changed.
    void StepsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TState {
        std::vector<TIEImageEffect> records;
        TIOParams raw;
    };
    TState Capture() const;
    bool Same(const TState& a, const TState& b) const;
    void Restore(const TState& state);

    TParts fParts;
    std::vector<TState> fStates;  // fStates[fIndex] is the state shown
    size_t fIndex = 0;
    bool fStarted = false;
    bool fRestoring = false;
    bool fChangePending = false;
    bool fInGesture = false;
    QString fResetKey;  // the photo whose Reset All is opening it again
    QTimer fSettle;
    QPointer<QWidget> fArea;
};
