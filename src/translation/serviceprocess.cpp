/*
 * Runs the built-in service as a child process, steered by lines on its standard input and read
 * through its standard output. A start leads to Starting, the address line to Ready, and an end or
 * a failure back to NotRunning. The latest message of each kind is kept, so a restarted process
 * receives the same engine, secret and proxy. A request gets the address only once the messages
 * written have been confirmed as applied.
 */
#include "translation/serviceprocess.h"

#include "core/errors.h"
#include "core/modalwait.h"
#include "service/servicetoken.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

const QString kServiceProgram = QStringLiteral("tramlex-service");
// What is kept of the service's standard error for the words of a failed start.
constexpr qsizetype kErrorTailBytes = 2048;

} // namespace

ServiceProcess::ServiceProcess(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_arguments(std::move(arguments)), m_token(NewServiceToken())
{
}

ServiceProcess::~ServiceProcess()
{
    if (!m_process)
        return;
    // Comes first so that the process's end does not call ended() on an object being destroyed.
    m_process->disconnect(this);
    // The closed pipe ends it: it stops its offline engines' programs on its way out.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(1000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString ServiceProcess::defaultProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(kServiceProgram);
}

qint64 ServiceProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void ServiceProcess::start()
{
    if (m_state != State::NotRunning)
        return;
    m_state = State::Starting;
    m_startFailure.clear();
    m_errorTail.clear();
    // Confirmations owed by an earlier process will never come, so the count starts afresh.
    m_unapplied = 0;
    ++m_starts;
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments(m_arguments + QStringList{QStringLiteral("--stdin-control")});
    connect(m_process, &QProcess::started, this, [this] {
        // The token goes first and is written directly, so it is not counted as awaiting
        // confirmation; the kept messages go through write() and are.
        m_process->write(ServiceControlMessage::tokenMessage(m_token).toLine());
        for (const auto* message : {&m_online, &m_secret, &m_proxy}) {
            if (*message)
                write(**message);
        }
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ServiceProcess::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &ServiceProcess::readErrors);
    connect(m_process, &QProcess::finished, this, &ServiceProcess::ended);
    // A program that cannot be run never emits finished, so this is where that failure is caught.
    // Other errors are left alone here; a crash arrives through ended().
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failStart(
                tr("%1 could not be run (%2)").arg(QDir::toNativeSeparators(m_program), m_process->errorString()));
        }
    });
    m_process->start();
}

BuiltInServiceEndpoint ServiceProcess::endpoint()
{
    // The callback holds a plain pointer to this object, so the endpoint must not be called after
    // the object is gone. The token stays the same across restarts.
    return {[this](int timeoutMs) { return ready(timeoutMs); }, m_token};
}

QString ServiceProcess::ready(int timeoutMs)
{
    if (m_state == State::NotRunning)
        start(); // one attempt for each request: a service that cannot start is said, not retried in a loop
    waitUntilSettled(timeoutMs);
    if (m_state == State::Ready && m_unapplied == 0)
        return m_address;
    // Reached at the deadline, also by a running service that has not confirmed its messages:
    // failStart() kills it, and the next request starts a new one. A timeout of 2500 reads "2.5
    // seconds".
    if (m_state != State::NotRunning)
        failStart(tr("it did not answer within %1 seconds").arg(timeoutMs / 1000.0, 0, 'g', 3));
    throw TramlexError(tr("The built-in translation service could not start: %1.").arg(m_startFailure));
}

void ServiceProcess::waitUntilSettled(int timeoutMs)
{
    if (isSettled())
        return;
    ModalWait wait;
    // The local wait is the connection's context, so the connection ends with it and the captured
    // reference cannot outlive it.
    connect(this, &ServiceProcess::stateChanged, &wait, [this, &wait] {
        if (isSettled())
            wait.quit();
    });
    // A passed deadline returns normally and leaves ready() to judge the state; a wait broken off
    // otherwise counts as cancelled.
    if (!wait.exec(timeoutMs) && !wait.deadlinePassed())
        throw OperationCancelled();
}

