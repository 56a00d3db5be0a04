// The settings store: window placement, panel sizes, sort order, language, view
// colours and zoom filter, always-on-top and the last folders, in the INI file of
// the settings folder under their defined value names.
#include <QFileInfo>
#include <QSettings>

#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/photo/livehistogram.h"
#include "engine/i18n/translation.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"

namespace {

// Applies an integer value when it is present and readable; a value of another type
// is skipped rather than stopping the window's creation.
template <typename Apply>
void IfInt(QSettings& s, const char* name, Apply apply) {
    if (!s.contains(name)) return;
    bool ok = false;
    const int v = s.value(name).toInt(&ok);
    if (ok) apply(v);
}

template <typename Apply>
void IfString(QSettings& s, const char* name, Apply apply) {
    if (s.contains(name)) apply(s.value(name).toString());
}

}  // namespace

bool TMainForm::LoadSettingsFromRegistry() {
    if (!QFileInfo::exists(SettingsFilePath())) return false;
    const std::unique_ptr<QSettings> settings = OpenSettings();
    QSettings& s = *settings;
    if (s.status() != QSettings::NoError) return true;

    IfInt(s, "window_x", [this](int v) { move(v, y()); });
    IfInt(s, "window_y", [this](int v) { move(x(), v); });
    IfInt(s, "window_w", [this](int v) { resize(v, height()); });
    IfInt(s, "window_h", [this](int v) { resize(width(), v); });
    IfInt(s, "window_m", [this](int v) {
        if (v == 1)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            setWindowState(Qt::WindowNoState);
    });
    IfInt(s, "background_normal", [this](int v) { fBackgroundColor_Normal = v; });
    IfInt(s, "background_fullscreen", [this](int v) { fBackgroundColor_FullScreen = v; });
    IfInt(s, "zoomfilter", [this](int v) {
        if (v >= 0 && v <= 18) fZoomFilter = v;
    });
    IfString(s, "CurrentLanguage", [](const QString& code) {
        // The store chose the language from the same value at start; keep its choice
        // unless the value names one of its languages.
        TTranslationStore& store = Translations();
        for (int k = 0; k < store.LanguageCount(); ++k)
            if (QString::fromStdString(store.LanguageCode(k)).compare(code, Qt::CaseInsensitive) == 0) {
                store.SetCurrentLanguage(k);
                return;
            }
    });
    IfString(s, "SaveFile_RecentExtension", [this](const QString& v) { fSaveFile_RecentExtension = v; });
    IfString(s, "SaveFile_RecentFolder", [this](const QString& v) { fSaveFile_RecentFolder = v; });
    IfString(s, "OpenFile_RecentFolder", [this](const QString& v) { fOpenFile_RecentFolder = v; });
    IfInt(s, "StayOnTop", [this](int v) { fStayOnTop = v == 1; });
    IfInt(s, "OpenDialog_LeftWidth", [this](int v) {
        fLeftWidth = std::max(120, v);
        ApplyPanelSizes();
        IEFolderTree1->update();
    });
    // "OpenDialog_RightWidth" is kept but not applied: the panel returns at its design width.
    IfInt(s, "OpenDialog_GridHeight", [this](int v) {
        fGridHeight = std::max(60, v);
        ApplyPanelSizes();
        UpdateThumbnailSize();
    });
    IfInt(s, "LiveHistogram_Folded", [this](int v) { LiveHistogram->SetCollapsed(v == 1); });
    IfInt(s, "OpenDialog_Sorting", [this](int v) {
        fSortingIndex = v;
        if (v >= iesbNone && v <= iesbEditDate) FolderThumbView1->SetSortBy(TThumbSortBy(v));
        ApplySortIndex();
    });
    return true;
}

void TMainForm::SaveSettingsInRegistry() {
    try {
        if (!ForceFolder(SettingsFolder(), true)) return;
        const std::unique_ptr<QSettings> settings = OpenSettings();
        QSettings& s = *settings;
        const QRect frame = geometry();
        s.setValue("window_x", x());
        s.setValue("window_y", y());
        s.setValue("window_w", frame.width());
        s.setValue("window_h", frame.height());
        s.setValue("window_m", isMaximized() ? 1 : 0);
        s.setValue("background_normal", fBackgroundColor_Normal);
        s.setValue("background_fullscreen", fBackgroundColor_FullScreen);
        s.setValue("zoomfilter", fZoomFilter);
        s.setValue("CurrentLanguage", QString::fromStdString(Translations().CurrentLanguageCode()));
        s.setValue("SaveFile_RecentExtension", fSaveFile_RecentExtension);
        s.setValue("SaveFile_RecentFolder", fSaveFile_RecentFolder);
        s.setValue("OpenFile_RecentFolder", fOpenFile_RecentFolder);
        s.setValue("StayOnTop", fStayOnTop ? 1 : 0);
        s.setValue("OpenDialog_LeftWidth", panelLeft->width());
        s.setValue("OpenDialog_RightWidth", panelRight->width());
        s.setValue("OpenDialog_GridHeight", panelBottom->height());
        s.setValue("LiveHistogram_Folded", LiveHistogram->Collapsed() ? 1 : 0);
        s.setValue("OpenDialog_Sorting", cmbSort->currentIndex() >= 0 ? cmbSort->currentIndex() : std::max(0, fSortingIndex));
        s.sync();
    } catch (...) {
        // Saving settings never disturbs the user.
    }
}
