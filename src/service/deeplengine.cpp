/*
 * Sends one piece of text as a JSON POST and reads the first translation out of the reply.
 * directionFor maps the caller's language codes to the ones the service takes, and translatePiece
 * puts that direction, the text and the user's key into the request. Failures found here leave as
 * exceptions made by error(), with a RefusalReason chosen mainly from the HTTP status, so a normal
 * return means that a 200 reply held a translation string.
 */
#include "service/deeplengine.h"

#include "languages/languagetable.h"
#include "service/serviceprotocol.h"
#include "service/servicetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// DeepL's own words from an error reply ({"message": "..."}), else its reason phrase.
QString deeplMessage(const HttpReply& reply)
{
    // A body that is not a JSON object parses to an empty one, so both fields read as empty and
    // the reason phrase takes over without a separate check.
    const QJsonObject top = QJsonDocument::fromJson(reply.body).object();
    QString message = top.value(QLatin1String("message")).toString().trimmed();
    const QString detail = top.value(QLatin1String("detail")).toString().trimmed();
    if (!detail.isEmpty())
        message = message.isEmpty() ? detail : message + u' ' + detail;
    if (message.isEmpty())
        message = QString::fromLatin1(reply.reason.trimmed());
    return message.isEmpty() ? english("no reason given") : message;
}

} // namespace

DeepLEngine::DeepLEngine(OnlineEngineSettings settings) : OnlineEngine(OnlineEngineKind::DeepL, std::move(settings)) {}

OnlineEngine::Direction DeepLEngine::directionFor(const QString& sourceCode, const QString& targetCode,
                                                  const QDeadlineTimer&)
{
    return knownDirection(sourceCode, targetCode, DeepLSourceCodeFor(sourceCode), DeepLTargetCodeFor(targetCode));
}

QString DeepLEngine::translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline)
{
    // Trimmed before use because the key goes into a header and also decides the address: a
    // trailing line break would sit after an ending such as ":fx".
    const QString key = secret(deadline).trimmed();
    if (key.isEmpty()) {
        throw error(english("%1 needs an auth key: put the key of your DeepL account in the settings").arg(subject()),
                    RefusalReason::InvalidKey);
    }
    QJsonObject body;
    // The text goes as an array even for a single piece; its translation is therefore read from
    // index 0 of the reply's array.
    body.insert(QLatin1String("text"), QJsonArray{piece});
    body.insert(QLatin1String("source_lang"), direction.source);
    body.insert(QLatin1String("target_lang"), direction.target);

    Request request;
    request.url = endpoint(BaseAddressOf(settings(), key), QStringLiteral("/v2/translate"));
    request.verb = "POST";
    request.contentType = "application/json";
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers.append({"Authorization", "DeepL-Auth-Key " + key.toUtf8()});
    const HttpReply reply = exchange(request, deadline);

    // Handled ahead of the switch, whose default branch would report a 3xx as a refused request.
    if (reply.status >= 300 && reply.status < 400)
        failRedirected(reply);
    const QString message = deeplMessage(reply);
    switch (reply.status) {
    case 200:
        break;
    case 403:
        throw error(english("%1 refused the auth key: %2").arg(subject(), message), RefusalReason::InvalidKey);
    case 456:
        throw error(english("%1: the character quota of the account is spent: %2").arg(subject(), message),
                    RefusalReason::QuotaExhausted);
    case 429:
    case 529:
        throw error(english("%1 is limiting requests: %2").arg(subject(), message), RefusalReason::RateLimited);
    case 413:
        throw error(english("%1 refused the text as too long: %2").arg(subject(), message), RefusalReason::TextTooLong);
    default:
        if (reply.status >= 500)
            throw error(english("%1 failed: %2").arg(subject(), message), RefusalReason::EngineFailed);
        // A 400 saying "Value for 'target_lang' not supported" contains "lang" and becomes
        // PairUnsupported; a 404 with the same words stays Failed.
        const bool aboutLanguages = reply.status == 400 && message.contains(QLatin1String("lang"), Qt::CaseInsensitive);
        throw error(english("%1 refused the request: %2").arg(subject(), message),
                    aboutLanguages ? RefusalReason::PairUnsupported : RefusalReason::Failed);
    }

    const QJsonArray translations =
        QJsonDocument::fromJson(reply.body).object().value(QLatin1String("translations")).toArray();
    // Broken JSON, a missing field and an empty array all end as a value that is not a string, so
    // one test below covers them. An empty string passes as a translation.
    const QJsonValue text =
        translations.isEmpty() ? QJsonValue() : translations.at(0).toObject().value(QLatin1String("text"));
    if (!text.isString())
        throw error(english("%1 sent a reply without a translation").arg(subject()), RefusalReason::EngineFailed);
    return text.toString();
}
