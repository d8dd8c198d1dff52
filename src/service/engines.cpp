#include "service/engines.h"

#include "service/apertiumengine.h"
#include "service/cld2detector.h"
#include "service/openccengine.h"

void ServiceEngines::AddTranslationEngine(std::unique_ptr<TranslationEngine> engine)
{
    m_engines.push_back(std::move(engine));
}

void ServiceEngines::SetDetector(std::unique_ptr<LanguageDetector> detector)
{
    m_detector = std::move(detector);
}

TranslationEngine* ServiceEngines::EngineFor(const QString& sourceCode, const QString& targetCode) const
{
    for (const auto& engine : m_engines) {
        if (engine->Covers(sourceCode, targetCode))
            return engine.get();
    }
    return nullptr;
}

QStringList ServiceEngines::Directions() const
{
    QStringList directions;
    for (const auto& engine : m_engines)
        directions += engine->Directions();
    directions.removeDuplicates();
    return directions;
}

std::unique_ptr<ServiceEngines> ServiceEngines::CreateDefault()
{
    auto engines = std::make_unique<ServiceEngines>();
    auto opencc = std::make_shared<OpenCcConverters>();
    engines->AddTranslationEngine(std::make_unique<OpenCcEngine>(opencc));
    engines->AddTranslationEngine(std::make_unique<ApertiumEngine>());
    engines->SetDetector(std::make_unique<Cld2Detector>(opencc));
    return engines;
}
