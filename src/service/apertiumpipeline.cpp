#include "service/apertiumpipeline.h"

#include "service/engines.h"
#include "service/requestcontext.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Why a request ended before its translation: its client has gone, or its deadline
// passed while it waited for the pipeline or while the pipeline worked for it.
EngineError contextOver(const QString& name, const RequestContext& context, bool waiting)
{
    if (context.isCancelled()) {
        return EngineError(
            QCoreApplication::translate("Service", "The offline translation %1 was stopped: the request was cancelled")
                .arg(name));
    }
    if (waiting) {
        return EngineError(QCoreApplication::translate("Service", "The offline translation %1 is busy with other "
                                                                  "texts and could not take this one in time")
                               .arg(name),
                           RefusalReason::EngineSilent);
    }
    return EngineError(QCoreApplication::translate(
                           "Service", "The offline translation %1 did not finish before the request's deadline and "
                                      "was stopped")
                           .arg(name),
                       RefusalReason::EngineSilent);
}

} // namespace

ApertiumPipeline::ApertiumPipeline(QString name, std::vector<ApertiumStage> stages)
    : m_name(std::move(name)), m_stages(std::move(stages))
{
}

ApertiumPipeline::~ApertiumPipeline()
{
    stop();
}

std::vector<pid_t> ApertiumPipeline::processIds() const
{
    const std::lock_guard lock(m_chainMutex);
    return m_chain.processIds();
}

void ApertiumPipeline::start()
{
    std::optional<ProcessChain::StartFailure> failure;
    {
        const std::lock_guard lock(m_chainMutex);
        failure = m_chain.start(m_stages);
    }
    if (!failure)
        return;
    if (!failure->missingProgram.isEmpty()) {
        throw EngineError(QCoreApplication::translate(
                              "Service", "The offline translation %1 needs the program %2, which is not installed")
                              .arg(m_name, failure->missingProgram));
    }
    throw EngineError(QCoreApplication::translate("Service", "The offline translation %1 cannot be started: %2")
                          .arg(m_name, QString::fromLocal8Bit(strerror(failure->error))));
}

void ApertiumPipeline::stop()
{
    const std::lock_guard lock(m_chainMutex);
    m_chain.stop();
}

bool ApertiumPipeline::waitForTurn(const RequestContext& context)
{
    // The context says nothing when it ends: look at it a few times a second.
    constexpr std::chrono::milliseconds kContextCheck{100};
    std::unique_lock lock(m_turnMutex);
    const quint64 ticket = m_nextTicket++;
    m_waiting.push_back(ticket);
    while (m_busy || m_waiting.front() != ticket) {
        if (context.isOver()) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), ticket));
            // The next in the queue may be free to go now.
            m_turnChanged.notify_all();
            return false;
        }
        m_turnChanged.wait_for(lock, kContextCheck);
    }
    m_waiting.pop_front();
    m_busy = true;
    return true;
}

void ApertiumPipeline::endTurn()
{
    {
        const std::lock_guard lock(m_turnMutex);
        m_busy = false;
        m_lastTurnEnd = std::chrono::steady_clock::now();
    }
    m_turnChanged.notify_all();
}

std::optional<std::chrono::steady_clock::time_point> ApertiumPipeline::stopIfIdle(std::chrono::milliseconds idle)
{
    {
        const std::lock_guard lock(m_turnMutex);
        const auto now = std::chrono::steady_clock::now();
        {
            const std::lock_guard chainLock(m_chainMutex);
            if (!m_chain.isStarted())
                return std::nullopt;
        }
        // A request under way or waiting: it will be idle no sooner than that long after now.
        if (m_busy || !m_waiting.empty())
            return now + idle;
        if (now - m_lastTurnEnd < idle)
            return m_lastTurnEnd + idle;
        // The stop takes a turn like a request: one that comes meanwhile waits for it,
        // then starts the stages afresh.
        m_busy = true;
    }
    stop();
    endTurn();
    return std::nullopt;
}

