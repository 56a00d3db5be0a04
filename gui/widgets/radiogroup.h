#pragma once
// TRadioGroup: a framed column of radio buttons of which exactly one is chosen, with
// the chosen index as its value.
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const { return fButtons.checkedId(); }
    void SetItemIndex(int index);  // does not emit Clicked
    int Count() const { return int(fButtons.buttons().size()); }
    QRadioButton* Item(int index) const { return static_cast<QRadioButton*>(fButtons.button(index)); }
    void SetItemText(int index, const QString& text);

signals:
    // The user chose an item (also when clicking the chosen one again).
    void Clicked(int index);

private:
    QButtonGroup fButtons;
};
