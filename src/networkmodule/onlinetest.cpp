/*
 * Tries out an online engine by translating one fixed word on a worker thread, and reports success
 * with the translation or failure with a message. Settings are prepared on the calling thread, and
 * the engine is created and used on the worker. Exceptions from the engine are turned into the
 * outcome's text there.
 */
#include "networkmodule/onlinetest.h"

#include "service/engines.h"
#include "service/onlineengine.h"
#include "translation/refusalwording.h"
#include "translation/serviceconnection.h"

#include <QtConcurrent/QtConcurrentRun>

QFuture<OnlineTestOutcome> TestOnlineEngine(const OnlineEngineChoice& choice, const ProxyAddress& proxy)
{
    const OnlineEngineSettings settings = OnlineEngineSettingsFor(choice, kOnlineTestTimeoutMs, proxy);
    // Settings are captured by value, since the worker may run after the caller's choice and proxy
    // are gone.
    return QtConcurrent::run([settings]() -> OnlineTestOutcome {
        try {
            const std::shared_ptr<OnlineEngine> engine = CreateOnlineEngine(settings);
            if (!engine)
                return {false, QString()};
            return {true, engine->translate(QStringLiteral("hello"), QStringLiteral("en"), QStringLiteral("zh-CN"))};
        } catch (const EngineError& e) {
            // Worded as a translation's refusal would be.
            ServiceOutcome outcome;
            outcome.refusal = e.reason();
            outcome.engine = e.engine();
            outcome.engineName = e.engineName();
            return {false, WordRefusal(outcome, QStringLiteral("en"), QStringLiteral("zh-CN"), e.message())};
        } catch (const std::exception& e) {
            return {false, QString::fromUtf8(e.what())};
        }
    });
}
