#include "service/refusal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <array>
#include <utility>

namespace {

constexpr std::array kCodes{
    std::pair{RefusalReason::Failed, QLatin1StringView("failed")},
    std::pair{RefusalReason::UncoveredDirection, QLatin1StringView("uncovered-direction")},
    std::pair{RefusalReason::UnknownSource, QLatin1StringView("unknown-source")},
    std::pair{RefusalReason::LanguageMismatch, QLatin1StringView("language-mismatch")},
    std::pair{RefusalReason::InvalidKey, QLatin1StringView("invalid-key")},
    std::pair{RefusalReason::QuotaExhausted, QLatin1StringView("quota-exhausted")},
    std::pair{RefusalReason::RateLimited, QLatin1StringView("rate-limited")},
    std::pair{RefusalReason::PairUnsupported, QLatin1StringView("pair-unsupported")},
    std::pair{RefusalReason::TextTooLong, QLatin1StringView("text-too-long")},
    std::pair{RefusalReason::EngineUnreachable, QLatin1StringView("engine-unreachable")},
    std::pair{RefusalReason::EngineSilent, QLatin1StringView("engine-silent")},
    std::pair{RefusalReason::EngineFailed, QLatin1StringView("engine-failed")},
};

QJsonArray toArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

QStringList toStringList(const QJsonValue& value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& item : array) {
        if (item.isString())
            list.append(item.toString());
    }
    return list;
}

} // namespace

QLatin1StringView RefusalCode(RefusalReason reason)
{
    for (const auto& [known, code] : kCodes) {
        if (known == reason)
            return code;
    }
    return QLatin1StringView("failed");
}

std::optional<RefusalReason> RefusalFromCode(QStringView code)
{
    for (const auto& [reason, known] : kCodes) {
        if (code == known)
            return reason;
    }
    return std::nullopt;
}

QJsonObject ServiceOutcome::toJson() const
{
    QJsonObject object;
    if (refusal)
        object.insert(QLatin1String("refusal"), QString(RefusalCode(*refusal)));
    if (!engine.isEmpty())
        object.insert(QLatin1String("engine"), engine);
    if (!engineName.isEmpty())
        object.insert(QLatin1String("engineName"), engineName);
    if (online)
        object.insert(QLatin1String("online"), true);
    if (refusal == RefusalReason::UncoveredDirection || !offlineTargets.isEmpty() || !wordTargets.isEmpty()) {
        object.insert(QLatin1String("offlineTargets"), toArray(offlineTargets));
        object.insert(QLatin1String("wordTargets"), toArray(wordTargets));
    }
    if (!detectedLanguage.isEmpty())
        object.insert(QLatin1String("detectedLanguage"), detectedLanguage);
    if (!source.isEmpty() || !target.isEmpty()) {
        object.insert(QLatin1String("source"), source);
        object.insert(QLatin1String("target"), target);
    }
    return object;
}

ServiceOutcome ServiceOutcome::fromJson(const QJsonObject& object)
{
    ServiceOutcome outcome;
    if (const QJsonValue code = object.value(QLatin1String("refusal")); code.isString()) {
        // A reason this client does not know yet is still a refusal.
        outcome.refusal = RefusalFromCode(code.toString()).value_or(RefusalReason::Failed);
    }
    outcome.engine = object.value(QLatin1String("engine")).toString();
    outcome.engineName = object.value(QLatin1String("engineName")).toString();
    outcome.online = object.value(QLatin1String("online")).toBool();
    outcome.offlineTargets = toStringList(object.value(QLatin1String("offlineTargets")));
    outcome.wordTargets = toStringList(object.value(QLatin1String("wordTargets")));
    outcome.detectedLanguage = object.value(QLatin1String("detectedLanguage")).toString();
    outcome.source = object.value(QLatin1String("source")).toString();
    outcome.target = object.value(QLatin1String("target")).toString();
    return outcome;
}

QByteArray ServiceOutcome::toHeader() const
{
    // Header values are Latin-1 at most: the JSON's UTF-8 goes percent-encoded, with the
    // JSON's own punctuation left readable.
    return QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact)),
                                   QByteArrayLiteral("{}[]\":,-_.@/ "));
}

std::optional<ServiceOutcome> ServiceOutcome::fromHeader(QByteArrayView value)
{
    if (value.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromPercentEncoding(value.toByteArray()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}
