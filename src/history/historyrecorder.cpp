#include "history/historystore.h"

#include <QMetaObject>
#include <QPointer>

HistoryRecorder::HistoryRecorder(const QString& path, QObject* parent)
    : QObject(parent), m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("tramlex-history"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    post([this, path] {
        m_store = std::make_unique<HistoryStore>(path);
        // Said on the recorder's thread, from its event loop: after whoever made the
        // recorder had the chance to connect.
        if (const QString notice = m_store->notice(); !notice.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, notice] { Q_EMIT noticeRaised(notice); }, Qt::QueuedConnection);
    });
}

HistoryRecorder::~HistoryRecorder()
{
    // After every job sent before: what is queued is written, then the store closes on its
    // own thread.
    post([this] {
        m_store.reset();
        m_thread.quit();
    });
    m_thread.wait();
}

void HistoryRecorder::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_worker.get(), std::move(job), Qt::QueuedConnection);
}

void HistoryRecorder::record(HistoryEntry entry)
{
    if (!m_enabled)
        return;
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTimeUtc();
    post([this, entry = std::move(entry)] {
        if (const qint64 id = m_store->record(entry))
            QMetaObject::invokeMethod(
                this, [this, id] { Q_EMIT recorded(id); }, Qt::QueuedConnection);
        raiseNotice();
    });
}

void HistoryRecorder::setEnabled(bool on)
{
    m_enabled = on;
}

void HistoryRecorder::setLimit(int maxEntries)
{
    post([this, maxEntries] {
        m_store->setLimit(maxEntries);
        raiseNotice();
    });
}

void HistoryRecorder::raiseNotice()
{
    if (const QString notice = m_store->takeNotice(); !notice.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, notice] { Q_EMIT noticeRaised(notice); }, Qt::QueuedConnection);
}

void HistoryRecorder::withStore(std::function<QVariant(HistoryStore&)> fn, QObject* context,
                                std::function<void(QVariant)> done)
{
    QPointer<QObject> receiver(context);
    post([this, fn = std::move(fn), receiver, done = std::move(done)]() mutable {
        QVariant value = fn(*m_store);
        // Back on this recorder's thread, where the receiver lives and can be checked.
        QMetaObject::invokeMethod(
            this,
            [receiver, done = std::move(done), value = std::move(value)] {
                if (receiver && done)
                    done(value);
            },
            Qt::QueuedConnection);
    });
}
