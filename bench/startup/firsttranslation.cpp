// Starts Tramlex and asks it for a translation over the session bus, as soon as its name
// appears there; reports, as one line of JSON, the milliseconds from the start to the
// name on the bus ("bus_ms") and to the answer ("first_ms"). A call answered Busy (the
// window is not ready yet) is sent again 1 ms later. The program is then ended (SIGTERM).
//
// With --second the program is first asked with a blank text until it takes calls
// ("ready_ms": it answers at once without translating), then translates the text twice:
// "second_ms" is the second translation alone, with the service warmed by the first.
//
// Usage: firsttranslation [--second] PROGRAM [ARGS...]
// The text, "The dogs are eating apples.", goes from English into Spanish.
#include "desktop/desktopbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kService = DesktopBus::serviceName();
const QString kText = QStringLiteral("The dogs are eating apples.");
constexpr int kGiveUpMs = 120000;

class Run final : public QObject
{
public:
    Run(bool second, char** program) : m_second(second), m_program(program) {}

    // False when the program could not be started.
    bool start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            std::fprintf(stderr, "no session bus\n");
            return false;
        }
        auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForRegistration, this);
        // A call to the bus after the watcher's own: the bus watches for the name from here.
        if (bus.interface()->isServiceRegistered(kService)) {
            std::fprintf(stderr, "%s is already on the bus: another Tramlex runs\n", qPrintable(kService));
            return false;
        }
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            m_busMs = ms();
            if (m_second)
                untilReady();
            else
                translate([this](const QString& text) {
                    m_firstMs = ms();
                    finish(text);
                });
        });
        QTimer::singleShot(kGiveUpMs, this, [this] {
            std::fprintf(stderr, "no answer after %d s\n", kGiveUpMs / 1000);
            finish({});
        });

        m_clock.start();
        m_pid = fork();
        if (m_pid == 0) {
            // The program's messages would mix with the report.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(m_program[0], m_program);
            _exit(127);
        }
        return m_pid > 0;
    }

    int exitCode() const { return m_ok ? 0 : 1; }

private:
    double ms() const { return m_clock.nsecsElapsed() / 1e6; }

    // Calls Translate, again after 1 ms for as long as the answer is Busy; then done()
    // with the translation (an empty one for a blank text), or finish() on another error.
    void translate(std::function<void(const QString&)> done, const QString& text = kText)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, DesktopBus::objectPath(),
                                                           DesktopBus::interfaceName(), QStringLiteral("Translate"));
        call << text << QStringLiteral("en") << QStringLiteral("es");
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kGiveUpMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, done, text] {
            watcher->deleteLater();
            const QDBusPendingReply<QString> reply = *watcher;
            if (!reply.isError()) {
                done(reply.value());
            } else if (reply.error().name() == DesktopBus::busyError()) {
                ++m_busyReplies;
                QTimer::singleShot(1, this, [this, done, text] { translate(done, text); });
            } else {
                std::fprintf(stderr, "%s: %s\n", qPrintable(reply.error().name()), qPrintable(reply.error().message()));
                finish({});
            }
        });
    }

    void untilReady()
    {
        translate(
            [this](const QString&) {
                m_readyMs = ms();
                translate([this](const QString&) {
                    m_firstMs = ms();
                    translate([this](const QString& text) {
                        m_secondMs = ms() - m_firstMs;
                        finish(text);
                    });
                });
            },
            QStringLiteral(" "));
    }

    void finish(const QString& translation)
    {
        if (m_done)
            return;
        m_done = true;
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_ok = !translation.isEmpty();
        if (m_ok) {
            std::printf("{\"bus_ms\": %.1f, \"first_ms\": %.1f", m_busMs, m_firstMs);
            if (m_second)
                std::printf(", \"ready_ms\": %.1f, \"second_ms\": %.1f", m_readyMs, m_secondMs);
            std::printf(", \"busy_replies\": %d, \"translation\": \"%s\"}\n", m_busyReplies,
                        translation.toUtf8().replace('\\', "\\\\").replace('"', "\\\"").constData());
        }
        QCoreApplication::exit(exitCode());
    }

    const bool m_second;
    char** const m_program;
    pid_t m_pid = -1;
    QElapsedTimer m_clock;
    double m_busMs = -1;
    double m_readyMs = -1;
    double m_firstMs = -1;
    double m_secondMs = -1;
    int m_busyReplies = 0;
    bool m_done = false;
    bool m_ok = false;
};

} // namespace

int main(int argc, char* argv[])
{
    int first = 1;
    const bool second = argc > 1 && std::strcmp(argv[1], "--second") == 0;
    if (second)
        ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--second] PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    Run run(second, argv + first);
    if (!run.start())
        return 2;
    return QCoreApplication::exec();
}
