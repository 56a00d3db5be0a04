/*
 * Gives the whole application its dark look in three layers: the Fusion style, a palette of dark
 * greys with light text and an accent colour for selections and links, and a style sheet for what
 * the palette alone does not shape. It acts on the QApplication, so every widget in the program
 * picks it up. The style sheet covers tooltips, sliders, the category panels' header and content
 * widgets by object name, line edits, combo boxes, menus, splitter handles and tool buttons.
 */
#include "gui/app/style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void ApplyPhotoEditorStyle(QApplication& app) {
    // Fusion draws its widgets from the palette, so the colours below take effect on every
    // platform.
    app.setStyle(QStyleFactory::create("Fusion"));
    const QColor window(32, 34, 36);
    const QColor base(24, 25, 27);
    const QColor button(46, 44, 42);
    const QColor text(222, 222, 222);
    const QColor accent(217, 130, 43);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternate rows share the button colour.
    p.setColor(QPalette::AlternateBase, button);
    p.setColor(QPalette::ToolTipBase, QColor(52, 49, 45));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(80, 78, 75));
    p.setColor(QPalette::Midlight, QColor(64, 62, 60));
    p.setColor(QPalette::Mid, QColor(40, 38, 36));
    p.setColor(QPalette::Dark, QColor(20, 20, 20));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // Disabled text of all three kinds turns a mid grey so that it reads as inactive against the
    // dark fields.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(110, 110, 110));
    // A disabled field takes the window colour, so it sinks into the background.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    app.setPalette(p);
    // Widgets named categoryHeader and categoryContent pick up the header and content rules below;
    // other widgets get only the general rules.
    app.setStyleSheet(
        "QToolTip { color: #dedede; background: #34312d; border: 1px solid #4d4844; }"
        "QSlider::groove:horizontal { height: 3px; background: #4d4844; border-radius: 1px; }"
        "QSlider::handle:horizontal { width: 11px; margin: -5px 0; border-radius: 5px; background: #c8c8c8; }"
        "QSlider::handle:horizontal:disabled { background: #6b6b6b; }"
        "QToolButton#categoryHeader { color: #ffffff; background: #2b2927; border: none; padding-left: 6px;"
        " text-align: left; font-weight: bold; }"
        "QToolButton#categoryHeader:hover { background: #3a3734; }"
        "QWidget#categoryContent { background: #242220; }"
        "QLineEdit { border: 1px solid #4d4844; border-radius: 2px; padding: 1px 3px; background: #1a1a1b; }"
        "QLineEdit:read-only { background: #2b2927; }"
        "QComboBox { border: 1px solid #4d4844; border-radius: 2px; padding: 1px 4px; }"
        "QMenuBar { background: #242220; color: #ffffff; }"
        "QMenuBar::item { padding: 4px 9px; background: transparent; }"
        "QMenuBar::item:selected { background: #6b6b6b; }"
        "QMenuBar::item:pressed { background: #4d4844; }"
        "QMenu { background: #2b2927; border: 1px solid #4d4844; }"
        "QMenu::item:selected { background: #4d4844; }"
        "QMenu::separator { height: 1px; background: #4d4844; margin: 4px 8px; }"
        "QSplitter::handle { background: #1a1918; }"
        "QToolButton { border: none; border-radius: 3px; padding: 3px; }"
        "QToolButton:hover { background: #3a3734; }"
        "QToolButton:checked { background: #4d4844; }"
        "QToolButton:disabled { background: transparent; }");
}
