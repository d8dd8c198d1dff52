#include "shell/traywindow.h"

#include "pictures/pictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

namespace {
std::optional<bool> g_notificationAreaOverride;
}

QString DefaultTrayToolTip(const QString& programPath)
{
    const QString name = QFileInfo(programPath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

void CloseProgram(QWidget& window)
{
    if (window.close())
        QCoreApplication::quit();
}

TrayWindowState::TrayWindowState(QWidget& window, QSystemTrayIcon& icon)
    : QObject(&window), m_window(window), m_icon(icon)
{
    m_icon.setToolTip(DefaultTrayToolTip(QCoreApplication::applicationFilePath()));
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A right click opens the icon's menu (Qt does that); a single click does nothing.
        if (reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT iconDoubleClicked();
    });
    showIcon();
}

void TrayWindowState::showIcon()
{
    if (m_icon.icon().isNull())
        m_icon.setIcon(m_window.windowIcon()); // the program's icon, unless the window has its own
    if (!m_icon.icon().isNull())
        m_icon.show();
}

QIcon ApplicationIcon()
{
    return PictureIcon(QStringLiteral("tramlex"));
}

bool TrayWindowState::notificationAreaAvailable()
{
    return g_notificationAreaOverride.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void TrayWindowState::setNotificationAreaAvailable(std::optional<bool> available)
{
    g_notificationAreaOverride = available;
}

void TrayWindowState::windowStateChanged(Qt::WindowStates oldState)
{
    const bool minimisedNow = m_window.windowState().testFlag(Qt::WindowMinimized);
    if (!minimisedNow || oldState.testFlag(Qt::WindowMinimized))
        return;
    m_stateBeforeMinimise = oldState & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // Without an icon to bring it back, a hidden window would be lost to the user.
    if (notificationAreaAvailable() && m_icon.isVisible())
        m_window.hide();
}

void TrayWindowState::restore()
{
    // A hidden window keeps its minimised state and would be mapped minimised: leave it
    // first, for the state the window had before.
    if (m_window.windowState().testFlag(Qt::WindowMinimized))
        m_window.setWindowState(m_stateBeforeMinimise);
    m_window.show();
    m_window.update();
    m_window.raise();
    m_window.activateWindow();
}

void TrayWindowState::setStayOnTop(bool on)
{
    if (QWindow* handle = m_window.windowHandle()) {
        // The window keeps its native window: only its layer changes. QWidget::windowFlags()
        // does not see this, so the check box holds the state.
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    } else {
        m_window.setWindowFlag(Qt::WindowStaysOnTopHint, on); // not created yet: nothing to re-create
    }
    m_window.update();
}
