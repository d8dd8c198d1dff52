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
    if (m_stopper) {
        m_stopper->m_onStop = [this, &loop] {
            m_stopped = true;
            loop.quit();
        };
    }
    deadline.start(timeoutMs);
    loop.exec();
    m_loop = nullptr;
    if (m_stopper)
        m_stopper->m_onStop = nullptr;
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

bool ModalWait::eventFilter(QObject* watched, QEvent* event)
{
    if (QObject* control = m_stopper ? m_stopper->control() : nullptr) {
        // The stop control takes its clicks and keys; the stop key anywhere clicks it.
        for (QObject* o = watched; o; o = o->parent()) {
            if (o == control)
                return false;
        }
        if (m_stopper->m_isStopKey && m_stopper->m_isStopKey(*event)) {
            QMetaObject::invokeMethod(control, "click", Qt::QueuedConnection);
            return true;
        }
    }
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
