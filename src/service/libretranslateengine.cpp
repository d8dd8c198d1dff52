#include "service/libretranslateengine.h"

#include "languages/languagetable.h"
#include "service/serviceprotocol.h"
#include "service/servicetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The server's own words from an error reply ({"error": "..."}), else its reason phrase.
QString serverMessage(const QByteArray& body, const QByteArray& reason)
{
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QLatin1String("error"));
    if (error.isString() && !error.toString().trimmed().isEmpty())
        return error.toString().trimmed();
    if (!reason.trimmed().isEmpty())
        return QString::fromLatin1(reason.trimmed());
    return english("no reason given");
}

} // namespace

LibreTranslateEngine::LibreTranslateEngine(OnlineEngineSettings settings)
    : OnlineEngine(OnlineEngineKind::LibreTranslate, std::move(settings))
{
}

bool LibreTranslateEngine::covers(const QString& sourceCode, const QString& targetCode) const
{
    // Which directions the server has is known only after asking it; a direction it
    // lacks is refused by translate() with the server named.
    return !settings().address.isEmpty() && OnlineEngine::covers(sourceCode, targetCode);
}

QString LibreTranslateEngine::displayName() const
{
    return settings()
        .address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash)
        .toDisplayString();
}

QString LibreTranslateEngine::subjectName() const
{
    return english("the translation server ") + displayName();
}

QString LibreTranslateEngine::missingSetting() const
{
    const QUrl& address = settings().address;
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return english("The translation server address \"%1\" is not an http or https address").arg(displayName());
    return {};
}

OnlineEngine::Direction LibreTranslateEngine::directionFor(const QString& sourceCode, const QString& targetCode,
                                                           const QDeadlineTimer& deadline)
{
    const Languages& known = languages(deadline);
    const std::optional<QString> source = serverCode(known, sourceCode);
    const std::optional<QString> target = serverCode(known, targetCode);
    const bool offered = source && target && *source != *target &&
                         (known.targets.value(*source).isEmpty() || known.targets.value(*source).contains(*target));
    if (!offered) {
        throw error(english("%1 does not translate from %2 to %3")
                        .arg(subject(), LanguageName(sourceCode), LanguageName(targetCode)),
                    RefusalReason::PairUnsupported);
    }
    return {*source, *target};
}

qsizetype LibreTranslateEngine::pieceLimit(const QDeadlineTimer& deadline)
{
    return languages(deadline).charLimit;
}

Detection LibreTranslateEngine::DetectLanguage(const QString& text)
{
    if (const QString missing = missingSetting(); !missing.isEmpty())
        throw error(missing, RefusalReason::Failed);
    const QDeadlineTimer deadline(settings().timeoutMs);
    QJsonObject request;
    request.insert(QLatin1String("q"), text);
    if (const QString key = secret(deadline); !key.isEmpty())
        request.insert(QLatin1String("api_key"), key);
    const HttpReply reply =
        call(QStringLiteral("/detect"), QJsonDocument(request).toJson(QJsonDocument::Compact), deadline);
    if (reply.status != 200)
        failWithReply(reply);
    // The likeliest first: [{"language": "en", "confidence": 90.0}, ...]
    const QJsonArray found = QJsonDocument::fromJson(reply.body).array();
    const QJsonObject best = found.isEmpty() ? QJsonObject() : found.at(0).toObject();
    Detection detection;
    const QString code = best.value(QLatin1String("language")).toString();
    const double confidence = best.value(QLatin1String("confidence")).toDouble() / 100.0;
    if (code.isEmpty() || confidence <= 0)
        return detection;
    detection.language = CatalogueCodeForOnline(code);
    detection.confidence = std::min(confidence, 1.0);
    detection.isReliable = detection.confidence >= 0.5;
    return detection;
}

