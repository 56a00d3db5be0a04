/*
 * Builds a dialog with one checkbox per entry of the kinds table, each checked at first. Each box
 * is remembered with the chain slots it covers. Selection reads the boxes into a TPasteSelection,
 * and SetSelection writes one back into them. The All and None buttons call SetSelection with
 * TPasteSelection::All() or a default-constructed selection.
 */
#include "gui/photo/pastedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/i18n/tr.h"

TPasteDialog::TPasteDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PasteDialog");
    setWindowTitle(Tr("Copy Adjustments"));
    auto* layout = new QVBoxLayout(this);
    // The entry with no slots stands for the RAW options. The auto-enhance entry covers two slots,
    // so one box controls both.
    const std::pair<const char*, std::vector<int>> kinds[] = {
        {"Light", {slotLight}},
        {"Levels", {slotLevels}},
        {"Tint", {slotTint}},
        {"Color Balance", {slotColorBalance}},
        {"Replace Color", {slotReplaceColor}},
        {"Color Curve", {slotColorCurve}},
        {"Sepia", {slotSepia}},
        {"Lens Corrections", {slotLensCorrection}},
        {"Rotate", {slotRotate}},
        {"Crop", {slotCrop}},
        {"Auto-Enhance and Quarter Turns", {slotAutoEnhance, slotQuarterTurn}},
        {"RAW Options", {}},
    };
    for (const auto& [caption, kindSlots] : kinds) {
        auto* box = new QCheckBox(Tr(caption), this);
        box->setChecked(true);
        layout->addWidget(box);
        fBoxes.push_back({box, kindSlots});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    // "All" and "None" set every box at once.
    auto* all = buttons->addButton(Tr("All"), QDialogButtonBox::ResetRole);
    auto* none = buttons->addButton(Tr("None"), QDialogButtonBox::ResetRole);
    connect(all, &QPushButton::clicked, this, [this] { SetSelection(TPasteSelection::All()); });
    connect(none, &QPushButton::clicked, this, [this] { SetSelection(TPasteSelection{}); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TPasteSelection TPasteDialog::Selection() const {
    TPasteSelection selection;
    for (const TBox& b : fBoxes) {
        // A slotless box sets rawOptions. A box covering two slots writes the same value into
        // both.
        if (b.slots_.empty()) selection.rawOptions = b.box->isChecked();
        for (int slot : b.slots_) selection.chosenSlots[size_t(slot)] = b.box->isChecked();
    }
    return selection;
}

void TPasteDialog::SetSelection(const TPasteSelection& selection) {
    for (const TBox& b : fBoxes)
        b.box->setChecked(b.slots_.empty() ? selection.rawOptions : selection.chosenSlots[size_t(b.slots_.front())]);
}
