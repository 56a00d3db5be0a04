/*
 * Lets the user pick a batch export's destination folder, output format, colour profile, size and
 * keep-both rule, and can make or rename folders in place. The constructor builds the controls and
 * wires each signal to a handler. PrepareForExport seeds the folder and size before a showing.
 * FormShow relabels everything on each programmatic show. CheckOK re-decides after each change
 * whether OK and the folder buttons may be used. The options in fParams are loaded from a file,
 * edited through EditFormatOptions and the colour combo, and saved back. Callers read the results
 * through the small accessors after the dialog closes.
 */
#include "gui/export/folderformatdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "engine/base/rounding.h"
#include "gui/export/formatoptionsdialog.h"
#include "gui/export/inputquery.h"
#include "engine/export/naming.h"
#include "gui/i18n/messages.h"
#include "gui/i18n/tr.h"
#include "gui/widgets/foldertree.h"

namespace {

// An empty path is refused up front, so an unset tree folder never counts as a folder.
bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// A positive whole number, or 0 when the text is not one.
int PositiveNumber(const QString& text) {
    // The text is trimmed and must parse wholly as an int. " 12 " gives 12, while "-5", "0", "1.5"
    // and "abc" all give 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? v : 0;
}

// A folder name typed by the user names one folder beside the others: a separator or
// "." / ".." would reach somewhere else.
bool IsPlainFolderName(const QString& name) {
    // "a/b", "." and ".." are refused, and so is any name holding a NUL character. "photos.new"
    // passes.
    return !name.contains('/') && name != "." && name != ".." && !name.contains(QChar(0));
}

// The system's own words for why a folder could not be made or renamed.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Both New Folder and Rename use this when a folder of the chosen name is already there.
void ShowFolderWarning() {
    ShowTranslatedMessage(Tr("Folder with the same name already exists. Please enter another name."),
                          TMsgDlgType::mtWarning, QMessageBox::Ok);
}

}  // namespace

// CreateControls must run first, because every connect below and the format fill need the widgets
// to exist.
TFormFolderAndFormatSelection::TFormFolderAndFormatSelection(QWidget* parent) : QDialog(parent) {
    setObjectName("FormFolderAndFormatSelection");
    CreateControls();

    // FormCreate.
    SkipChanges = false;
    // The formats are filled before cmbImageFormats is connected, so selecting index 0 here runs
    // no handler. FormShow calls cmbImageFormatsChange itself.
    for (const std::string& entry : ExportFormatEntries()) cmbImageFormats->addItem(QString::fromStdString(entry));
    cmbImageFormats->setCurrentIndex(0);

    connect(Button2, &QPushButton::clicked, this, &TFormFolderAndFormatSelection::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormFolderAndFormatSelection::Button3Click);
    connect(IEFolderTree1, &TIEFolderTree::FolderChanged, this, &TFormFolderAndFormatSelection::IEFolderTree1FolderChange);
    connect(cmbImageFormats, &QComboBox::currentIndexChanged, this, &TFormFolderAndFormatSelection::cmbImageFormatsChange);
    connect(btParameters, &QPushButton::clicked, this, &TFormFolderAndFormatSelection::btParametersClick);
    // Only index 1 maps to sRGB; any other valid index means keep. The index >= 0 guard skips the
    // -1 a combo reports when it has no current item.
    connect(cmbColourProfile, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) fParams.Output_Profile = index == 1 ? ioProfile_SRGB : ioProfile_KEEP;
    });
    connect(chSizeDontChange, &QCheckBox::clicked, this, &TFormFolderAndFormatSelection::chSizeDontChangeClick);
    // This uses activated rather than currentIndexChanged, so only a user's pick resets the size
    // fields. Setting the index in code does not.
    connect(cmbSizeType, &QComboBox::activated, this, &TFormFolderAndFormatSelection::cmbSizeTypeCloseUp);
    connect(EdWidth, &QLineEdit::textChanged, this, &TFormFolderAndFormatSelection::EdWidthChange);
    connect(EdHeight, &QLineEdit::textChanged, this, &TFormFolderAndFormatSelection::EdHeightChange);
    connect(btnLink, &QToolButton::clicked, this, &TFormFolderAndFormatSelection::btnLinkClick);
    connect(btNewFolder, &QPushButton::clicked, this, &TFormFolderAndFormatSelection::btNewFolderClick);
    connect(btRenameFolder, &QPushButton::clicked, this, &TFormFolderAndFormatSelection::btRenameFolderClick);
}

