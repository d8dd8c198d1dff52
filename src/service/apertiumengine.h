#pragma once

#include "service/engines.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class ApertiumPipeline;

// Rule-based offline translation with the Apertium pairs installed from Debian: every
// mode file in the modes folder whose two languages are in the catalogue gives a
// direction (languages/languagetable.h reads the codes of their names). The directions are found
// when the engine is made (a folder listing); each direction's pipeline starts on its
// first request and is kept running until it has stood idle for Options::idleStop, when
// a thread of the engine stops it and gives its memory back; the next request starts
// it again.
class ApertiumEngine final : public TranslationEngine
{
public:
    static constexpr char kDebianModesFolder[] = "/usr/share/apertium/modes";
    // A running direction holds some 200 MiB in its processes, and starting it again
    // takes 0.3 to 0.4 s: five minutes without a request give that memory back without
    // making a user who translates now and then wait often.
    static constexpr std::chrono::milliseconds kDefaultIdleStop = std::chrono::minutes(5);

    struct Options
    {
        QString modesFolder = QString::fromLatin1(kDebianModesFolder);
        // Time for a piece of a text: a base (the first request of a direction also loads
        // its data) and more for every 10,000 characters.
        std::chrono::milliseconds baseTimeout{20000};
        std::chrono::milliseconds timeoutPer10kChars{2000};
        // A longer text goes through its direction's pipeline in pieces of at most this
        // many characters, so that a request that comes meanwhile waits for one piece,
        // not for the whole text, and one whose client has gone ends between two.
        qsizetype pieceSize = 8000;
        // How long a direction's pipeline runs without a request before it is stopped
        // (zero: it runs as long as the engine).
        std::chrono::milliseconds idleStop = kDefaultIdleStop;
    };

    ApertiumEngine();
    explicit ApertiumEngine(Options options);
    ~ApertiumEngine() override;

    bool covers(const QString& sourceCode, const QString& targetCode) const override;
    QString id() const override { return QStringLiteral("apertium"); }
    // Ends early, with an EngineError, when the request's context does (requestcontext.h).
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) override;

    // The directions found, as "SRC|DST" with the catalogue's codes, sorted.
    QStringList directions() const override;
    // The mode file that serves a direction (empty when none).
    QString modeFileFor(const QString& sourceCode, const QString& targetCode) const;
    // The process ids of a direction's running pipeline (empty when not running).
    std::vector<pid_t> pipelineProcessIds(const QString& sourceCode, const QString& targetCode);

private:
    struct Direction
    {
        QString modeFile;
        int rank = 0;
        std::unique_ptr<ApertiumPipeline> pipeline; // made on first use
        std::once_flag made;
    };
    Direction* directionFor(const QString& sourceCode, const QString& targetCode) const;
    ApertiumPipeline& pipelineOf(Direction& direction);
    // The thread that stops idle pipelines: it sleeps until the next one may be idle.
    void stopIdlePipelines();

    Options m_options;
    // Filled in the constructor, never changed after: read by every thread.
    std::map<std::pair<QString, QString>, std::unique_ptr<Direction>> m_directions;
    // The pipelines made so far, for the idle stopper; it starts with the first one.
    std::mutex m_idleMutex;
    std::condition_variable m_idleChanged;
    std::vector<ApertiumPipeline*> m_pipelines;
    bool m_closing = false;
    std::thread m_idleStopper;
};
