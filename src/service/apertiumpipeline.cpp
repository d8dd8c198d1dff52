#include "service/apertiumpipeline.h"

#include "service/engines.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Characters with a meaning of their own in the stream format.
bool isReserved(char16_t c)
{
    switch (c) {
    case u'[':
    case u']':
    case u'^':
    case u'$':
    case u'/':
    case u'<':
    case u'>':
    case u'@':
    case u'\\':
    case u'{':
    case u'}':
    case u'*':
    case u'#':
        return true;
    default:
        return false;
    }
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// SIGPIPE blocked on this thread while it writes to a pipeline that may have died: the
// write then fails with EPIPE instead of ending the program. A SIGPIPE raised meanwhile
// is taken off the thread before the old mask returns.
class SigPipeBlock final
{
public:
    SigPipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigPipeBlock()
    {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&m_old, SIGPIPE) == 0) {
            const timespec none{0, 0};
            sigtimedwait(&m_pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeBlock(const SigPipeBlock&) = delete;
    SigPipeBlock& operator=(const SigPipeBlock&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
};

} // namespace

std::optional<std::vector<ApertiumStage>> ParseApertiumMode(const QString& modeText, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<std::vector<ApertiumStage>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString text = modeText.trimmed();
    std::vector<QStringList> commands(1);
    QString word;
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            commands.back().append(word);
        word.clear();
        inWord = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t') {
            endWord();
        } else if (c == u'|') {
            endWord();
            commands.emplace_back();
        } else if (c == u'\'') {
            const qsizetype end = text.indexOf(u'\'', i + 1);
            if (end < 0)
                return fail(QCoreApplication::translate("Service", "a quotation mark is not closed"));
            word += text.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == u'"') {
            inWord = true;
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'$' || text[i] == u'`')
                    return fail(QCoreApplication::translate("Service", "it substitutes text into a quoted argument"));
                if (text[i] == u'\\' && i + 1 < text.size())
                    ++i;
                word += text[i];
            }
            if (i >= text.size())
                return fail(QCoreApplication::translate("Service", "a quotation mark is not closed"));
        } else if (c == u'\\' && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else if (c == u'$') {
            // $1: the generator's option, $2: the tagger's; only as words of their own.
            const bool alone = !inWord && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2') &&
                               (i + 2 == text.size() || text[i + 2] == u' ' || text[i + 2] == u'\t');
            if (!alone)
                return fail(QCoreApplication::translate("Service", "it substitutes text (%1)").arg(text.mid(i, 2)));
            if (text[i + 1] == u'1')
                commands.back().append(QStringLiteral("-n")); // unknown words without marks
            ++i;
        } else if (QStringView(u";&<>`(){}\n\r").contains(c)) {
            return fail(QCoreApplication::translate("Service", "it is more than a chain of programs (%1)").arg(c));
        } else {
            word += c;
            inWord = true;
        }
    }
    endWord();

    std::vector<ApertiumStage> stages;
    for (QStringList& command : commands) {
        if (command.isEmpty())
            return fail(QCoreApplication::translate("Service", "a stage of the chain is empty"));
        ApertiumStage stage;
        stage.program = command.takeFirst();
        if (!command.contains(QStringLiteral("-z")))
            command.prepend(QStringLiteral("-z"));
        stage.arguments = std::move(command);
        stages.push_back(std::move(stage));
    }
    return stages;
}

QByteArray ApertiumDeformat(const QString& text)
{
    QString stream;
    stream.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            continue;
        if (isReserved(u)) {
            stream += u'\\';
            stream += c;
        } else if (u < 0x20 || u == u'~') {
            // Line breaks and the like stay where they are as blanks; "~" means
            // something to the last stage.
            stream += u'[';
            stream += c;
            stream += u']';
        } else {
            stream += c;
        }
    }
    return stream.toUtf8();
}

QString ApertiumReformat(QByteArrayView stream)
{
    QByteArray plain;
    plain.reserve(stream.size());
    bool inBlank = false;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        if (c == '\\' && i + 1 < stream.size()) {
            plain += stream[++i];
        } else if (!inBlank && c == '[') {
            inBlank = true;
        } else if (inBlank && c == ']') {
            inBlank = false;
        } else {
            plain += c;
        }
    }
    return QString::fromUtf8(plain);
}

ApertiumPipeline::ApertiumPipeline(QString name, std::vector<ApertiumStage> stages)
    : m_name(std::move(name)), m_stages(std::move(stages))
{
}

ApertiumPipeline::~ApertiumPipeline()
{
    const std::lock_guard lock(m_mutex);
    stop();
}

std::vector<pid_t> ApertiumPipeline::processIds() const
{
    const std::lock_guard lock(m_mutex);
    return m_pids;
}

