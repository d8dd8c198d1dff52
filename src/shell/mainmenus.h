#pragma once

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace Ui {
class TFrm_Main;
}

// The window's pop-up menus and its notification-area icon. The items are the actions of
// the window's design (N2 … CtrlSpace1 and ReadAloud1, StopReading1; N11 … N18 and
// ReadAloud2, StopReading2; English1, N1, N16, N19), so their texts
// follow the interface language with the rest of the design; the commands behind them are
// connected by the code of each concern.
struct MainMenus
{
    QMenu* PopupMenu1 = nullptr; // source pane
    QMenu* PopupMenu2 = nullptr; // target pane
    QMenu* PopupMenu3 = nullptr; // interface language
    QMenu* PopupMenu4 = nullptr; // notification-area icon
    QSystemTrayIcon* TrayIcon1 = nullptr;
};

// Builds the four menus from the design's actions, owned by owner, makes the first two the
// panes' context menus and gives the icon its menu. The icon is not shown here.
MainMenus BuildMainMenus(QWidget& owner, Ui::TFrm_Main& ui);
