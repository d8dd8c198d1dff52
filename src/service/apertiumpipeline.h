#pragma once

#include "service/apertiummode.h"
#include "service/processchain.h"

#include <QString>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

class EngineError;
class RequestContext;

// A translation pipeline kept running between requests: its stages are started as a
// process chain on the first request. Each request is the text in the stream format
// followed by a marker blank, then NUL; the reply ends at the next NUL and must carry
// the marker. A pipeline that died, overran its time, flooded its output or was left
// mid-text by a request whose client has gone is stopped and started afresh on the
// next request.
//
// Requests come on whichever worker thread of the service is free: one request at a
// time per pipeline, in the order they came (a long text sent as several requests lets
// the ones that came meanwhile pass between its pieces); different pipelines run in
// parallel. A request waits for its turn only until its context is over.
//
// Its owner may stop a pipeline that has stood idle (stopIfIdle): the stages go, and
// the next request starts them again, as after a pipeline that died.
class ApertiumPipeline final
{
public:
    // name: what the pipeline translates, for messages ("eng-spa").
    ApertiumPipeline(QString name, std::vector<ApertiumStage> stages);
    ~ApertiumPipeline();
    ApertiumPipeline(const ApertiumPipeline&) = delete;
    ApertiumPipeline& operator=(const ApertiumPipeline&) = delete;

    // Translates for the calling thread's request context. Throws EngineError when the
    // pipeline cannot be started, dies twice in a row, does not answer within timeout,
    // answers far more than the text could give, or when the context ends first.
    QString translate(const QString& text, std::chrono::milliseconds timeout);

    // The process ids of the running stages (empty when not running).
    std::vector<pid_t> processIds() const;

    // Stops the stages when they run and no request has used the pipeline, waited for
    // it or holds it for idle. Never stops a pipeline under a request: the request's
    // turn keeps it. Returns when to ask again: when the pipeline will have been idle
    // that long (nothing when it is not running, or was stopped now).
    std::optional<std::chrono::steady_clock::time_point> stopIfIdle(std::chrono::milliseconds idle);

    // The most an answer may hold: a multiple of the request's size, and never less
    // than the floor (a short text may have a long translation in another script).
    static constexpr qsizetype kReplyFloor = 1 << 20;
    static constexpr qsizetype kReplyPerRequestByte = 16;

private:
    QString translateInTurn(const QString& text, std::chrono::milliseconds timeout, const RequestContext& context);
    void start();              // throws EngineError
    void startUnlessRunning(); // the same
    // What a failed exchange with the pipeline is reported as.
    EngineError exchangeError(ProcessChain::Outcome outcome, std::chrono::milliseconds timeout,
                              const RequestContext& context) const;
    void stop();
    // False when the context ended before the pipeline was free for this request.
    bool waitForTurn(const RequestContext& context);
    void endTurn();

    const QString m_name;
    const std::vector<ApertiumStage> m_stages;
    // The queue of requests for the pipeline and whether one of them uses it.
    std::mutex m_turnMutex;
    std::condition_variable m_turnChanged;
    std::deque<quint64> m_waiting;
    quint64 m_nextTicket = 0;
    bool m_busy = false;
    // When the last request's turn ended.
    std::chrono::steady_clock::time_point m_lastTurnEnd = std::chrono::steady_clock::now();
    // Guards the chain's start, stop and process ids; the request whose turn it is
    // exchanges through the chain without it.
    mutable std::mutex m_chainMutex;
    ProcessChain m_chain;
    quint64 m_requests = 0;
};
