/*
 * Asks model servers which models they have, as tasks on a worker thread that hand their result
 * back through a future. Both functions turn a choice into engine settings and call listModels()
 * on a temporary ModelServerEngine. They share no state, as each task works on copies. One goes
 * through several places and drops those that fail; the other asks a single server and turns a
 * failure into words for the user.
 */
#include "networkmodule/servermodels.h"

#include "service/modelserverengine.h"
#include "translation/onlineenginechoice.h"
#include "translation/refusalwording.h"
#include "translation/serviceconnection.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

QFuture<QList<LocalModelServer>> FindLocalModelServers(const QList<LocalModelServer>& places, int timeoutMs)
{
    // Captured by copy: the caller's list may be gone before the task runs.
    return QtConcurrent::run([places, timeoutMs] {
        QList<LocalModelServer> found;
        // Places are asked one after another, so the waits add up: three silent ones at 500 ms can
        // take about 1.5 seconds.
        for (const LocalModelServer& place : places) {
            if (!IsLoopbackAddress(place.address))
                continue;
            try {
                const QStringList models =
                    ModelServerEngine(OnlineEngineSettingsFor(ChoiceOfLocalServer(place), timeoutMs)).listModels();
                const auto chat = std::find_if(models.begin(), models.end(), [](const QString& model) {
                    return !model.contains(u"embed", Qt::CaseInsensitive);
                });
                // A server listing only embedding models is left out, like one that lists nothing.
                if (chat != models.end())
                    found.append({place.name, place.address, *chat});
            } catch (const std::exception&) {
                // Nothing there, or not a model server.
            }
        }
        return found;
    });
}

QFuture<ServerModelsOutcome> ListServerModels(const OnlineEngineChoice& choice, const ProxyAddress& proxy)
{
    OnlineEngineSettings settings = OnlineEngineSettingsFor(choice, kOnlineTestTimeoutMs, proxy);
    // Set last, so it holds whatever kind the choice gave.
    settings.kind = OnlineEngineKind::ModelServer;
    return QtConcurrent::run([settings]() -> ServerModelsOutcome {
        try {
            QStringList models = ModelServerEngine(settings).listModels();
            models.sort(Qt::CaseInsensitive);
            return {true, models, QString()};
        } catch (const EngineError& e) {
            if (e.reason() == RefusalReason::Failed)
                return {false, {}, e.message() + u'.'}; // (worded for a translation, it would speak of one)
            ServiceOutcome outcome;
            outcome.refusal = e.reason();
            outcome.engine = e.engine();
            outcome.engineName = e.engineName();
            return {false, {}, WordRefusal(outcome, QString(), QString(), e.message())};
        } catch (const std::exception& e) {
            return {false, {}, QString::fromUtf8(e.what())};
        }
    });
}