const LibreTranslateEngine::Languages& LibreTranslateEngine::languages(const QDeadlineTimer& deadline)
{
    // Asked once; a failed attempt is asked again by the next translation.
    const std::lock_guard lock(m_languagesMutex);
    if (m_languages)
        return *m_languages;
    const HttpReply reply = call(QStringLiteral("/languages"), std::nullopt, deadline);
    if (reply.status != 200)
        failWithReply(reply);
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (!document.isArray())
        throw error(english("%1 did not list its languages (GET /languages)").arg(subject()),
                    RefusalReason::EngineFailed);
    Languages known;
    const QJsonArray list = document.array();
    for (const QJsonValue& entry : list) {
        const QString code = entry.toObject().value(QLatin1String("code")).toString();
        if (code.isEmpty())
            continue;
        QSet<QString>& targets = known.targets[code];
        const QJsonArray targetList = entry.toObject().value(QLatin1String("targets")).toArray();
        for (const QJsonValue& target : targetList)
            targets.insert(target.toString());
    }
    // The limit on the length of a text, when the server announces one. Servers
    // without this address simply have none.
    const HttpReply settings = call(QStringLiteral("/frontend/settings"), std::nullopt, deadline);
    if (settings.status == 200) {
        const int limit = QJsonDocument::fromJson(settings.body).object().value(QLatin1String("charLimit")).toInt(0);
        known.charLimit = limit > 0 ? limit : 0;
    }
    m_languages = std::move(known);
    return *m_languages;
}

std::optional<QString> LibreTranslateEngine::serverCode(const Languages& known, const QString& catalogueCode) const
{
    const QStringList candidates = OnlineCodesFor(catalogueCode);
    for (const QString& candidate : candidates) {
        if (known.targets.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

QString LibreTranslateEngine::translatePiece(const QString& piece, const Direction& direction,
                                             const QDeadlineTimer& deadline)
{
    QJsonObject request;
    request.insert(QLatin1String("q"), piece);
    request.insert(QLatin1String("source"), direction.source);
    request.insert(QLatin1String("target"), direction.target);
    request.insert(QLatin1String("format"), QLatin1String("text"));
    if (const QString key = secret(deadline); !key.isEmpty())
        request.insert(QLatin1String("api_key"), key);
    const HttpReply reply =
        call(QStringLiteral("/translate"), QJsonDocument(request).toJson(QJsonDocument::Compact), deadline);
    if (reply.status != 200)
        failWithReply(reply);
    const QJsonValue translated = QJsonDocument::fromJson(reply.body).object().value(QLatin1String("translatedText"));
    if (!translated.isString())
        throw error(english("%1 sent a reply without a translation").arg(subject()), RefusalReason::EngineFailed);
    return translated.toString();
}

HttpReply LibreTranslateEngine::call(const QString& path, const std::optional<QByteArray>& jsonBody,
                                     const QDeadlineTimer& deadline)
{
    Request request;
    request.url = endpoint(settings().address, path);
    if (jsonBody) {
        request.verb = "POST";
        request.body = *jsonBody;
        request.contentType = "application/json";
    }
    return exchange(request, deadline);
}

void LibreTranslateEngine::failWithReply(const HttpReply& reply) const
{
    const QString message = serverMessage(reply.body, reply.reason);
    if (reply.status >= 300 && reply.status < 400)
        failRedirected(reply);
    if (reply.status == 429)
        throw error(english("%1 is limiting requests: %2").arg(subject(), message), RefusalReason::RateLimited);
    if (reply.status >= 500)
        throw error(english("%1 failed: %2").arg(subject(), message), RefusalReason::EngineFailed);
    RefusalReason reason = RefusalReason::Failed;
    if (reply.status == 403 || message.contains(QLatin1String("API key"), Qt::CaseInsensitive))
        reason = RefusalReason::InvalidKey;
    else if (reply.status == 400 && message.contains(QLatin1String("not supported"), Qt::CaseInsensitive))
        reason = RefusalReason::PairUnsupported;
    else if (reply.status == 400 && message.contains(QLatin1String("limit"), Qt::CaseInsensitive))
        reason = RefusalReason::TextTooLong;
    else if (reply.status == 413)
        reason = RefusalReason::TextTooLong;
    throw error(english("%1 refused the request: %2").arg(subject(), message), reason);
}

std::optional<Detection> LibreTranslateEngine::detectLanguage(const QString& text)
{
    try {
        return DetectLanguage(text);
    } catch (const EngineError&) {
        return std::nullopt; // an unreachable server leaves the offline answer standing
    }
}
