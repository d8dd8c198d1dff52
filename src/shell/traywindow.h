#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <optional>

class QWidget;

// The icon's tooltip when the program sets none: the program file's name without its
// folder, cut at the first dot, every letter after the first in lower case.
QString DefaultTrayToolTip(const QString& programPath);

// Closes the program's main window and ends the program, also while the window is
// hidden (closing a hidden window alone would leave the program running without it).
void CloseProgram(QWidget& window);

// Puts a window away into the notification area and fetches it back, and keeps it above
// other windows on request. The window forwards its state changes; the icon is the
// window's and is shown from the start.
class TrayWindowState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayWindowState)

public:
    // Shows the icon at once when there is a picture for it (see showIcon()).
    TrayWindowState(QWidget& window, QSystemTrayIcon& icon);
    // Shows the icon, with the window's picture when it has none of its own; an icon
    // without any picture waits for the next call.
    void showIcon();

    // Whether the desktop has a notification area to put the window into. Tests, which run
    // where there is none, set the answer; std::nullopt asks the desktop again.
    static bool notificationAreaAvailable();
    static void setNotificationAreaAvailable(std::optional<bool> available);

    // To be called from the window's changeEvent on QEvent::WindowStateChange. A window
    // that became minimised is hidden, taskbar entry and all, when the icon can bring it
    // back; otherwise it stays minimised where the desktop put it.
    void windowStateChanged(Qt::WindowStates oldState);

    // Brings the window back in front in the state it had before it was minimised
    // (maximised stays maximised); a visible window keeps its state and comes to the front.
    void restore();

    // Moves the window into or out of the stay-on-top layer without re-creating it.
    void setStayOnTop(bool on);

Q_SIGNALS:
    // A double click on the icon, with any button.
    void iconDoubleClicked();

private:
    QWidget& m_window;
    QSystemTrayIcon& m_icon;
    Qt::WindowStates m_stateBeforeMinimise = Qt::WindowNoState;
};

// The program's icon, the picture built in (the one installed into the hicolor theme),
// drawn ahead at the sizes window managers and notification areas ask for (see
// PictureIcon). Launchers and task bars take the icon of the desktop entry through the
// icon theme, so a theme's own picture shows there; looking the theme up here held 0.7 MiB
// of the theme's folders for the program's life. The window gets it once painted.
QIcon ApplicationIcon();
