#pragma once

#include <QDeadlineTimer>

#include <atomic>
#include <memory>

// What an engine may ask about the request it works for: whether its client has gone,
// and until when an answer is still wanted. The server sets it for the worker thread
// that answers a request; engines that work long look at it between pieces of work.
class RequestContext
{
public:
    explicit RequestContext(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) : m_deadline(deadline) {}

    // The client has gone: the answer is no longer wanted. Safe from any thread.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    QDeadlineTimer deadline() const { return m_deadline; }
    // Cancelled, or past its deadline.
    bool isOver() const { return isCancelled() || m_deadline.hasExpired(); }

    // The context of the request the calling thread works for; one that never ends when
    // the thread works for none.
    static const RequestContext& current();

    // Makes a context the calling thread's for as long as it lives.
    class Scope
    {
    public:
        explicit Scope(std::shared_ptr<const RequestContext> context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<const RequestContext> m_previous;
    };

private:
    QDeadlineTimer m_deadline;
    std::atomic<bool> m_cancelled{false};
};

// Which of the service's worker lanes a request takes: detection, script conversion and
// dictionary lookups are quick and never wait behind long work (offline translation
// pipelines, online engines).
enum class RequestLane
{
    Quick,
    Long,
};
