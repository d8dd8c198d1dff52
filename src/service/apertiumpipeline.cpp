#include "service/apertiumpipeline.h"

#include "service/engines.h"

#include <QCoreApplication>

#include <cstring>

ApertiumPipeline::ApertiumPipeline(QString name, std::vector<ApertiumStage> stages)
    : m_name(std::move(name)), m_stages(std::move(stages))
{
}

ApertiumPipeline::~ApertiumPipeline()
{
    const std::lock_guard lock(m_mutex);
    m_chain.stop();
}

std::vector<pid_t> ApertiumPipeline::processIds() const
{
    const std::lock_guard lock(m_mutex);
    return m_chain.processIds();
}

void ApertiumPipeline::start()
{
    const std::optional<ProcessChain::StartFailure> failure = m_chain.start(m_stages);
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

QString ApertiumPipeline::translate(const QString& text, std::chrono::milliseconds timeout)
{
    const std::lock_guard lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const QByteArray request = ApertiumDeformat(text);
    // One try again when the pipeline turns out to have died since the last request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_chain.isStarted() && !m_chain.isAlive())
            m_chain.stop();
        if (!m_chain.isStarted())
            start();
        // A blank of our own after the text: it passes every stage unchanged, and the
        // stages hold nothing of the text back while it follows.
        const QByteArray marker = "[tramlex-end-" + QByteArray::number(++m_requests) + ']';
        QByteArray reply;
        switch (m_chain.exchange(request + marker + '\0', deadline, &reply)) {
        case ProcessChain::Outcome::Answered: {
            const qsizetype at = reply.lastIndexOf(marker);
            if (at >= 0) {
                reply.remove(at, marker.size());
                return ApertiumReformat(reply);
            }
            // Stages that lose their input end what they hold with a NUL of their own:
            // an answer without the marker is from a pipeline that broke.
            m_chain.stop();
            if (attempt > 0)
                throw EngineError(
                    QCoreApplication::translate("Service", "The offline translation %1 gave an incomplete answer")
                        .arg(m_name));
            break;
        }
        case ProcessChain::Outcome::TimedOut:
            m_chain.stop();
            throw EngineError(
                QCoreApplication::translate(
                    "Service", "The offline translation %1 did not finish within %2 seconds and was stopped")
                    .arg(m_name)
                    .arg(static_cast<double>(timeout.count()) / 1000.0, 0, 'g', 3));
        case ProcessChain::Outcome::Died:
            m_chain.stop();
            break;
        }
    }
    throw EngineError(QCoreApplication::translate("Service", "The offline translation %1 stopped working").arg(m_name));
}
