/*
 * Maps pairs of catalogue languages to Apertium mode files and sends each text through the
 * pipeline of its pair. The constructor fills the map of directions once, so lookups need no lock;
 * a direction's pipeline object is made by the first call that needs it. A translation goes from
 * directionFor to pipelineOf, then piece by piece through ApertiumPipeline::translate. The idle
 * mutex guards the list of pipelines and the closing flag, shared with the one thread that stops
 * idle pipelines.
 */
#include "service/apertiumengine.h"

#include "languages/languagetable.h"
#include "service/apertiumpipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

ApertiumEngine::ApertiumEngine() : ApertiumEngine(Options{}) {}

ApertiumEngine::ApertiumEngine(Options options) : m_options(std::move(options))
{
    // Mode files are named SOURCE-TARGET.mode, the target perhaps with a variant
    // (eng-hbs_HR); other names (pretransfer-only modes, script conversions) name no
    // pair of catalogue languages and are left out.
    const QDir folder(m_options.modesFolder);
    const QStringList files = folder.entryList({QStringLiteral("*.mode")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
        // "eng-spa.mode" loses its 5-character ending and gives "eng" and "spa"; a name with no
        // hyphen, or with two, is skipped.
        const QStringList parts = file.chopped(5).split(u'-');
        if (parts.size() != 2)
            continue;
        for (const RankedCatalogueCode& source : CatalogueCodesForApertium(parts[0])) {
            for (const RankedCatalogueCode& target : CatalogueCodesForApertium(parts[1])) {
                if (source.code == target.code)
                    continue;
                // A new key gets a null slot, which passes the rank check and is filled at once,
                // so directions() lists no pair without a mode file.
                auto& slot = m_directions[{source.code, target.code}];
                const int rank = source.rank + target.rank;
                // The lower sum of ranks wins. On a tie the earlier file name stays, as the
                // listing is sorted: after 0 + 1, a later 1 + 0 is skipped and a 0 + 0 replaces
                // it.
                if (slot && slot->rank <= rank)
                    continue;
                slot = std::make_unique<Direction>();
                slot->modeFile = folder.filePath(file);
                slot->rank = rank;
            }
        }
    }
}

ApertiumEngine::~ApertiumEngine()
{
    {
        const std::lock_guard lock(m_idleMutex);
        // Set under the mutex, so that the stopper cannot miss the wake-up between testing the
        // flag and going to sleep.
        m_closing = true;
    }
    m_idleChanged.notify_all();
    // The stopper uses pipelines that m_directions owns, so it must end before the members go. It
    // was never started if no pipeline was registered.
    if (m_idleStopper.joinable())
        m_idleStopper.join();
}

void ApertiumEngine::stopIdlePipelines()
{
    std::unique_lock lock(m_idleMutex);
    while (!m_closing) {
        // A pipeline made meanwhile has been idle no longer than the idle time from now.
        auto next = std::chrono::steady_clock::now() + m_options.idleStop;
        for (ApertiumPipeline* pipeline : m_pipelines) {
            // With an idle time of 5 minutes, a pipeline last used 2 minutes ago is due in 3, and
            // the thread sleeps no longer than that. One that is not running gives no time.
            if (const auto due = pipeline->stopIfIdle(m_options.idleStop))
                next = std::min(next, *due);
        }
        m_idleChanged.wait_until(lock, next, [this] { return m_closing; });
    }
}

ApertiumEngine::Direction* ApertiumEngine::directionFor(const QString& sourceCode, const QString& targetCode) const
{
    const auto it = m_directions.find({sourceCode, targetCode});
    return it == m_directions.end() ? nullptr : it->second.get();
}

bool ApertiumEngine::covers(const QString& sourceCode, const QString& targetCode) const
{
    return directionFor(sourceCode, targetCode) != nullptr;
}

QStringList ApertiumEngine::directions() const
{
    QStringList directions;
    for (const auto& [codes, direction] : m_directions)
        directions.append(codes.first + u'|' + codes.second);
    return directions;
}

QString ApertiumEngine::modeFileFor(const QString& sourceCode, const QString& targetCode) const
{
    const Direction* direction = directionFor(sourceCode, targetCode);
    return direction ? direction->modeFile : QString();
}

std::vector<pid_t> ApertiumEngine::pipelineProcessIds(const QString& sourceCode, const QString& targetCode)
{
    Direction* direction = directionFor(sourceCode, targetCode);
    if (!direction)
        return {};
    try {
        // Makes the pipeline object if need be, which reads the mode file but starts no stages. A
        // file that fails gives an empty list, like an unknown direction.
        return pipelineOf(*direction).processIds();
    } catch (const EngineError&) {
        return {};
    }
}

ApertiumPipeline& ApertiumEngine::pipelineOf(Direction& direction)
{
    // A mode file that cannot be read leaves the flag unset: the next request tries again.
    std::call_once(direction.made, [this, &direction] {
        QFile file(direction.modeFile);
        const QString name = QFileInfo(direction.modeFile).completeBaseName();
        if (!file.open(QIODevice::ReadOnly)) {
            throw EngineError(
                QCoreApplication::translate("Service", "The offline translation %1 cannot be read from %2: %3")
                    .arg(name, direction.modeFile, file.errorString()));
        }
        QString why;
        auto stages = ParseApertiumMode(QString::fromUtf8(file.readAll()), &why);
        if (!stages) {
            throw EngineError(
                QCoreApplication::translate(
                    "Service", "The offline translation %1 cannot be run: its mode file %2 is not understood (%3)")
                    .arg(name, direction.modeFile, why));
        }
        direction.pipeline = std::make_unique<ApertiumPipeline>(name, std::move(*stages));
        if (m_options.idleStop.count() > 0) {
            // Two directions may be made at the same time, each under its own flag; the lock keeps
            // them from both starting a stopper.
            const std::lock_guard lock(m_idleMutex);
            m_pipelines.push_back(direction.pipeline.get());
            if (!m_idleStopper.joinable())
                m_idleStopper = std::thread(&ApertiumEngine::stopIdlePipelines, this);
        }
    });
    return *direction.pipeline;
}

QString ApertiumEngine::translate(const QString& text, const QString& sourceCode, const QString& targetCode)
{
    Direction* direction = directionFor(sourceCode, targetCode);
    if (!direction)
        throw EngineError(QCoreApplication::translate("Service", "No offline translation is installed for %1 to %2")
                              .arg(sourceCode, targetCode));
    ApertiumPipeline& pipeline = pipelineOf(*direction);
    QString translation;
    // Each piece takes its own turn and has its own timeout, which grows by whole ten thousands:
    // by default 25,000 characters would get 20 + 2 * 2 = 24 s, and a piece under 10,000 the base
    // alone. If one piece throws, the translation so far is dropped.
    for (const QString& piece : ApertiumPieces(text, m_options.pieceSize))
        translation +=
            pipeline.translate(piece, m_options.baseTimeout + m_options.timeoutPer10kChars * (piece.size() / 10000));
    return translation;
}