QString ApertiumPipeline::translate(const QString& text, std::chrono::milliseconds timeout)
{
    const RequestContext& context = RequestContext::current();
    if (!waitForTurn(context))
        throw contextOver(m_name, context, true);
    struct TurnEnd
    {
        ApertiumPipeline* pipeline;
        ~TurnEnd() { pipeline->endTurn(); }
    } const turnEnd{this};
    try {
        return translateInTurn(text, timeout, context);
    } catch (const std::bad_alloc&) {
        stop();
        throw EngineError(
            QCoreApplication::translate("Service", "The offline translation %1 ran out of memory and was stopped")
                .arg(m_name));
    }
}

void ApertiumPipeline::startUnlessRunning()
{
    bool started = false;
    {
        const std::lock_guard lock(m_chainMutex);
        if (m_chain.isStarted() && !m_chain.isAlive())
            m_chain.stop();
        started = m_chain.isStarted();
    }
    if (!started)
        start();
}

EngineError ApertiumPipeline::exchangeError(ProcessChain::Outcome outcome, std::chrono::milliseconds timeout,
                                            const RequestContext& context) const
{
    switch (outcome) {
    case ProcessChain::Outcome::TimedOut:
        return EngineError(QCoreApplication::translate(
                               "Service", "The offline translation %1 did not finish within %2 seconds and was stopped")
                               .arg(m_name)
                               .arg(static_cast<double>(timeout.count()) / 1000.0, 0, 'g', 3));
    case ProcessChain::Outcome::Abandoned:
        return contextOver(m_name, context, false);
    case ProcessChain::Outcome::Flooded:
        return EngineError(QCoreApplication::translate("Service",
                                                       "The offline translation %1 gave an answer far longer "
                                                       "than the text could have and was stopped")
                               .arg(m_name));
    case ProcessChain::Outcome::Answered: // without the marker
        return EngineError(
            QCoreApplication::translate("Service", "The offline translation %1 gave an incomplete answer").arg(m_name));
    case ProcessChain::Outcome::Died:
        break;
    }
    return EngineError(
        QCoreApplication::translate("Service", "The offline translation %1 stopped working").arg(m_name));
}

QString ApertiumPipeline::translateInTurn(const QString& text, std::chrono::milliseconds timeout,
                                          const RequestContext& context)
{
    if (context.isOver())
        throw contextOver(m_name, context, false);
    const ApertiumText parts = SplitApertiumTail(text);
    if (parts.text.isEmpty())
        return parts.tail; // nothing to translate
    ProcessChain::Limits limits;
    limits.deadline = std::chrono::steady_clock::now() + timeout;
    limits.abandoned = [&context] { return context.isOver(); };
    const QByteArray request = ApertiumDeformat(parts.text);
    // One try again when the pipeline turns out to have died since the last request, or
    // broke during this one.
    ProcessChain::Outcome outcome = ProcessChain::Outcome::Died;
    for (int attempt = 0; attempt < 2; ++attempt) {
        startUnlessRunning();
        // A blank of our own after the text: it passes every stage unchanged, and the
        // stages hold nothing of the text back while it follows.
        const QByteArray marker = "[tramlex-end-" + QByteArray::number(++m_requests) + ']';
        const QByteArray message = request + marker + '\0';
        limits.replyLimit = std::max(kReplyFloor, kReplyPerRequestByte * message.size());
        QByteArray reply;
        outcome = m_chain.exchange(message, limits, &reply);
        if (outcome == ProcessChain::Outcome::Answered) {
            const qsizetype at = reply.lastIndexOf(marker);
            if (at >= 0) {
                reply.remove(at, marker.size());
                return ApertiumReformat(reply) + parts.tail;
            }
            // Stages that lose their input end what they hold with a NUL of their own:
            // an answer without the marker is from a pipeline that broke.
        }
        stop();
        if (outcome != ProcessChain::Outcome::Answered && outcome != ProcessChain::Outcome::Died)
            break;
    }
    throw exchangeError(outcome, timeout, context);
}
