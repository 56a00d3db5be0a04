#pragma once
// TFormFolderAndFormatSelection: the modal dialog in which the batch export's output
// is chosen: the folder (with New Folder and Rename), the format with its options,
// the colour profile (the photo's own, or converted to sRGB), the size and the
// keep-both rule. It is created once and kept, so its choices last
// from one export to the next; the export prepares it before each showing and reads
// its controls after it closes.
#include <QDialog>
#include <QSize>

#include "engine/imageio/ioparams.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TIEFolderTree;

class TFormFolderAndFormatSelection : public QDialog {
    Q_OBJECT
public:
    explicit TFormFolderAndFormatSelection(QWidget* parent = nullptr);

    // 1 after OK, 0 otherwise.
    int Tag() const { return fTag; }

    // The export's preparation before a showing: the folder when it exists, "No
    // Change" checked, the unit "px", the lock released, the size fields and the
    // actual size set to the open photo's.
    void PrepareForExport(const QString& recentFolder, QSize photoSize);

    // The output options (what the Parameters dialogs edit), and their file.
    TIOParams& Params() { return fParams; }
    // Reads formatparams.dt into the options when it exists; a damaged file leaves
    // them as they are. False only when the file exists and cannot be read.
    bool LoadFormatParams(const QString& path);
    // Writes the options to formatparams.dt, replacing it; false on failure.
    bool SaveFormatParams(const QString& path) const;

    // What the export reads after OK.
    QString OutputFolder() const;     // the tree's folder when it exists, else the path field
    QString OutputExtension() const;  // ".jpg"
    bool NoChange() const;
    bool Percent() const;  // the unit is "%"
    bool AspectLocked() const;  // the lock button is pressed
    bool KeepBoth() const;

    // Handlers, named as the window's events.
    void FormShow();
    void Button2Click();
    void Button3Click();
    void IEFolderTree1FolderChange(const QString& path);
    void cmbImageFormatsChange();
    void btParametersClick();
    void chSizeDontChangeClick();
    void cmbSizeTypeCloseUp();
    void EdWidthChange();
    void EdHeightChange();
    void btnLinkClick();
    void btNewFolderClick();
    void btRenameFolderClick();

    bool SkipChanges = false;
    int ActualBitmapWidth = 0;
    int ActualBitmapHeight = 0;

    // --- controls
    TIEFolderTree* IEFolderTree1;
    QWidget* PanFormat;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QComboBox* cmbImageFormats;
    QWidget* PanParameters;
    QPushButton* btParameters;
    // The colour profile choice: 0 keeps the photo's, 1 converts to sRGB; it is the
    // options' Output_Profile, so formatparams.dt keeps it.
    QLabel* lblColourProfile;
    QComboBox* cmbColourProfile;
    QLabel* Label3;
    QCheckBox* chSizeDontChange;
    QLabel* Label4;
    QLineEdit* EdWidth;
    QToolButton* btnLink;
    QLabel* Label5;
    QLineEdit* EdHeight;
    QComboBox* cmbSizeType;
    QWidget* Panel3;
    QCheckBox* CheckBox1;
    QPushButton* btNewFolder;
    QPushButton* btRenameFolder;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void AspectRule(QLineEdit* changed, QLineEdit* other, int actualChanged, int actualOther);
    void CheckOK();
    // Selects a folder that was just made or renamed.
    void ShowFolder(const QString& path);
    // Shows the options' colour profile choice.
    void ShowColourProfile();

    int fTag = 0;
    TIOParams fParams;
};
