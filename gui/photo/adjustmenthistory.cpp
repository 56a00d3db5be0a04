#include "gui/photo/adjustmenthistory.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

#include "engine/base/stream.h"
#include "engine/effects/effectslist.h"
#include "gui/photo/adjustmentpanellink.h"

namespace {

// A record's bytes as the sidecar stores them: two records are the same adjustment
// when these are equal.
std::vector<uint8_t> RecordBytes(const TIEImageEffect& record) {
    TIEMemoryStream stream;
    record.SaveToStream(stream);
    return stream.Data();
}

// Sets a flag for the life of the scope.
class TRestoring {
public:
    explicit TRestoring(bool& flag) : fFlag(flag) { fFlag = true; }
    ~TRestoring() { fFlag = false; }

private:
    bool& fFlag;
};

}  // namespace

TAdjustmentHistory::TAdjustmentHistory(TParts parts, QObject* parent) : QObject(parent), fParts(std::move(parts)) {
    fSettle.setSingleShot(true);
    connect(&fSettle, &QTimer::timeout, this, &TAdjustmentHistory::Settle);
}

TAdjustmentHistory::~TAdjustmentHistory() {
    if (fArea) qApp->removeEventFilter(this);
}

void TAdjustmentHistory::Start() {
    const QString resetKey = std::exchange(fResetKey, QString());
    if (fStarted && !resetKey.isEmpty() && fParts.photoKey && fParts.photoKey() == resetKey) {
        // The reset photo opened again: its fresh state is the step after the last one.
        fSettle.stop();
        fChangePending = true;
        Settle();
        emit StepsChanged();
        return;
    }
    fSettle.stop();
    fChangePending = false;
    fStates.clear();
    fStates.push_back(Capture());
    fIndex = 0;
    fStarted = true;
    emit StepsChanged();
}

void TAdjustmentHistory::BeginReset() {
    if (!fStarted || !fParts.photoKey) return;
    Settle();
    fResetKey = fParts.photoKey();
}

void TAdjustmentHistory::CancelReset() { fResetKey.clear(); }

void TAdjustmentHistory::Clear() {
    fResetKey.clear();
    fSettle.stop();
    fChangePending = false;
    fStates.clear();
    fIndex = 0;
    fStarted = false;
    emit StepsChanged();
}

void TAdjustmentHistory::Changed() {
    if (fRestoring || !fStarted || !fResetKey.isEmpty()) return;
    const bool first = !fChangePending;
    fChangePending = true;
    if (!fInGesture) fSettle.start(SettleMs);
    if (first) emit StepsChanged();  // there is something to undo now
}

void TAdjustmentHistory::WatchGestures(QWidget* area) {
    if (!fArea) qApp->installEventFilter(this);
    fArea = area;
}

bool TAdjustmentHistory::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && fArea && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonPress && (widget == fArea || fArea->isAncestorOf(widget))) {
            // The drag that starts here is one step, however many renders it asks for.
            fInGesture = true;
            fSettle.stop();
        } else if (type == QEvent::MouseButtonRelease && fInGesture) {
            fInGesture = false;
            Settle();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TAdjustmentHistory::Settle() {
    fSettle.stop();
    if (!fChangePending || !fStarted) return;
    fChangePending = false;
    TState now = Capture();
    if (Same(now, fStates[fIndex])) return;  // changed and changed back
    fStates.resize(fIndex + 1);                // a new step drops what could be redone
    fStates.push_back(std::move(now));
    fIndex = fStates.size() - 1;
    emit StepsChanged();
}

bool TAdjustmentHistory::CanUndo() const { return fStarted && (fIndex > 0 || fChangePending); }

bool TAdjustmentHistory::CanRedo() const { return fStarted && !fChangePending && fIndex + 1 < fStates.size(); }

void TAdjustmentHistory::Undo() {
    Settle();
    if (!fStarted || fIndex == 0) return;
    --fIndex;
    Restore(fStates[fIndex]);
    emit StepsChanged();
}

void TAdjustmentHistory::Redo() {
    Settle();
    if (!fStarted || fIndex + 1 >= fStates.size()) return;
    ++fIndex;
    Restore(fStates[fIndex]);
    emit StepsChanged();
}

TAdjustmentHistory::TState TAdjustmentHistory::Capture() const {
    TState state;
    TIEImageEffectsList* chain = fParts.chain ? fParts.chain() : nullptr;
    if (chain && chain->Enabled())
        for (int i = 0; i < chain->Count(); ++i) state.records.push_back(chain->Item(i));
    if (fParts.params) CopyRAWOptions(state.raw, *fParts.params);
    return state;
}

bool TAdjustmentHistory::Same(const TState& a, const TState& b) const {
    if (a.records.size() != b.records.size() || !SameRAWOptions(a.raw, b.raw)) return false;
    for (size_t i = 0; i < a.records.size(); ++i)
        if (RecordBytes(a.records[i]) != RecordBytes(b.records[i])) return false;
    return true;
}

void TAdjustmentHistory::Restore(const TState& state) {
    TRestoring restoring(fRestoring);
    TIEImageEffectsList* chain = fParts.chain ? fParts.chain() : nullptr;
    if (!chain) return;
    // The chain gets its twelve slots if it has none, then the state's records; the
    // panel shows them and switches each slot on or off as it shows it.
    fParts.panel->PrepareEffectsChain();
    for (size_t i = 0; i < state.records.size(); ++i) {
        if (int(i) < chain->Count())
            chain->SetItems(int(i), state.records[i]);
        else
            chain->Add(state.records[i]);
    }
    fParts.panel->UpdateAdjustmentPanel();
    fParts.panel->PrepareEffectsChain();
    if (fParts.params && !SameRAWOptions(*fParts.params, state.raw)) {
        CopyRAWOptions(*fParts.params, state.raw);
        if (fParts.rawRestored) fParts.rawRestored();
    }
    if (fParts.render) fParts.render();
}
