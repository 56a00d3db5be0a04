#pragma once
// TPasteDialog: which adjustments a copy carries, one box for each panel (the
// auto-enhance and quarter-turn buttons share one box) and one for the RAW options.
#include <QDialog>
#include <QVector>

#include "engine/photo/pasteadjustments.h"

class QCheckBox;

class TPasteDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPasteDialog(QWidget* parent = nullptr);

    TPasteSelection Selection() const;
    void SetSelection(const TPasteSelection& selection);

private:
    struct TBox {
        QCheckBox* box;
        std::vector<int> slots_;  // the chain slots it stands for (empty: the RAW options)
    };
    QVector<TBox> fBoxes;
};
