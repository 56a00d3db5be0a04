/*
 * Builds one radio button per item text and gives each the id equal to its index, so the group's
 * checked id is the item index; item 0 starts chosen, and a user click is passed on as Clicked
 * with that id.
 */
#include "gui/widgets/radiogroup.h"

#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QStringList& items, QWidget* parent) : QGroupBox(parent), fButtons(this) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        fButtons.addButton(button, i);
        layout->addWidget(button);
    }
    SetItemIndex(0);
    connect(&fButtons, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

void TRadioGroup::SetItemIndex(int index) {
    // An index with no button is ignored. setChecked does not emit idClicked, so choosing an item
    // from the program never emits Clicked.
    if (QAbstractButton* b = fButtons.button(index)) b->setChecked(true);
}

void TRadioGroup::SetItemText(int index, const QString& text) {
    if (QAbstractButton* b = fButtons.button(index)) b->setText(text);
}
