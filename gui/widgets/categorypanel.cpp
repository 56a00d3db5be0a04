/*
 * Builds collapsible panels whose header button flips the content widget's visibility and the
 * chevron icon, and a scroll area that stacks such panels in one column above a trailing stretch.
 * The group keeps its own list of panels beside the layout, which CollapseAll and Realign walk;
 * Realign brings each content's visibility back in line with its panel's flag and forces the
 * layout to recompute.
 */
#include "gui/widgets/categorypanel.h"

#include <QIcon>
#include <QVBoxLayout>

TCategoryPanel::TCategoryPanel(const QString& caption, QWidget* parent)
    : QWidget(parent), fHeader(new QToolButton(this)), fContent(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fHeader->setObjectName("categoryHeader");
    fHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fHeader->setFixedHeight(28);
    fHeader->setAutoRaise(true);
    fHeader->setIcon(QIcon(":/icons/chevron-down.svg"));
    fHeader->setIconSize(QSize(14, 14));
    fHeader->setText(caption);
    fContent->setObjectName("categoryContent");
    layout->addWidget(fHeader);
    layout->addWidget(fContent);
    // Clicking the header goes through SetCollapsed, so the icon, visibility and signal change the
    // same way as when folding is done from code.
    connect(fHeader, &QToolButton::clicked, this, [this] { SetCollapsed(!fCollapsed); });
}

QString TCategoryPanel::Caption() const { return fHeader->text(); }
void TCategoryPanel::SetCaption(const QString& caption) { fHeader->setText(caption); }

void TCategoryPanel::SetCollapsed(bool collapsed) {
    fCollapsed = collapsed;
    fHeader->setIcon(QIcon(collapsed ? ":/icons/chevron-right.svg" : ":/icons/chevron-down.svg"));
    fContent->setVisible(!collapsed);
    if (collapsed)
        emit Collapse(this);
    else
        emit Expand(this);
}

TCategoryPanelGroup::TCategoryPanelGroup(QWidget* parent)
    : QScrollArea(parent), fColumn(new QWidget), fLayout(new QVBoxLayout(fColumn)) {
    fLayout->setContentsMargins(0, 0, 0, 0);
    fLayout->setSpacing(1);
    // The stretch stays as the last layout item so the panels pack to the top; AddPanel inserts in
    // front of it.
    fLayout->addStretch(1);
    setWidget(fColumn);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TCategoryPanelGroup::AddPanel(TCategoryPanel* panel) {
    // count() - 1 is the stretch's slot; with two panels count() is 3, so the new panel goes to
    // index 2, just above the stretch.
    fLayout->insertWidget(fLayout->count() - 1, panel);
    fPanels.push_back(panel);
}

void TCategoryPanelGroup::CollapseAll() {
    for (TCategoryPanel* panel : fPanels) panel->SetCollapsed(true);
}

void TCategoryPanelGroup::Realign() {
    // Updates are off while visibility and geometry change, so the column repaints once, at the
    // final update().
    fColumn->setUpdatesEnabled(false);
    for (TCategoryPanel* panel : fPanels) panel->Content()->setVisible(!panel->Collapsed());
    fLayout->invalidate();
    fLayout->activate();
    fColumn->adjustSize();
    fColumn->setUpdatesEnabled(true);
    fColumn->update();
}
