/*
 * Builds the contents of category panels in a three-column grid on the panel's content widget:
 * caption in column 0, track bar in column 1 (the only stretching column) and edit in column 2.
 * Lists, wide controls and the Set Defaults line span columns. TPanelGrid keeps a running row
 * counter, so rows appear in the order the calls are made. Named gives each control its object
 * name as it is created.
 */
#pragma once
// Building blocks of the category panels' contents: every control gets its object
// name, and a panel's rows sit in a grid of caption, track bar and edit.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "gui/widgets/categorypanel.h"

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

struct TPanelGrid {
    // The panel's content widget, parent of every control made here; the grid is installed on it
    // as its layout.
    QWidget* content;
    QGridLayout* grid;
    // Next free grid row; each row-adding method places its widgets there and then advances it by
    // one.
    int row = 0;

    explicit TPanelGrid(TCategoryPanel* panel) : content(panel->Content()), grid(new QGridLayout(content)) {
        grid->setContentsMargins(8, 6, 8, 8);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(5);
        grid->setColumnStretch(1, 1);
    }

    QLabel* Label(const char* name, const char* caption) { return Named(new QLabel(caption, content), name); }

    // caption | slider | edit
    void SliderRow(QLabel*& label, const char* labelName, const char* caption, QSlider*& slider, const char* sliderName,
                   int min, int max, int position, QLineEdit*& edit, const char* editName, const char* text) {
        label = Label(labelName, caption);
        slider = Named(new QSlider(Qt::Horizontal, content), sliderName);
        slider->setRange(min, max);
        slider->setSingleStep(1);
        slider->setPageStep(10);
        slider->setValue(position);
        edit = Named(new QLineEdit(text, content), editName);
        edit->setFixedWidth(48);
        edit->setAlignment(Qt::AlignRight);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(edit, row, 2);
        ++row;
    }

    // caption | list (spanning)
    QComboBox* ListRow(QLabel*& label, const char* labelName, const char* caption, const char* listName,
                       const QStringList& items) {
        label = Label(labelName, caption);
        auto* list = Named(new QComboBox(content), listName);
        list->addItems(items);
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1, 1, 2);
        ++row;
        return list;
    }

    void Wide(QWidget* w) { grid->addWidget(w, row++, 0, 1, 3); }

    // Unlike the other methods, this one only creates the edit: it neither places it in the grid
    // nor advances row, so the caller must add it.
    QLineEdit* SmallEdit(const char* name, const char* text, bool readOnly = false) {
        auto* e = Named(new QLineEdit(text, content), name);
        e->setFixedWidth(48);
        e->setAlignment(Qt::AlignRight);
        e->setReadOnly(readOnly);
        return e;
    }

    // A stretch before the button pushes it to the right edge of a row that spans all three
    // columns.
    QPushButton* SetDefaults(const char* name) {
        auto* b = Named(new QPushButton("Set Defaults", content), name);
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(b);
        grid->addLayout(line, row++, 0, 1, 3);
        return b;
    }
};
