#pragma once

#include "service/dictionaryentry.h"
#include "service/refusal.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// An engine that could not do its work (its data missing, an online engine's refusal).
// The message is a sentence for the user, in English; the reason and the engine let a
// client word it in its own language.
class EngineError final : public std::runtime_error
{
public:
    explicit EngineError(const QString& message, RefusalReason reason = RefusalReason::Failed, QString engine = {},
                         QString engineName = {})
        : std::runtime_error(message.toStdString()), m_reason(reason), m_engine(std::move(engine)),
          m_engineName(std::move(engineName))
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    RefusalReason reason() const { return m_reason; }
    const QString& engine() const { return m_engine; }
    const QString& engineName() const { return m_engineName; }

private:
    RefusalReason m_reason;
    QString m_engine;
    QString m_engineName;
};

// What a detector found: a language code as the catalogue spells it, or an empty code
// when it could tell none.
struct Detection
{
    QString language;
    bool isReliable = false;
    double confidence = 0.0; // 0 to 1
};

// What an engine gave for a text: the text the target pane shows and, from a dictionary,
// its entry in parts.
struct EngineAnswer
{
    QString text;
    std::optional<DictionaryEntry> entry;
};

// Whether an engine takes a text, and its answer when deciding found it (a dictionary
// looks the word up once, for both).
struct EngineOffer
{
    bool takes = false;
    std::optional<EngineAnswer> answer;
};

// Takes the parts of a translation as they come: joined in order, they give the
// translation. Called on the thread that translates.
using PartSink = std::function<void(const QString& part)>;

// Translates between the languages of some directions. Engines are called from the
// service's worker threads, several at once: Translate must be safe for that.
class TranslationEngine
{
public:
    virtual ~TranslationEngine() = default;
    virtual bool covers(const QString& sourceCode, const QString& targetCode) const = 0;
    // Whether the engine takes this text in a direction: every text of a direction it
    // covers, unless it is an engine for some texts only (words and phrases), which may
    // answer at once. Asked once a request. Throws EngineError.
    virtual EngineOffer offer(const QString& text, const QString& sourceCode, const QString& targetCode)
    {
        Q_UNUSED(text);
        return {covers(sourceCode, targetCode), std::nullopt};
    }
    // Throws EngineError.
    virtual QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) = 0;
    // The same, handing the translation out in parts as they come (an engine whose answer
    // arrives bit by bit); onPart may be empty. Parts handed out before an EngineError stay
    // out. By default the whole translation comes at once, and no part.
    virtual QString translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                              const PartSink& onPart)
    {
        Q_UNUSED(onPart);
        return translate(text, sourceCode, targetCode);
    }
    // The directions covered, as "SRC|DST", when the engine knows them by itself (an
    // online one does not).
    virtual QStringList directions() const { return {}; }
    // An engine for words and phrases (a dictionary), not for whole sentences.
    virtual bool wordsAndPhrasesOnly() const { return false; }
    // An engine that answers at once from data in memory or mapped files, never from
    // another process or the network: the service answers its requests in the lane that
    // never waits behind long work.
    virtual bool isQuick() const { return false; }
    // An engine that sends the text off the machine (an online engine: service/onlineengines.h);
    // replies name it by its display name.
    virtual bool isOnline() const { return false; }
    // How the service's replies name the engine: "dictionary", "apertium", "deepl", ...
    virtual QString id() const = 0;
    // How messages name it: "DeepL API", an online server's address.
    virtual QString displayName() const { return id(); }
    // What the engine tells of the language of a text, asked when the offline detector
    // is unsure (an online server can); nothing when it cannot tell. Never throws.
    virtual std::optional<Detection> detectLanguage(const QString& text)
    {
        Q_UNUSED(text);
        return std::nullopt;
    }
};

// Tells the language of a text. Called from several worker threads at once.
class LanguageDetector
{
public:
    virtual ~LanguageDetector() = default;
    virtual Detection detect(const QString& text) = 0;
};

// The engine that takes a text, chosen once a request, and its answer when it gave one
// in taking it.
struct EngineChoice
{
    std::shared_ptr<TranslationEngine> engine; // nullptr: none takes the text
    std::optional<EngineAnswer> answer;
};

// The engines of the service: the first offline engine that serves a text in a direction
// translates it (the dictionaries first, for the texts they hold); the online engine, when
// the user chose one, takes what they leave.
class ServiceEngines final
{
public:
    ServiceEngines() = default;
    ServiceEngines(const ServiceEngines&) = delete;
    ServiceEngines& operator=(const ServiceEngines&) = delete;

    void addTranslationEngine(std::unique_ptr<TranslationEngine> engine);
    void setDetector(std::unique_ptr<LanguageDetector> detector);

    // The online engine, or none (offline only). It may be replaced while requests run:
    // each request keeps the engine it started with.
    void setOnlineEngine(std::shared_ptr<TranslationEngine> engine);
    std::shared_ptr<TranslationEngine> onlineEngine() const;

    // The first engine that takes the text in the direction (none when none does). Throws
    // EngineError (a dictionary that turns out broken).
    EngineChoice choose(const QString& text, const QString& sourceCode, const QString& targetCode) const;
    // The engine that answers, without translating it, a text no engine takes: a
    // word-by-word gloss (nullptr: none). The protocol asks it after every other.
    void setGlossEngine(std::shared_ptr<TranslationEngine> engine) { m_gloss = std::move(engine); }
    const std::shared_ptr<TranslationEngine>& glossEngine() const { return m_gloss; }
    // The offline detector (nullptr: none installed).
    LanguageDetector* detector() const { return m_detector.get(); }
    // The offline detector's answer; the online engine's when the offline one is unsure
    // and the online one can tell.
    Detection detect(const QString& text) const;
    // The directions the offline engines for any text know they cover, engine by engine,
    // each once.
    QStringList directions() const;
    // The same of the engines for words and phrases only.
    QStringList wordAndPhraseDirections() const;

    // The engines installed with the program: the dictionaries, Chinese script
    // conversion, the offline translation pairs installed on the machine, detection, and
    // the word-by-word gloss between Chinese and English.
    // offlineIdle: how long an offline pair's programs run without a request (zero: as
    // long as the engines; nothing: the pairs' own default).
    static std::unique_ptr<ServiceEngines>
    createDefault(std::optional<std::chrono::milliseconds> offlineIdle = std::nullopt);

private:
    QStringList directionsOf(bool wordsAndPhrasesOnly) const;

    std::vector<std::shared_ptr<TranslationEngine>> m_engines;
    std::unique_ptr<LanguageDetector> m_detector;
    mutable std::mutex m_onlineMutex;
    std::shared_ptr<TranslationEngine> m_online;
    std::shared_ptr<TranslationEngine> m_gloss;
};
