/*
 * Decides which engine translates a text and which language it is in, asking the engines added
 * here first and the replaceable online engine last. The mutex guards only the online engine, so
 * the others are to be set up before several threads call in.
 */
#include "service/engines.h"

void ServiceEngines::addTranslationEngine(std::unique_ptr<TranslationEngine> engine)
{
    m_engines.push_back(std::move(engine));
}

void ServiceEngines::setDetector(std::unique_ptr<LanguageDetector> detector)
{
    m_detector = std::move(detector);
}

void ServiceEngines::setOnlineEngine(std::shared_ptr<TranslationEngine> engine)
{
    const std::lock_guard lock(m_onlineMutex);
    m_online = std::move(engine);
}

std::shared_ptr<TranslationEngine> ServiceEngines::onlineEngine() const
{
    // The copy shares ownership, so a caller's engine lives on if setOnlineEngine replaces it
    // meanwhile.
    const std::lock_guard lock(m_onlineMutex);
    return m_online;
}

EngineChoice ServiceEngines::choose(const QString& text, const QString& sourceCode, const QString& targetCode) const
{
    for (const auto& engine : m_engines) {
        // The first taker wins, so the order of adding is the priority; its answer travels with
        // the choice.
        if (EngineOffer offered = engine->offer(text, sourceCode, targetCode); offered.takes)
            return {engine, std::move(offered.answer)};
    }
    if (auto online = onlineEngine()) {
        if (EngineOffer offered = online->offer(text, sourceCode, targetCode); offered.takes)
            return {std::move(online), std::move(offered.answer)};
    }
    return {};
}

Detection ServiceEngines::detect(const QString& text) const
{
    const Detection offline = m_detector ? m_detector->detect(text) : Detection{};
    if (offline.isReliable && !offline.language.isEmpty())
        return offline;
    const auto online = onlineEngine();
    const std::optional<Detection> assisted = online ? online->detectLanguage(text) : std::nullopt;
    // An unreliable offline guess is still returned when the online engine is absent or names no
    // language.
    return assisted && !assisted->language.isEmpty() ? *assisted : offline;
}

QStringList ServiceEngines::directions() const
{
    return directionsOf(false);
}

QStringList ServiceEngines::wordAndPhraseDirections() const
{
    return directionsOf(true);
}

QStringList ServiceEngines::directionsOf(bool wordsAndPhrasesOnly) const
{
    QStringList directions;
    for (const auto& engine : m_engines) {
        if (engine->wordsAndPhrasesOnly() == wordsAndPhrasesOnly)
            directions += engine->directions();
    }
    // Engines may share directions; the first mention stays, in the engines' order.
    directions.removeDuplicates();
    return directions;
}
