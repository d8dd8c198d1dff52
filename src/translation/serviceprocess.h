#pragma once

#include "service/servicecontrol.h"
#include "translation/builtinendpoint.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The built-in translation service as a process of its own (tramlex-service), so that
// its libraries, threads and memory stay out of the window's process and a fault in it
// never takes the user's text along. It gets its token and the online engine's settings
// through its standard input, a pipe only the two processes hold, and says where it
// listens on its standard output. It exits when that pipe closes: when this object goes,
// and when the program ends in any way.
//
// start() starts it in the background; ready() starts it when it does not run (one
// attempt a call, never a loop of restarts) and waits for it. A service that ended after
// it had been ready is started again by the next request, which says so once.
class ServiceProcess final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceProcess)

public:
    // program: the service's executable; arguments: before the control option.
    explicit ServiceProcess(QString program = defaultProgram(), QStringList arguments = {}, QObject* parent = nullptr);
    ~ServiceProcess() override;

    // tramlex-service beside this program's executable (where both are installed, and
    // where the build puts them).
    static QString defaultProgram();

    // Starts the service unless it runs or is starting; returns at once.
    void start();
    // Where the service listens ("127.0.0.1:PORT"), once it does and has applied every
    // message sent: starts it when it does not run and waits up to timeoutMs (modally,
    // discarding input). Throws TramlexError, in words, when it cannot start, ends during
    // its start or does not listen in time.
    QString ready(int timeoutMs);
    // ready() and the token, for the clients.
    BuiltInServiceEndpoint endpoint();

    bool isReady() const { return m_state == State::Ready; }
    // The process while it runs (0: none), for tests and diagnostics.
    qint64 processId() const;
    // The token its requests carry (for tests: it must show nowhere else).
    const QByteArray& token() const { return m_token; }
    // How many times a process was started.
    int starts() const { return m_starts; }

    // A message for the service: sent now when it runs, and again to every service
    // started later (the last one of each kind counts).
    void send(const ServiceControlMessage& message);

Q_SIGNALS:
    // A service that had ended was started again: a sentence for the status bar.
    void notice(const QString& text);
    // It started listening, applied a message, failed to start or ended.
    void stateChanged();

private:
    enum class State
    {
        NotRunning,
        Starting,
        Ready,
    };

    void readOutput();
    void write(const ServiceControlMessage& message);
    // Waits until the service listens and has applied what it was sent, it ends or the
    // time is up.
    void waitUntilSettled(int timeoutMs);
    bool isSettled() const { return m_state != State::Starting && (m_state != State::Ready || m_unapplied == 0); }
    void readErrors();
    void ended(int exitCode, QProcess::ExitStatus status);
    void failStart(const QString& why);
    QString endedWords(int exitCode, QProcess::ExitStatus status) const;

    QString m_program;
    QStringList m_arguments;
    QByteArray m_token;
    QString m_address; // where the service listens
    QProcess* m_process = nullptr;
    State m_state = State::NotRunning;
    bool m_endedAfterReady = false; // the last one ended after it had been ready
    QString m_startFailure;         // why the last process is gone (a failed start, an end); empty while it runs
    QByteArray m_errorTail;         // the end of what the service wrote on its standard error
    int m_starts = 0;
    int m_unapplied = 0; // messages the service has not yet said it applied
    // The last message of each kind, replayed to every new process.
    std::optional<ServiceControlMessage> m_online, m_secret, m_proxy;
};