void ApertiumPipeline::start()
{
    // The programs by their full path; the stages read and write UTF-8 whatever the
    // program's own locale.
    std::vector<QByteArray> programs;
    for (const ApertiumStage& stage : m_stages) {
        const QString path =
            stage.program.contains(u'/') ? stage.program : QStandardPaths::findExecutable(stage.program);
        if (path.isEmpty() || !path.startsWith(u'/')) {
            throw EngineError(QCoreApplication::translate(
                                  "Service", "The offline translation %1 needs the program %2, which is not installed")
                                  .arg(m_name, stage.program));
        }
        programs.push_back(path.toLocal8Bit());
    }
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e) {
        if (qstrncmp(*e, "LC_ALL=", 7) != 0)
            environment.emplace_back(*e);
    }
    environment.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    int firstIn[2];
    if (pipe2(firstIn, O_CLOEXEC) != 0) {
        posix_spawnattr_destroy(&attributes);
        throw EngineError(QCoreApplication::translate("Service", "The offline translation %1 cannot be started: %2")
                              .arg(m_name, QString::fromLocal8Bit(strerror(errno))));
    }
    m_input = firstIn[1];
    int previousOut = firstIn[0];
    int failure = 0;
    for (std::size_t i = 0; i < m_stages.size() && failure == 0; ++i) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            failure = errno;
            break;
        }
        std::vector<QByteArray> arguments{programs[i]};
        for (const QString& argument : m_stages[i].arguments)
            arguments.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, previousOut, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        failure = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failure == 0)
            m_pids.push_back(pid);
        ::close(previousOut);
        ::close(out[1]);
        previousOut = out[0];
    }
    m_output = previousOut;
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        stop();
        throw EngineError(QCoreApplication::translate("Service", "The offline translation %1 cannot be started: %2")
                              .arg(m_name, QString::fromLocal8Bit(strerror(failure))));
    }
    fcntl(m_input, F_SETFL, fcntl(m_input, F_GETFL) | O_NONBLOCK);
    fcntl(m_output, F_SETFL, fcntl(m_output, F_GETFL) | O_NONBLOCK);
}

void ApertiumPipeline::stop()
{
    closeFd(m_input);
    closeFd(m_output);
    for (const pid_t pid : m_pids) {
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }
    for (const pid_t pid : m_pids) {
        if (pid > 0) {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    m_pids.clear();
}

bool ApertiumPipeline::isAlive()
{
    bool alive = !m_pids.empty();
    for (pid_t& pid : m_pids) {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1; // reaped
            alive = false;
        }
    }
    return alive;
}

ApertiumPipeline::Outcome ApertiumPipeline::exchange(const QByteArray& request, const QByteArray& marker,
                                                     std::chrono::steady_clock::time_point deadline, QByteArray* reply)
{
    const QByteArray message = request + marker + '\0';
    qsizetype written = 0;
    reply->clear();
    const SigPipeBlock noSigPipe;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Outcome::TimedOut;
        pollfd fds[2] = {{m_output, POLLIN, 0}, {written < message.size() ? m_input : -1, POLLOUT, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<qint64>(left.count(), 60000)));
        if (ready < 0 && errno != EINTR)
            return Outcome::Died;
        if (ready <= 0)
            continue;
        if (fds[1].revents != 0) {
            const ssize_t n =
                ::write(m_input, message.constData() + written, static_cast<size_t>(message.size() - written));
            if (n > 0)
                written += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return Outcome::Died;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(m_output, buffer, sizeof buffer);
            if (n == 0)
                return Outcome::Died;
            if (n < 0) {
                if (errno != EAGAIN && errno != EINTR)
                    return Outcome::Died;
                continue;
            }
            const qsizetype before = reply->size();
            reply->append(buffer, n);
            const qsizetype end = reply->indexOf('\0', before);
            if (end >= 0) {
                // Anything after the end belongs to no request: start afresh next time.
                const bool extra = end + 1 != reply->size() || written != message.size();
                reply->truncate(end);
                if (extra)
                    stop();
                return Outcome::Answered;
            }
        }
    }
}

QString ApertiumPipeline::Translate(const QString& text, std::chrono::milliseconds timeout)
{
    const std::lock_guard lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const QByteArray request = ApertiumDeformat(text);
    // One try again when the pipeline turns out to have died since the last request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_pids.empty() && !isAlive())
            stop();
        if (m_pids.empty())
            start();
        // A blank of our own after the text: it passes every stage unchanged, and the
        // stages hold nothing of the text back while it follows.
        const QByteArray marker = "[tramlex-end-" + QByteArray::number(++m_requests) + ']';
        QByteArray reply;
        switch (exchange(request, marker, deadline, &reply)) {
        case Outcome::Answered: {
            const qsizetype at = reply.lastIndexOf(marker);
            if (at >= 0) {
                reply.remove(at, marker.size());
                return ApertiumReformat(reply);
            }
            // Stages that lose their input end what they hold with a NUL of their own:
            // an answer without the marker is from a pipeline that broke.
            stop();
            if (attempt > 0)
                throw EngineError(
                    QCoreApplication::translate("Service", "The offline translation %1 gave an incomplete answer")
                        .arg(m_name));
            break;
        }
        case Outcome::TimedOut:
            stop();
            throw EngineError(
                QCoreApplication::translate(
                    "Service", "The offline translation %1 did not finish within %2 seconds and was stopped")
                    .arg(m_name)
                    .arg(static_cast<double>(timeout.count()) / 1000.0, 0, 'g', 3));
        case Outcome::Died:
            stop();
            break;
        }
    }
    throw EngineError(QCoreApplication::translate("Service", "The offline translation %1 stopped working").arg(m_name));
}
