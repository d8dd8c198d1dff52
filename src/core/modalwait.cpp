#include "core/modalwait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

bool ModalWait::exec(int timeoutMs)
{
    if (m_quit)
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [this, &loop] {
        m_deadlinePassed = true;
        loop.quit();
    });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    const bool filterInput = m_policy == DiscardInput;
    if (filterInput)
        QCoreApplication::instance()->installEventFilter(this);
    m_loop = &loop;
    deadline.start(timeoutMs);
    loop.exec();
    m_loop = nullptr;
    if (filterInput)
        QCoreApplication::instance()->removeEventFilter(this);
    return m_quit;
}

void ModalWait::quit()
{
    m_quit = true;
    if (m_loop)
        m_loop->quit();
}

bool ModalWait::eventFilter(QObject*, QEvent* event)
{
    if (event->isInputEvent())
        return true; // mouse, keys, wheel, touch, tablet, context menus
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
