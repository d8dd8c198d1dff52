#pragma once

#include "service/apertiummode.h"
#include "service/processchain.h"

#include <QString>

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <vector>

// A translation pipeline kept running between requests: its stages are started as a
// process chain on the first request. Each request is the text in the stream format
// followed by a marker blank, then NUL; the reply ends at the next NUL and must carry
// the marker. A pipeline that died or overran its time is stopped and started afresh
// on the next request.
//
// Requests come on whichever worker thread of the service is free: one request at a
// time per pipeline, under its mutex; different pipelines run in parallel.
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
    QString translate(const QString& text, std::chrono::milliseconds timeout);

    // The process ids of the running stages (empty when not running).
    std::vector<pid_t> processIds() const;

private:
    void start(); // throws EngineError

    const QString m_name;
    const std::vector<ApertiumStage> m_stages;
    mutable std::mutex m_mutex;
    ProcessChain m_chain;
    quint64 m_requests = 0;
};
