#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

// An engine that could not do its work (its data missing, say). The message is a
// sentence for the user.
class EngineError final : public std::runtime_error
{
public:
    explicit EngineError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Translates between the languages of some directions. Engines are called from the
// service's worker threads, several at once: Translate must be safe for that.
class TranslationEngine
{
public:
    virtual ~TranslationEngine() = default;
    virtual bool covers(const QString& sourceCode, const QString& targetCode) const = 0;
    // Throws EngineError.
    virtual QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) = 0;
    // The directions covered, as "SRC|DST", when the engine knows them by itself (an
    // online one does not).
    virtual QStringList directions() const { return {}; }
};

// What a detector found: a language code as the catalogue spells it, or an empty code
// when it could tell none.
struct Detection
{
    QString language;
    bool isReliable = false;
    double confidence = 0.0; // 0 to 1
};

// Tells the language of a text. Called from several worker threads at once.
class LanguageDetector
{
public:
    virtual ~LanguageDetector() = default;
    virtual Detection detect(const QString& text) = 0;
};

// The engines of the service: the first translation engine that covers a direction
// serves it.
class ServiceEngines final
{
public:
    ServiceEngines() = default;
    ServiceEngines(const ServiceEngines&) = delete;
    ServiceEngines& operator=(const ServiceEngines&) = delete;

    void addTranslationEngine(std::unique_ptr<TranslationEngine> engine);
    void setDetector(std::unique_ptr<LanguageDetector> detector);
    // The detector handed over (to be wrapped by another one, say).
    std::unique_ptr<LanguageDetector> takeDetector() { return std::move(m_detector); }

    // Nullptr when no engine covers the direction.
    TranslationEngine* engineFor(const QString& sourceCode, const QString& targetCode) const;
    LanguageDetector* detector() const { return m_detector.get(); }
    // The directions the engines know they cover, engine by engine, each once.
    QStringList directions() const;

    // The engines installed with the program: Chinese script conversion, the offline
    // translation pairs installed on the machine, and detection.
    static std::unique_ptr<ServiceEngines> createDefault();

private:
    std::vector<std::unique_ptr<TranslationEngine>> m_engines;
    std::unique_ptr<LanguageDetector> m_detector;
};
