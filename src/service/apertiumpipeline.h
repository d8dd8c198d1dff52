#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

// One program of a translation pipeline and its arguments.
struct ApertiumStage
{
    QString program;
    QStringList arguments;
};

// The stages of a mode file: programs joined by "|", arguments quoted as in a shell.
// Every stage gets the null-flush option, "$1" becomes the generator's option for
// unmarked unknown words and "$2" is dropped. Nullopt (with *error) for anything
// beyond that (redirections, substitutions, command lists): a mode file is never given
// to a shell.
std::optional<std::vector<ApertiumStage>> ParseApertiumMode(const QString& modeText, QString* error = nullptr);

// Plain text as the pipeline's stream format: the stream's reserved characters escaped,
// line breaks, tabs and other control characters kept aside as blanks that pass through
// untouched, NUL characters dropped.
QByteArray ApertiumDeformat(const QString& text);
// The pipeline's output back to plain text.
QString ApertiumReformat(QByteArrayView stream);

// A translation pipeline kept running between requests: its stages are started on the
// first request, connected stdout to stdin, and read and written in null-flush mode.
// Each request is the text followed by a marker blank, then NUL; the reply ends at the
// next NUL and must carry the marker. A pipeline that died or overran its time is
// stopped and started afresh on the next request.
//
// Plain POSIX pipes and posix_spawn, no QProcess: requests come on whichever worker
// thread of the service is free, and a QProcess belongs to the thread that made it.
// The pipes are file descriptors, used under the pipeline's mutex by one thread at a
// time. One request at a time per pipeline; different pipelines run in parallel.
class ApertiumPipeline final
{
public:
    // name: what the pipeline translates, for messages ("eng-spa").
    ApertiumPipeline(QString name, std::vector<ApertiumStage> stages);
    ~ApertiumPipeline();
    ApertiumPipeline(const ApertiumPipeline&) = delete;
    ApertiumPipeline& operator=(const ApertiumPipeline&) = delete;

    // Throws EngineError when the pipeline cannot be started, dies twice in a row or
    // does not answer within timeout.
    QString Translate(const QString& text, std::chrono::milliseconds timeout);

    // The process ids of the running stages (empty when not running).
    std::vector<pid_t> processIds() const;

private:
    enum class Outcome
    {
        Answered,
        Died,
        TimedOut
    };
    void start(); // throws EngineError
    void stop();
    bool isAlive();
    Outcome exchange(const QByteArray& request, const QByteArray& marker,
                     std::chrono::steady_clock::time_point deadline, QByteArray* reply);

    const QString m_name;
    const std::vector<ApertiumStage> m_stages;
    mutable std::mutex m_mutex;
    std::vector<pid_t> m_pids;
    int m_input = -1;  // the first stage's stdin
    int m_output = -1; // the last stage's stdout
    quint64 m_requests = 0;
};
