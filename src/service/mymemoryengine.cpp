/*
 * Sends a piece of text as the query of a GET request and judges the JSON reply by two statuses,
 * the one of HTTP and the one inside the body. The base class cuts the text by UTF-8 bytes and
 * passes the pieces in with the two ISO codes. Since a warning can stand where the translation
 * belongs, the text is returned only after the checks for quota, failure and refusal have passed.
 */
#include "service/mymemoryengine.h"

#include "languages/languagetable.h"
#include "service/serviceprotocol.h"
#include "service/servicetext.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// responseStatus comes as a number or as a string of one.
int statusOf(const QJsonValue& value, int fallback)
{
    if (value.isDouble())
        return value.toInt();
    // Text such as "200" is parsed; a missing or unreadable value gives the fallback, which is the
    // HTTP status.
    bool ok = false;
    const int status = value.toString().toInt(&ok);
    return ok ? status : fallback;
}

} // namespace

MyMemoryEngine::MyMemoryEngine(OnlineEngineSettings settings)
    : OnlineEngine(OnlineEngineKind::MyMemory, std::move(settings))
{
}

OnlineEngine::Direction MyMemoryEngine::directionFor(const QString& sourceCode, const QString& targetCode,
                                                     const QDeadlineTimer&)
{
    return knownDirection(sourceCode, targetCode, IsoCodeFor(sourceCode), IsoCodeFor(targetCode));
}

QString MyMemoryEngine::translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline)
{
    // Encoding keeps an "&" in the text from starting a new parameter. The limit of a piece counts
    // bytes before encoding: "é" counts as 2 but travels as the six characters %C3%A9.
    QByteArray query = "q=" + QUrl::toPercentEncoding(piece) +
                       "&langpair=" + QUrl::toPercentEncoding(direction.source + u'|' + direction.target);
    if (!settings().account.trimmed().isEmpty())
        query += "&de=" + QUrl::toPercentEncoding(settings().account.trimmed());
    Request request;
    request.url = endpoint(BaseAddressOf(settings(), {}), QStringLiteral("/get"));
    // The query is already encoded, so it is set in strict mode and not mended a second time.
    request.url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    const HttpReply reply = exchange(request, deadline);
    if (reply.status >= 300 && reply.status < 400)
        failRedirected(reply);

    const QJsonObject top = QJsonDocument::fromJson(reply.body).object();
    const int status = statusOf(top.value(QLatin1String("responseStatus")), reply.status);
    const QJsonValue translated =
        top.value(QLatin1String("responseData")).toObject().value(QLatin1String("translatedText"));
    // When something went wrong, MyMemory puts its warning where the translation would be.
    QString details = top.value(QLatin1String("responseDetails")).toString().trimmed();
    if (details.isEmpty())
        details = translated.toString().trimmed();
    if (details.isEmpty())
        details = QString::fromLatin1(reply.reason.trimmed());

    // Tested before the statuses, because a warning in a reply with status 200 would otherwise be
    // returned as the translation.
    const bool quotaSpent = top.value(QLatin1String("quotaFinished")).toBool() || status == 429 ||
                            reply.status == 429 || details.contains(QLatin1String("MYMEMORY WARNING"));
    if (quotaSpent) {
        throw error(english("%1: the quota of free translations is spent for now: %2").arg(subject(), details),
                    RefusalReason::QuotaExhausted);
    }
    if (reply.status >= 500 || status >= 500)
        throw error(english("%1 failed: %2").arg(subject(), details), RefusalReason::EngineFailed);
    // Both statuses must be 200: HTTP 200 with 403 in the body is a refusal. Its kind can be told
    // only from the wording.
    if (reply.status != 200 || status != 200) {
        RefusalReason reason = RefusalReason::Failed;
        if (details.contains(QLatin1String("LENGTH LIMIT"), Qt::CaseInsensitive))
            reason = RefusalReason::TextTooLong;
        else if (details.contains(QLatin1String("LANGUAGE"), Qt::CaseInsensitive) ||
                 details.contains(QLatin1String("LANGPAIR"), Qt::CaseInsensitive))
            reason = RefusalReason::PairUnsupported;
        throw error(english("%1 refused the request: %2").arg(subject(), details), reason);
    }
    // A missing or null text is an error, while an empty string passes as a translation.
    if (!translated.isString())
        throw error(english("%1 sent a reply without a translation").arg(subject()), RefusalReason::EngineFailed);
    return translated.toString();
}
