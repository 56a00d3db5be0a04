#pragma once
// The right-hand group of collapsible category panels. Each panel has a header that
// folds and unfolds it and a content area holding its controls; the group stacks the
// panels from the top in a scrollable column.
#include <QScrollArea>
#include <QToolButton>
#include <QVector>
#include <QWidget>

class QVBoxLayout;

class TCategoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCategoryPanel(const QString& caption, QWidget* parent = nullptr);
    QWidget* Content() const { return fContent; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Collapsed() const { return fCollapsed; }
    // Folds or unfolds; emits Collapse or Expand.
    void SetCollapsed(bool collapsed);

signals:
    void Collapse(TCategoryPanel* sender);
    void Expand(TCategoryPanel* sender);

private:
    QToolButton* fHeader;
    QWidget* fContent;
    bool fCollapsed = false;
};

class TCategoryPanelGroup : public QScrollArea {
    Q_OBJECT
public:
    explicit TCategoryPanelGroup(QWidget* parent = nullptr);
    void AddPanel(TCategoryPanel* panel);
    const QVector<TCategoryPanel*>& Panels() const { return fPanels; }
    void CollapseAll();
    // Lays the panels out again after children were shown or hidden.
    void Realign();

private:
    QWidget* fColumn;
    QVBoxLayout* fLayout;
    QVector<TCategoryPanel*> fPanels;
};
