#include "service/processchain.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QStandardPaths>

#include <algorithm>

extern char** environ;

namespace {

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

// The strings as the array of C strings that ends in a null pointer, as exec wants it;
// valid while the strings are.
std::vector<char*> nullTerminated(std::vector<QByteArray>& strings)
{
    std::vector<char*> pointers;
    for (QByteArray& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The programs of the stages by their full path, found on the PATH where a stage names
// none; the name of the first one not found, or an empty string when all were.
QString findPrograms(const std::vector<ChainStage>& stages, std::vector<QByteArray>& paths)
{
    for (const ChainStage& stage : stages) {
        const QString path =
            stage.program.contains(u'/') ? stage.program : QStandardPaths::findExecutable(stage.program);
        if (path.isEmpty() || !path.startsWith(u'/'))
            return stage.program;
        paths.push_back(path.toLocal8Bit());
    }
    return {};
}

// This program's environment, but for the locale: the stages read and write UTF-8
// whatever the program's own.
std::vector<QByteArray> utf8Environment()
{
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e) {
        if (qstrncmp(*e, "LC_ALL=", 7) != 0)
            environment.emplace_back(*e);
    }
    environment.emplace_back("LC_ALL=C.UTF-8");
    return environment;
}

// What every stage starts with: no signal blocked, SIGPIPE back to its default action
// (the stage may have inherited it ignored).
class SpawnAttributes final
{
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &pipeSignal);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Starts one stage reading from input and writing to output, its stderr going nowhere.
// 0 with *pid set, or the error of posix_spawn.
int spawnStage(const QByteArray& program, const QStringList& stageArguments, int input, int output,
               const SpawnAttributes& attributes, const std::vector<char*>& envp, pid_t* pid)
{
    std::vector<QByteArray> arguments{program};
    for (const QString& argument : stageArguments)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char*> argv = nullTerminated(arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int failure = posix_spawn(pid, argv[0], &actions, attributes.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failure;
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

ProcessChain::~ProcessChain()
{
    stop();
}

std::optional<ProcessChain::StartFailure> ProcessChain::start(const std::vector<ChainStage>& stages)
{
    std::vector<QByteArray> programs;
    if (QString missing = findPrograms(stages, programs); !missing.isEmpty())
        return StartFailure{missing, 0};
    std::vector<QByteArray> environment = utf8Environment();
    const std::vector<char*> envp = nullTerminated(environment);
    const SpawnAttributes attributes;

    int firstIn[2];
    if (pipe2(firstIn, O_CLOEXEC) != 0) {
        const int error = errno;
        return StartFailure{QString(), error};
    }
    m_input = firstIn[1];
    int previousOut = firstIn[0];
    int failure = 0;
    for (std::size_t i = 0; i < stages.size() && failure == 0; ++i) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            failure = errno;
            break;
        }
        pid_t pid = 0;
        failure = spawnStage(programs[i], stages[i].arguments, previousOut, out[1], attributes, envp, &pid);
        if (failure == 0)
            m_pids.push_back(pid);
        ::close(previousOut);
        ::close(out[1]);
        previousOut = out[0];
    }
    m_output = previousOut;
    if (failure != 0) {
        stop();
        return StartFailure{QString(), failure};
    }
    setNonBlocking(m_input);
    setNonBlocking(m_output);
    return std::nullopt;
}

void ProcessChain::stop()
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
    m_outOfStep = false;
}

bool ProcessChain::isAlive()
{
    bool alive = !m_pids.empty() && !m_outOfStep;
    for (pid_t& pid : m_pids) {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1; // reaped
            alive = false;
        }
    }
    return alive;
}

ProcessChain::Outcome ProcessChain::exchange(const QByteArray& message, const Limits& limits, QByteArray* reply)
{
    using namespace std::chrono;
    // How long a poll waits at most while someone may abandon the exchange.
    constexpr milliseconds kAbandonCheck{100};
    qsizetype written = 0;
    reply->clear();
    const SigPipeBlock noSigPipe;
    char buffer[65536];
    for (;;) {
        if (limits.abandoned && limits.abandoned())
            return Outcome::Abandoned;
        const auto left = ceil<milliseconds>(limits.deadline - steady_clock::now());
        if (left.count() <= 0)
            return Outcome::TimedOut;
        const milliseconds wait = std::min(left, limits.abandoned ? kAbandonCheck : milliseconds(60000));
        pollfd fds[2] = {{m_output, POLLIN, 0}, {written < message.size() ? m_input : -1, POLLOUT, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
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
            const qsizetype end = QByteArrayView(buffer, n).indexOf('\0');
            // The answer's NUL may lie within the limit even when the read goes past it.
            if (before + (end >= 0 ? end : n) > limits.replyLimit) {
                reply->clear();
                return Outcome::Flooded;
            }
            reply->append(buffer, n);
            if (end >= 0) {
                // Anything after the end belongs to no message: start afresh next time.
                if (before + end + 1 != reply->size() || written != message.size())
                    m_outOfStep = true;
                reply->truncate(before + end);
                return Outcome::Answered;
            }
        }
    }
}