// Builds the layout: the folder tree stretches on the left, a fixed-width column holds format,
// parameters and keep-both on the right, and a button row sits at the bottom. Texts are left empty
// here because FormShow fills them on each showing.
void TFormFolderAndFormatSelection::CreateControls() {
    setModal(true);
    resize(938, 494);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    IEFolderTree1 = new TIEFolderTree(this);
    IEFolderTree1->setObjectName("IEFolderTree1");

    auto* right = new QWidget(this);
    right->setFixedWidth(380);  // wide enough for the keep-both text in the program's font
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(12, 8, 8, 8);
    rightLayout->setSpacing(14);

    PanFormat = named(new QWidget(right), "PanFormat");
    auto* format = new QVBoxLayout(PanFormat);
    format->setContentsMargins(0, 0, 0, 0);
    format->setSpacing(4);
    Label1 = new QLabel(PanFormat);
    Label1->setObjectName("Label1");
    Edit1 = new QLineEdit(PanFormat);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    Label2 = new QLabel(PanFormat);
    Label2->setObjectName("Label2");
    cmbImageFormats = new QComboBox(PanFormat);
    cmbImageFormats->setObjectName("cmbImageFormats");
    format->addWidget(Label1);
    format->addWidget(Edit1);
    format->addSpacing(6);
    format->addWidget(Label2);
    format->addWidget(cmbImageFormats);

    PanParameters = named(new QWidget(right), "PanParameters");
    auto* parameters = new QVBoxLayout(PanParameters);
    parameters->setContentsMargins(0, 0, 0, 0);
    parameters->setSpacing(6);
    btParameters = new QPushButton(PanParameters);
    btParameters->setObjectName("btParameters");
    auto* sizeHeading = new QHBoxLayout;
    Label3 = new QLabel(PanParameters);
    Label3->setObjectName("Label3");
    chSizeDontChange = new QCheckBox(PanParameters);
    chSizeDontChange->setObjectName("chSizeDontChange");
    sizeHeading->addWidget(Label3);
    sizeHeading->addSpacing(12);
    sizeHeading->addWidget(chSizeDontChange);
    sizeHeading->addStretch(1);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(4);
    Label4 = new QLabel(PanParameters);
    Label4->setObjectName("Label4");
    EdWidth = new QLineEdit(PanParameters);
    EdWidth->setObjectName("EdWidth");
    EdWidth->setFixedWidth(64);
    btnLink = new QToolButton(PanParameters);
    btnLink->setObjectName("btnLink");
    btnLink->setCheckable(true);
    btnLink->setIcon(QIcon(":/icons/link.svg"));
    btnLink->setIconSize(QSize(16, 16));
    btnLink->setFixedSize(26, 26);
    btnLink->setFocusPolicy(Qt::NoFocus);
    Label5 = new QLabel(PanParameters);
    Label5->setObjectName("Label5");
    EdHeight = new QLineEdit(PanParameters);
    EdHeight->setObjectName("EdHeight");
    EdHeight->setFixedWidth(64);
    cmbSizeType = new QComboBox(PanParameters);
    cmbSizeType->setObjectName("cmbSizeType");
    cmbSizeType->addItems({"px", "%"});
    cmbSizeType->setCurrentIndex(0);
    sizeRow->addWidget(Label4);
    sizeRow->addWidget(EdWidth);
    sizeRow->addWidget(btnLink);
    sizeRow->addWidget(Label5);
    sizeRow->addWidget(EdHeight);
    sizeRow->addWidget(cmbSizeType);
    sizeRow->addStretch(1);
    auto* parametersRow = new QHBoxLayout;
    parametersRow->addWidget(btParameters);
    parametersRow->addStretch(1);
    parameters->addLayout(parametersRow);
    auto* colourRow = new QHBoxLayout;
    lblColourProfile = new QLabel(PanParameters);
    lblColourProfile->setObjectName("lblColourProfile");
    cmbColourProfile = new QComboBox(PanParameters);
    cmbColourProfile->setObjectName("cmbColourProfile");
    // The two empty items fix the indices the colour lambda relies on: 0 keeps the photo's profile
    // and 1 converts to sRGB.
    cmbColourProfile->addItems({QString(), QString()});  // named on each showing, in the program's language
    lblColourProfile->setBuddy(cmbColourProfile);
    colourRow->addWidget(lblColourProfile);
    colourRow->addWidget(cmbColourProfile, 1);
    parameters->addSpacing(6);
    parameters->addLayout(colourRow);
    parameters->addSpacing(6);
    parameters->addLayout(sizeHeading);
    parameters->addLayout(sizeRow);

    Panel3 = named(new QWidget(right), "Panel3");
    auto* keep = new QVBoxLayout(Panel3);
    keep->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = new QCheckBox(Panel3);
    CheckBox1->setObjectName("CheckBox1");
    keep->addWidget(CheckBox1);

    rightLayout->addWidget(PanFormat);
    rightLayout->addWidget(PanParameters);
    rightLayout->addWidget(Panel3);
    rightLayout->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(IEFolderTree1, 1);
    top->addWidget(right);

    btNewFolder = new QPushButton(this);
    btNewFolder->setObjectName("btNewFolder");
    btRenameFolder = new QPushButton(this);
    btRenameFolder->setObjectName("btRenameFolder");
    Button2 = new QPushButton(this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton(this);
    Button3->setObjectName("Button3");
    // Enter is the form's own key (OK when OK is enabled), never a focused button's.
    for (QPushButton* b : {btParameters, btNewFolder, btRenameFolder, Button2, Button3}) {
        // With no default or auto-default button, QDialog never picks a button for Enter, so
        // keyPressEvent alone decides what Enter does.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(96);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->addWidget(btNewFolder);
    bottom->addWidget(btRenameFolder);
    bottom->addStretch(1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

// Call this before each showing. A recentFolder that exists wins. Otherwise a folder already in
// the tree is kept. Failing both, the tree falls back to Pictures, or home when Pictures is
// missing.
void TFormFolderAndFormatSelection::PrepareForExport(const QString& recentFolder, QSize photoSize) {
    if (IsFolder(recentFolder))
        IEFolderTree1->SetFolder(recentFolder);
    else if (!IsFolder(IEFolderTree1->Folder())) {
        // Nothing chosen yet: start in the Pictures folder (or home) rather than at the
        // tree's first row.
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        IEFolderTree1->SetFolder(IsFolder(pictures) ? pictures : QDir::homePath());
    }
    // Shows all four parts again, in case an earlier caller hid any of them.
    for (QWidget* w : {PanFormat, static_cast<QWidget*>(cmbImageFormats), PanParameters, Panel3}) w->setVisible(true);
    // setChecked does not emit clicked, so chSizeDontChangeClick is called by hand below to grey
    // out the size controls.
    chSizeDontChange->setChecked(true);
    {
        // The blockers keep these text writes from reaching EdWidthChange and EdHeightChange, so
        // no aspect arithmetic or CheckOK runs with half-set values.
        const QSignalBlocker blockW(EdWidth), blockH(EdHeight);
        EdWidth->setText(QString::number(photoSize.width()));
        EdHeight->setText(QString::number(photoSize.height()));
    }
    cmbSizeType->setCurrentIndex(0);
    chSizeDontChangeClick();
    btnLink->setChecked(false);
    // The actual size is what the px reset and the linked width and height arithmetic scale from.
    // For example, 4000 x 3000 here makes a typed width of 2000 give a height of 1500.
    ActualBitmapWidth = photoSize.width();
    ActualBitmapHeight = photoSize.height();
}

bool TFormFolderAndFormatSelection::LoadFormatParams(const QString& path) {
    // A missing file is not a failure: the options keep their current values and true is returned.
    if (!QFileInfo::exists(path)) return true;
    try {
        // LoadFromFile works on a copy, which is only assigned once it has read without throwing.
        // A failure therefore leaves fParams as it was.
        TIOParams loaded = fParams;
        loaded.LoadFromFile(path.toStdString());
        fParams = loaded;
        // The load may have changed Output_Profile, so the combo is brought in line.
        ShowColourProfile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TFormFolderAndFormatSelection::SaveFormatParams(const QString& path) const {
    // Any std::exception from SaveToFile turns into false, so callers only check the result.
    try {
        fParams.SaveToFile(path.toStdString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString TFormFolderAndFormatSelection::OutputFolder() const {
    const QString tree = IEFolderTree1->Folder();
    // Edit1 holds the last path the tree reported. It is used when the tree's current folder no
    // longer exists.
    return IsFolder(tree) ? tree : Edit1->text();
}

QString TFormFolderAndFormatSelection::OutputExtension() const {
    // The extension comes from the selected format entry's text through FormatEntryExtension. No
    // extension is stored apart from it.
    return QString::fromStdString(FormatEntryExtension(cmbImageFormats->currentText().toStdString()));
}

bool TFormFolderAndFormatSelection::NoChange() const { return chSizeDontChange->isChecked(); }
bool TFormFolderAndFormatSelection::Percent() const { return cmbSizeType->currentIndex() == 1; }
bool TFormFolderAndFormatSelection::AspectLocked() const { return btnLink->isChecked(); }
bool TFormFolderAndFormatSelection::KeepBoth() const { return CheckBox1->isChecked(); }

void TFormFolderAndFormatSelection::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Those
    // skip FormShow, so choices and fTag are reset only when code shows the dialog.
    if (!event->spontaneous()) FormShow();
}

void TFormFolderAndFormatSelection::FormShow() {
    // Resetting fTag here means that closing any way other than OK leaves Tag() at 0 for this
    // showing.
    fTag = 0;
    setWindowTitle(Tr("Select Output Folder and Format"));
    Label2->setText(Tr("Format:"));
    Label1->setText(Tr("Destination") + ":");
    btParameters->setText(Tr("Parameters") + "...");
    Button2->setText(Tr("OK"));
    Button3->setText(Tr("Cancel"));
    Label3->setText(Tr("Size:"));
    chSizeDontChange->setText(Tr("No Change"));
    Label4->setText(Tr("Width:"));
    Label5->setText(Tr("Height:"));
    btNewFolder->setText(Tr("New Folder"));
    btRenameFolder->setText(Tr("Rename"));
    CheckBox1->setText(Tr("If a file with the same name exists, keep both files"));
    lblColourProfile->setText(Tr("Colour profile:"));
    cmbColourProfile->setItemText(0, Tr("Keep the photo's"));
    cmbColourProfile->setItemText(1, Tr("Convert to sRGB"));
    ShowColourProfile();
    // Centres the dialog on its parent's top-level window when it has a parent.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    // The format handler runs here because the constructor's initial selection triggered no
    // handler.
    cmbImageFormatsChange();
    CheckOK();
    // The tree lists folders as they load; bring the chosen one into view once shown.
    for (int delay : {0, 250})
        QTimer::singleShot(delay, IEFolderTree1, [tree = IEFolderTree1] {
            // The tree loads rows over time, so the scroll is tried twice: at once after showing
            // and again 250 ms later. Each scroll keeps the current row centred.
            tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
}

void TFormFolderAndFormatSelection::keyPressEvent(QKeyEvent* event) {
    // Enter acts as OK only while OK is enabled; otherwise the key is swallowed. Either way it
    // never reaches QDialog's default-button handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (Button2->isEnabled()) Button2Click();
        return;
    }
    // Escape is not bound: the dialog closes only through its buttons or its frame.
    if (event->key() == Qt::Key_Escape) return;
    // Only keys other than Enter and Escape get QDialog's normal handling.
    QDialog::keyPressEvent(event);
}

void TFormFolderAndFormatSelection::Button2Click() {
    // The tag is set before accept, so it is already 1 when exec returns.
    fTag = 1;
    accept();
}

void TFormFolderAndFormatSelection::Button3Click() { reject(); }

void TFormFolderAndFormatSelection::IEFolderTree1FolderChange(const QString& path) {
    // Edit1 mirrors the tree's choice and is the fallback that OutputFolder uses.
    Edit1->setText(path);
    CheckOK();
}

void TFormFolderAndFormatSelection::ShowColourProfile() {
    // Blocking the combo keeps the colour lambda from firing, so showing the choice never writes
    // back into the options.
    const QSignalBlocker block(cmbColourProfile);
    cmbColourProfile->setCurrentIndex(fParams.Output_Profile == ioProfile_SRGB ? 1 : 0);
}

void TFormFolderAndFormatSelection::cmbImageFormatsChange() {
    // The -1 guard covers a combo with no current item. Otherwise Parameters is enabled only when
    // EditFormatOptions has a dialog for the chosen extension.
    if (cmbImageFormats->currentIndex() < 0) return;
    btParameters->setEnabled(HasFormatOptions(OutputExtension()));
}

// Edits fParams in place. OK on that dialog commits the changes and Cancel leaves the options
// untouched.
void TFormFolderAndFormatSelection::btParametersClick() { EditFormatOptions(this, OutputExtension(), fParams); }

void TFormFolderAndFormatSelection::chSizeDontChangeClick() {
    // A checked "No Change" disables every size control. Unchecking it enables them again, and
    // CheckOK then requires a valid size.
    const bool sized = !chSizeDontChange->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5), static_cast<QWidget*>(EdHeight),
                       static_cast<QWidget*>(EdWidth), static_cast<QWidget*>(btnLink), static_cast<QWidget*>(cmbSizeType)})
        w->setEnabled(sized);
    CheckOK();
}

void TFormFolderAndFormatSelection::cmbSizeTypeCloseUp() {
    // Choosing px puts back the photo's actual pixel size. Choosing % puts both fields at 100.
    // Each setText goes through the change handlers, so the link rule and CheckOK run.
    if (cmbSizeType->currentIndex() == 0) {
        EdWidth->setText(QString::number(ActualBitmapWidth));
        EdHeight->setText(QString::number(ActualBitmapHeight));
    } else if (cmbSizeType->currentIndex() == 1) {
        EdWidth->setText("100");
        EdHeight->setText("100");
    }
}

void TFormFolderAndFormatSelection::EdWidthChange() {
    AspectRule(EdWidth, EdHeight, ActualBitmapWidth, ActualBitmapHeight);
}

void TFormFolderAndFormatSelection::EdHeightChange() {
    AspectRule(EdHeight, EdWidth, ActualBitmapHeight, ActualBitmapWidth);
}

// Runs only while the dialog is visible, which keeps PrepareForExport's setup out of it. When the
// link is on, the other field follows the changed one. In %, the text is copied as is. In px, it
// is scaled from the actual size: width 2000 on 4000 x 3000 gives Round(3000 * 0.5) = 1500.
void TFormFolderAndFormatSelection::AspectRule(QLineEdit* changed, QLineEdit* other, int actualChanged, int actualOther) {
    if (SkipChanges || !isVisible()) return;
    if (btnLink->isChecked()) {
        bool ok = false;
        const int a = changed->text().trimmed().toInt(&ok);
        // Setting the other field's text fires its own change handler. SkipChanges makes that
        // nested call return at once, so the fields do not chase each other.
        SkipChanges = true;
        if (ok) {
            if (Percent())
                other->setText(changed->text());
            else if (actualChanged != 0)
                other->setText(QString::number(ie::Round(actualOther * (double(a) / actualChanged))));
        }
        SkipChanges = false;
    }
    CheckOK();
}

void TFormFolderAndFormatSelection::btnLinkClick() {
    // Pressing the link re-derives the height from the current width. Releasing it changes
    // nothing.
    if (btnLink->isChecked()) EdWidthChange();
}

void TFormFolderAndFormatSelection::CheckOK() {
    // Everything hangs on the tree's folder existing. Without one, New Folder, Rename and OK are
    // all disabled.
    const bool exists = IsFolder(IEFolderTree1->Folder());
    btNewFolder->setEnabled(exists);
    btRenameFolder->setEnabled(exists);
    bool ok = false;
    if (exists) {
        // The size is checked only when resizing is on, the parameters panel is shown and the
        // dialog is visible. Both fields must then be positive whole numbers, so "0" or "abc"
        // disables OK.
        if (!chSizeDontChange->isChecked() && PanParameters->isVisible() && isVisible())
            ok = PositiveNumber(EdWidth->text()) > 0 && PositiveNumber(EdHeight->text()) > 0;
        else
            ok = true;
    }
    Button2->setEnabled(ok);
}

void TFormFolderAndFormatSelection::ShowFolder(const QString& path) {
    // CheckOK runs after selecting the folder, so the buttons reflect it even if the tree emits no
    // change.
    IEFolderTree1->SetFolder(path);
    CheckOK();
}

void TFormFolderAndFormatSelection::btNewFolderClick() {
    QString name;
    // The query starts empty. A false result or an empty name aborts without a message.
    if (!InputQuery(this, Tr("New Folder"), Tr("New folder name:"), name) || name.isEmpty()) return;
    const QString path = QDir(IEFolderTree1->Folder()).filePath(name);
    // An existing folder of that name gets the same-name warning rather than a system error.
    if (QFileInfo(path).isDir()) {
        ShowFolderWarning();
        return;
    }
    // An unplain name is reported as EINVAL through the same message as a failed mkdir. errno is
    // read straight after mkdir fails, before anything else can change it. The 0777 mode is still
    // narrowed by the process umask.
    const int error = !IsPlainFolderName(name) ? EINVAL : ::mkdir(QFile::encodeName(path).constData(), 0777) != 0 ? errno : 0;
    if (error) {
        ShowTranslatedMessage(Tr("Unable to create directory:") + "\r\n" + path + "\r\n" + SystemReason(error),
                              TMsgDlgType::mtError, QMessageBox::Ok);
        return;
    }
    // On success the new folder becomes the tree's selection.
    ShowFolder(path);
}

void TFormFolderAndFormatSelection::btRenameFolderClick() {
    const QString current = IEFolderTree1->Folder();
    if (!IsFolder(current)) return;
    const QFileInfo info(current);
    QString name = info.fileName();
    // The query is prefilled with the current name. Cancelling, clearing the name or keeping it
    // unchanged all return silently.
    if (!InputQuery(this, Tr("Rename"), Tr("New folder name:"), name) || name.isEmpty() || name == info.fileName()) return;
    // The new name goes in the same parent folder, so a rename never moves the folder.
    const QString path = info.dir().filePath(name);
    if (QFileInfo(path).isDir()) {
        ShowFolderWarning();
        return;
    }
    // The checks run in order: an unplain name gives EINVAL, a non-folder entry already at the
    // target gives EEXIST, and a failed rename gives its errno. The message always names the old
    // path.
    const int error = !IsPlainFolderName(name)   ? EINVAL
                      : QFileInfo::exists(path) ? EEXIST
                      : ::rename(QFile::encodeName(current).constData(), QFile::encodeName(path).constData()) != 0 ? errno
                                                                                                             : 0;
    if (error) {
        ShowTranslatedMessage(Tr("Unable to rename the folder:") + "\r\n" + current + "\r\n" + SystemReason(error),
                              TMsgDlgType::mtError, QMessageBox::Ok);
        return;
    }
    // Selects the renamed folder, since the old path no longer exists.
    ShowFolder(path);
}
