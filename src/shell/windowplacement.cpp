#include "shell/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint CentredTopLeft(const QSize& screen, const QSize& outer)
{
    // C++ integer division rounds toward zero, also for a negative difference.
    return {(screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2};
}

int SourceSectionHeight(int textAreaHeight)
{
    return textAreaHeight / 2;
}

void CentreOnPrimaryScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect whole = screen->geometry();
    // move() places the outer frame's top-left corner for a top-level window.
    window.move(whole.topLeft() + CentredTopLeft(whole.size(), window.frameGeometry().size()));
}

CentreOnceFramed::CentreOnceFramed(QWidget& window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

bool CentreOnceFramed::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && m_window.isVisible() && m_window.frameGeometry().size() != m_window.size()) {
        m_window.removeEventFilter(this);
        CentreOnPrimaryScreen(m_window);
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
