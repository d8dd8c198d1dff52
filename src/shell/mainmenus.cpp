#include "shell/mainmenus.h"

#include "ui_mainwindow.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>

namespace {

QMenu* MakeMenu(QWidget& owner, const QString& name, std::initializer_list<QAction*> items)
{
    auto* menu = new QMenu(&owner);
    menu->setObjectName(name);
    for (QAction* item : items)
        menu->addAction(item);
    return menu;
}

// The pane's own menu replaces the editor's built-in one.
void UseAsContextMenu(QPlainTextEdit& pane, QMenu& menu)
{
    pane.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&pane, &QWidget::customContextMenuRequested, &menu,
                     [&pane, &menu](const QPoint& pos) { menu.popup(pane.viewport()->mapToGlobal(pos)); });
}

} // namespace

MainMenus BuildMainMenus(QWidget& owner, Ui::TFrm_Main& ui)
{
    MainMenus menus;
    menus.PopupMenu1 = MakeMenu(
        owner, QStringLiteral("PopupMenu1"),
        {ui.N2, ui.N3, ui.N4, ui.N5, ui.N6, ui.N8, ui.N7, ui.N9, ui.CtrlSpace1, ui.ReadAloud1, ui.StopReading1});
    menus.PopupMenu2 =
        MakeMenu(owner, QStringLiteral("PopupMenu2"),
                 {ui.N11, ui.N12, ui.N13, ui.N14, ui.N15, ui.N17, ui.N18, ui.ReadAloud2, ui.StopReading2});
    menus.PopupMenu3 = MakeMenu(owner, QStringLiteral("PopupMenu3"), {ui.English1, ui.N1});
    menus.PopupMenu4 = MakeMenu(owner, QStringLiteral("PopupMenu4"), {ui.N16, ui.TranslationServices1, ui.N19});
    UseAsContextMenu(*ui.mm_Source, *menus.PopupMenu1);
    UseAsContextMenu(*ui.mm_des, *menus.PopupMenu2);

    menus.TrayIcon1 = new QSystemTrayIcon(&owner);
    menus.TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    menus.TrayIcon1->setContextMenu(menus.PopupMenu4);
    return menus;
}
