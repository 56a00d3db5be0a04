#pragma once
// View > Language: one radio item per language of the translation file, and "Add
// Language..." with the translators' instructions. Choosing a language switches the
// translation store and Qt's own texts, then LanguageChanged asks the window to show
// every text again.
#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

class TLanguageMenu : public QObject {
    Q_OBJECT
public:
    explicit TLanguageMenu(QWidget* window);

    QMenu* Menu() const { return mnuLanguage; }
    // The language items, in the store's order (ActionList4).
    const QList<QAction*>& LanguageActions() const { return ActionList4; }

    // Fills the menu from the translation store, the current language checked.
    void UpdateLanguageMenu();
    void LanguageMenuItemClick(QAction* sender);
    void AddLanguageClick();
    void Retranslate();

signals:
    void LanguageChanged();

private:
    QMenu* mnuLanguage = nullptr;
    QAction* ActionLanguage0 = nullptr;  // the submenu's own item
    QAction* ActionAddLanguage = nullptr;
    QActionGroup* LanguageGroup = nullptr;  // radio group 934
    QList<QAction*> ActionList4;            // the language actions (category "Languages")
};
