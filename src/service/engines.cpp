#include "service/engines.h"

#include "service/apertiumengine.h"
#include "service/cld2detector.h"
#include "service/openccengine.h"

void ServiceEngines::addTranslationEngine(std::unique_ptr<TranslationEngine> engine)
{
    m_engines.push_back(std::move(engine));
}

void ServiceEngines::setDetector(std::unique_ptr<LanguageDetector> detector)
{
    m_detector = std::move(detector);
}

TranslationEngine* ServiceEngines::engineFor(const QString& sourceCode, const QString& targetCode) const
{
    for (const auto& engine : m_engines) {
        if (engine->covers(sourceCode, targetCode))
            return engine.get();
    }
    return nullptr;
}

QStringList ServiceEngines::directions() const
{
    QStringList directions;
    for (const auto& engine : m_engines)
        directions += engine->directions();
    directions.removeDuplicates();
    return directions;
}

std::unique_ptr<ServiceEngines> ServiceEngines::createDefault()
{
    auto engines = std::make_unique<ServiceEngines>();
    auto opencc = std::make_shared<OpenCcConverters>();
    engines->addTranslationEngine(std::make_unique<OpenCcEngine>(opencc));
    engines->addTranslationEngine(std::make_unique<ApertiumEngine>());
    engines->setDetector(std::make_unique<Cld2Detector>(opencc));
    return engines;
}
