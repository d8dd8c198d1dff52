#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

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
    // Whether the engine takes this text in a direction: every text of a direction it
    // covers, unless it is an engine for some texts only (words and phrases). Throws
    // EngineError.
    virtual bool serves(const QString& text, const QString& sourceCode, const QString& targetCode)
    {
        Q_UNUSED(text);
        return covers(sourceCode, targetCode);
    }
    // Throws EngineError.
    virtual QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) = 0;
    // The directions covered, as "SRC|DST", when the engine knows them by itself (an
    // online one does not).
    virtual QStringList directions() const { return {}; }
    // An engine for words and phrases (a dictionary), not for whole sentences.
    virtual bool wordsAndPhrasesOnly() const { return false; }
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

// The engines of the service: the first translation engine that serves a text in a
// direction translates it (the dictionaries first, for the texts they hold).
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

    // Nullptr when no engine serves the text in the direction. Throws EngineError (a
    // dictionary that turns out broken).
    TranslationEngine* engineFor(const QString& text, const QString& sourceCode, const QString& targetCode) const;
    LanguageDetector* detector() const { return m_detector.get(); }
    // The directions the engines for any text know they cover, engine by engine, each
    // once.
    QStringList directions() const;
    // The same of the engines for words and phrases only.
    QStringList wordAndPhraseDirections() const;

    // The engines installed with the program: the dictionaries, Chinese script
    // conversion, the offline translation pairs installed on the machine, and detection.
    static std::unique_ptr<ServiceEngines> createDefault();

private:
    QStringList directionsOf(bool wordsAndPhrasesOnly) const;

    std::vector<std::unique_ptr<TranslationEngine>> m_engines;
    std::unique_ptr<LanguageDetector> m_detector;
};
