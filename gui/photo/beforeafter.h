#pragma once
// TBeforeAfter: shows the open photo without its adjustments while the backslash key
// is held or the tool strip's toggle is down. The picture comes from the unadjusted
// copy the chain keeps at the scale of the view (its reduced proxy, or the original
// when the photo is shown at full size), so nothing is rendered: the developed photo
// shows again as it was.
//
// GUI thread only.
#include <QObject>

class QKeyEvent;
class QToolButton;
class TImageView;

class TBeforeAfter : public QObject {
    Q_OBJECT
public:
    TBeforeAfter(TImageView* view, QToolButton* toggle, QObject* parent = nullptr);

    // Shows the photo without (true) or with (false) its adjustments.
    void ShowBefore(bool before);
    // The backslash key down or up; true when used. A key typed into a text box is left to it.
    bool HandleKey(QKeyEvent* key, bool down);

private:
    TImageView* fView;
    QToolButton* fToggle;
    bool fKeyHeld = false;
};
