#include "shell/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QPoint CentredTopLeft(const QSize& screen, const QSize& outer)
{
    // C++ integer division rounds toward zero, also for a negative difference.
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2};
}

int SourceSectionHeight(int textAreaHeight)
{
    return textAreaHeight / 2;
}

void SplitInHalf(QSplitter& textArea)
{
    const int area = textArea.height();
    const int source = SourceSectionHeight(area);
    textArea.setSizes({source, std::max(0, area - textArea.handleWidth() - source)});
}

void CentreOnPrimaryScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect whole = screen->geometry();
    QWindow* native = window.windowHandle();
    if (!native || !window.isVisible()) {
        // Not mapped yet: no frame known, and move() places the outer top-left corner.
        window.move(whole.topLeft() + CentredTopLeft(whole.size(), window.frameGeometry().size()));
        return;
    }
    // The window manager's frame as it reports it now.
    const QMargins frame = native->frameMargins();
    // The widget's size, not the native window's: a resize just made (adjustSize in a show
    // handler) reaches the native window later.
    const QSize outer = window.size().grownBy(frame);
    native->setFramePosition(whole.topLeft() + CentredTopLeft(whole.size(), outer));
}

CentreOnceFramed::CentreOnceFramed(QWidget& window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

bool CentreOnceFramed::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        m_window.removeEventFilter(this);
        deleteLater();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Paint:
        // The frame's margins are not announced by an event of their own.
        if (m_window.isVisible() && m_window.windowHandle()) {
            const QMargins margins = m_window.windowHandle()->frameMargins();
            if (margins != m_margins) {
                m_margins = margins;
                CentreOnPrimaryScreen(m_window);
            }
        }
        break;
    default:
        break;
    }
    return false;
}