void ServiceProcess::send(const ServiceControlMessage& message)
{
    switch (message.kind) {
    case ServiceControlMessage::Kind::Token:
        return; // each process gets its token as it starts
    case ServiceControlMessage::Kind::OnlineEngine:
        m_online = message;
        m_secret.reset(); // a new engine's secret comes with it or after it
        break;
    case ServiceControlMessage::Kind::Secret:
        m_secret = message;
        break;
    case ServiceControlMessage::Kind::Proxy:
        m_proxy = message;
        break;
    }
    // Before the process runs, the message is only kept; the started handler writes it then, so it
    // is not sent twice.
    if (m_process && m_process->state() == QProcess::Running)
        write(message);
}

void ServiceProcess::write(const ServiceControlMessage& message)
{
    m_process->write(message.toLine());
    ++m_unapplied;
}

void ServiceProcess::readOutput()
{
    // A partial line waits for its rest. The pointer is tested on each turn because a slot run by
    // the signals below may lead to failStart(), which clears it.
    while (m_process && m_process->canReadLine()) {
        const QByteArray line = m_process->readLine();
        if (line == kServiceControlAppliedLine) {
            m_unapplied = std::max(0, m_unapplied - 1);
            Q_EMIT stateChanged();
            continue;
        }
        const QString address = ServiceAddressFromLine(line);
        if (address.isEmpty() || m_state != State::Starting)
            continue;
        m_address = address;
        m_state = State::Ready;
        // Set only when a service that had been ready ended, so a first start gives no notice.
        if (m_endedAfterReady) {
            m_endedAfterReady = false;
            Q_EMIT notice(tr("The built-in translation service had stopped; it was started again."));
        }
        Q_EMIT stateChanged();
    }
}

void ServiceProcess::readErrors()
{
    m_errorTail += m_process->readAllStandardError();
    // With 2000 bytes kept and 100 more arriving, the oldest 52 are dropped.
    if (m_errorTail.size() > kErrorTailBytes)
        m_errorTail = m_errorTail.right(kErrorTailBytes);
}

void ServiceProcess::ended(int exitCode, QProcess::ExitStatus status)
{
    if (m_state == State::Starting) {
        // Collects what is still unread, so that the failure can quote the last words.
        readErrors();
        failStart(endedWords(exitCode, status));
        return;
    }
    m_endedAfterReady = m_state == State::Ready;
    // For a request that waited for it to apply a message.
    m_startFailure = endedWords(exitCode, status);
    m_state = State::NotRunning;
    // This runs inside the process's own signal, so the object must not be deleted on the spot.
    m_process->deleteLater();
    m_process = nullptr;
    Q_EMIT stateChanged();
}

void ServiceProcess::failStart(const QString& why)
{
    m_startFailure = why;
    m_state = State::NotRunning;
    m_endedAfterReady = false;
    if (m_process) {
        // Otherwise the kill below would call ended(), which would replace the reason just stored.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
        m_process->deleteLater();
        m_process = nullptr;
    }
    Q_EMIT stateChanged();
}

QString ServiceProcess::endedWords(int exitCode, QProcess::ExitStatus status) const
{
    QString words =
        status == QProcess::CrashExit ? tr("it stopped abnormally") : tr("it ended with exit code %1").arg(exitCode);
    // Its own last words, when it had any (they are in English).
    const QList<QByteArray> lines = m_errorTail.trimmed().split('\n');
    // Splitting an empty tail still gives one empty item, hence the second test. Exit code 3 with
    // the last line "port in use" reads "it ended with exit code 3 (port in use)".
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
        words += QStringLiteral(" (") + QString::fromUtf8(lines.last().trimmed()) + QLatin1Char(')');
    return words;
}
