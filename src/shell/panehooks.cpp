/*
 * Watches a pane's events through event filters, for dropped files and for key presses, and passes
 * them to handlers given at construction. Each filter is a child of its pane and goes with it.
 * File drops are consumed here, while key presses go on to the pane.
 */
#include "shell/panehooks.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

PaneFileDrop::PaneFileDrop(QPlainTextEdit& pane, std::function<void(const QString&)> onFileDropped)
    : QObject(&pane), m_onFileDropped(std::move(onFileDropped))
{
    pane.setAcceptDrops(true);
    pane.viewport()->setAcceptDrops(true);
    // In a scroll area the drag and drop events arrive at the viewport, so a filter on the pane
    // itself would miss them.
    pane.viewport()->installEventFilter(this);
}

bool PaneFileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData() || FirstDroppedFile(*drag->mimeData()).isEmpty())
            break;
        // Answered as a copy whatever the source proposed, so that it does not take the drop for a
        // move.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = drop->mimeData() ? FirstDroppedFile(*drop->mimeData()) : QString();
        if (file.isEmpty())
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The path is captured by value because the mime data need not outlast the event. With
        // this object as context, the queued call is dropped if the pane is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, file] { m_onFileDropped(file); }, Qt::QueuedConnection);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

PaneKeyDown::PaneKeyDown(QPlainTextEdit& pane, std::function<void(const QKeyEvent&)> onKeyDown)
    : QObject(&pane), m_onKeyDown(std::move(onKeyDown))
{
    pane.installEventFilter(this);
}

bool PaneKeyDown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        m_onKeyDown(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event); // the pane still gets the key
}

QString FirstDroppedFile(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    // Only the first address counts: a web link followed by a local file gives an empty result.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return {};
    return urls.constFirst().toLocalFile();
}

bool IsTranslateShortcut(const QKeyEvent& key)
{
    // Modifiers outside this mask, such as the keypad flag, are ignored in the comparison.
    constexpr Qt::KeyboardModifiers kHeld =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    return key.key() == Qt::Key_Space && (key.modifiers() & kHeld) == Qt::ControlModifier && !key.isAutoRepeat();
}
