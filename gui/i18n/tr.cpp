/*
 * RebuildList retranslates a combo box's items in place, keeping the selection and blocking
 * signals during the refill.
 */
#include "gui/i18n/tr.h"

#include <QComboBox>
#include <QSignalBlocker>

void RebuildList(QComboBox* list, std::initializer_list<const char*> keys) {
    const int index = list->currentIndex();
    const QSignalBlocker block(list);
    list->clear();
    for (const char* key : keys) list->addItem(Tr(key));
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}
