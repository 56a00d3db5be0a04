#pragma once
// The backup of all adjustments: the sidecar folder copied as "ZOV" into a folder the
// user picks, after two questions, with the open photo's latest adjustments saved
// first. The copy replaces an older backup only once it is complete.
#include <QObject>
#include <QString>
#include <functional>

// What the backup takes from the main window, given at creation.
struct TBackupWindow {
    QString sidecarFolder;
    std::function<void()> saveOpenPhoto;
    // Picks a folder (title, start folder); "" when cancelled. Tests answer here.
    std::function<QString(const QString& title, const QString& start)> pickFolder;
};

class TAdjustmentsBackup : public QObject {
    Q_OBJECT
public:
    explicit TAdjustmentsBackup(TBackupWindow window, QObject* parent = nullptr);
    void ActionExportAdjustmentsExecute();
    void SetFolderPicker(std::function<QString(const QString&, const QString&)> pick) { fWindow.pickFolder = std::move(pick); }

private:
    TBackupWindow fWindow;
};
