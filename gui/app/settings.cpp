// The settings store: window placement, panel sizes and the folded live histogram
// here, and each part's own values (the view's colours, zoom filter and always on top;
// the browser's last folder and sort order; the last export folder and extension), in
// the INI file of the settings folder under their defined value names.
#include <QFileInfo>
#include <QSettings>

#include "engine/i18n/translation.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/app/viewcommands.h"
#include "gui/browse/browser.h"
#include "gui/photo/livehistogram.h"

bool TMainForm::LoadSettingsFromRegistry() {
    if (!QFileInfo::exists(SettingsFilePath())) return false;
    const std::unique_ptr<QSettings> settings = OpenSettings();
    QSettings& s = *settings;
    if (s.status() != QSettings::NoError) return true;

    IfIntSetting(s, "window_x", [this](int v) { move(v, y()); });
    IfIntSetting(s, "window_y", [this](int v) { move(x(), v); });
    IfIntSetting(s, "window_w", [this](int v) { resize(v, height()); });
    IfIntSetting(s, "window_h", [this](int v) { resize(width(), v); });
    IfIntSetting(s, "window_m", [this](int v) {
        if (v == 1)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            setWindowState(Qt::WindowNoState);
    });
    fViewCommands->LoadSettings(s);
    IfStringSetting(s, "CurrentLanguage", [](const QString& code) {
        // The store chose the language from the same value at start; keep its choice
        // unless the value names one of its languages.
        TTranslationStore& store = Translations();
        for (int k = 0; k < store.LanguageCount(); ++k)
            if (QString::fromStdString(store.LanguageCode(k)).compare(code, Qt::CaseInsensitive) == 0) {
                store.SetCurrentLanguage(k);
                return;
            }
    });
    IfStringSetting(s, "SaveFile_RecentExtension", [this](const QString& v) { fSaveFile_RecentExtension = v; });
    IfStringSetting(s, "SaveFile_RecentFolder", [this](const QString& v) { fSaveFile_RecentFolder = v; });
    IfIntSetting(s, "OpenDialog_LeftWidth", [this](int v) {
        fLeftWidth = std::max(120, v);
        ApplyPanelSizes();
    });
    // "OpenDialog_RightWidth" is kept but not applied: the panel returns at its design width.
    IfIntSetting(s, "OpenDialog_GridHeight", [this](int v) {
        fGridHeight = std::max(60, v);
        ApplyPanelSizes();
        fBrowser->UpdateThumbnailSize();
    });
    IfIntSetting(s, "LiveHistogram_Folded", [this](int v) { LiveHistogram->SetCollapsed(v == 1); });
    fBrowser->LoadSettings(s);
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
        fViewCommands->SaveSettings(s);
        s.setValue("CurrentLanguage", QString::fromStdString(Translations().CurrentLanguageCode()));
        s.setValue("SaveFile_RecentExtension", fSaveFile_RecentExtension);
        s.setValue("SaveFile_RecentFolder", fSaveFile_RecentFolder);
        fBrowser->SaveSettings(s);
        s.setValue("OpenDialog_LeftWidth", fBrowser->LeftPanel()->width());
        s.setValue("OpenDialog_RightWidth", panelRight->width());
        s.setValue("OpenDialog_GridHeight", panelBottom->height());
        s.setValue("LiveHistogram_Folded", LiveHistogram->Collapsed() ? 1 : 0);
        s.sync();
    } catch (...) {
        // Saving settings never disturbs the user.
    }
}
