// The engines installed with the program, apart from the engines' interface so that a
// program that only talks to the service does not link the offline engines' libraries.
#include "service/apertiumengine.h"
#include "service/cld2detector.h"
#include "service/dictionaryengine.h"
#include "service/engines.h"
#include "service/glossengine.h"
#include "service/openccengine.h"

std::unique_ptr<ServiceEngines> ServiceEngines::createDefault(std::optional<std::chrono::milliseconds> offlineIdle)
{
    auto engines = std::make_unique<ServiceEngines>();
    auto opencc = std::make_shared<OpenCcConverters>();
    // First: a word or phrase that a dictionary holds gets its entry; any other text goes
    // on to the engines after it.
    auto shelf = std::make_shared<DictionaryShelf>(&InstalledDictionaries);
    engines->addTranslationEngine(std::make_unique<DictionaryEngine>(shelf, opencc));
    engines->setDetector(
        std::make_unique<DictionaryAssistedDetector>(std::make_unique<Cld2Detector>(opencc), shelf, opencc));
    engines->addTranslationEngine(std::make_unique<OpenCcEngine>(opencc));
    ApertiumEngine::Options apertium;
    if (offlineIdle)
        apertium.idleStop = *offlineIdle;
    engines->addTranslationEngine(std::make_unique<ApertiumEngine>(apertium));
    // What no engine, offline or online, translates between Chinese and English gets a
    // word-by-word gloss instead of a refusal.
    engines->setGlossEngine(std::make_shared<GlossEngine>(shelf, opencc));
    return engines;
}
