#pragma once
// Help > Check Updates: the check on demand; the program goes on whatever is chosen.
#include <QObject>

class QAction;
class QWidget;

class TUpdateCommand : public QObject {
    Q_OBJECT
public:
    explicit TUpdateCommand(QWidget* window);

    QAction* Action() const { return ActionCheckForUpdates; }
    void ActionCheckForUpdatesExecute();
    void Retranslate();

private:
    QWidget* fWindow = nullptr;
    QAction* ActionCheckForUpdates = nullptr;
};
