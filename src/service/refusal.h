#pragma once

#include "service/servicewire.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Why the service gave no translation, in a form a program can read. The readable
// sentence travels beside it; a client words the reasons it knows in its own language
// and quotes the sentence for the others.
enum class RefusalReason
{
    Failed,             // "failed": anything else; the sentence says what
    UncoveredDirection, // "uncovered-direction": no engine, offline or online, takes the text in the direction
    UnknownSource,      // "unknown-source": no source language was given
    LanguageMismatch,   // "language-mismatch": the text is, for sure, in another language than the source
    InvalidKey,         // "invalid-key": the online engine refused the key, the secret or the signature
    QuotaExhausted,     // "quota-exhausted": the online engine's quota (daily, monthly, paid balance) is spent
    RateLimited,        // "rate-limited": too many requests for now
    PairUnsupported,    // "pair-unsupported": the online engine does not translate the direction
    TextTooLong,        // "text-too-long": the online engine refused the text's length
    EngineUnreachable,  // "engine-unreachable": refused connection, unknown host, the proxy in the way
    EngineSilent,       // "engine-silent": no answer in time
    EngineFailed,       // "engine-failed": the online engine failed or answered without a translation
};

QLatin1StringView RefusalCode(RefusalReason reason);
std::optional<RefusalReason> RefusalFromCode(QStringView code);

// What the service tells a program beside its readable reply: which engine answered,
// or why none did. The JSON reply carries it as its member "outcome"; the web form's
// reply in the header X-Tramlex-Outcome.
struct ServiceOutcome
{
    std::optional<RefusalReason> refusal; // nothing: translated
    // The engine that answered or refused: "dictionary", "opencc", "apertium",
    // "libretranslate", "mymemory", "deepl", "baidu"; "none" when the text came back as
    // it was (the same language on both sides); "gloss" for a word-by-word gloss, which is
    // no translation but what the service gives where it has none. Empty when no engine
    // was involved.
    QString engine;
    QString engineName; // how messages name it: "DeepL API", an online server's address
    // uncovered-direction, and a gloss in its place: targets the offline engines take any
    // text to, and targets for words and phrases only (dictionaries)
    QStringList offlineTargets;
    QStringList wordTargets;
    QString detectedLanguage; // language-mismatch: the language the text is in
    bool online = false;      // the engine is off the machine: messages name it by engineName
    // The direction taken when the text's language was found by the service (source
    // "auto"): the catalogue codes it went from and to. Empty for a direction given.
    QString source;
    QString target;

    QJsonObject toJson() const;
    static ServiceOutcome fromJson(const QJsonObject& object);
    // As one header value: compact JSON, everything outside printable ASCII percent-encoded.
    QByteArray toHeader() const;
    static std::optional<ServiceOutcome> fromHeader(QByteArrayView value);
};
