/*
 * Asks a JSON translation service over HTTP for a text and turns the reply into a translation or
 * an exception. TranslateByApi builds the URL, fetches it, and hands the resulting JsonLookup to
 * TranslationFromLookup, which either decodes the text or throws. JsonLookup carries everything
 * between these steps: the parsing fills in what the body says, the fetch adds the HTTP status.
 * Parsing problems are recorded in it rather than thrown, so the wording of an error is chosen in
 * one place.
 */
#include "networkmodule/jsonservice.h"

#include "core/errors.h"
#include "networkmodule/httpexchange.h"
#include "translation/refusalwording.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkRequest>

namespace {

// Null and undefined give an empty text, so LookupJsonPath tests for them before calling this.
QString scalarText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Seventeen significant digits tell any two doubles apart, and whole numbers stay plain:
        // 200 gives "200", while 0.1 gives "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

} // namespace

JsonLookup LookupJsonPath(const QByteArray& body, const QString& dottedPath)
{
    JsonLookup lookup;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body that is valid JSON but has an array at its top also leaves isJson false.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return lookup;
    lookup.isJson = true;
    const QJsonObject top = document.object();
    // The reply's own account of itself is read before the path is walked, so it is still there to
    // explain a lookup that finds nothing.
    if (const QJsonValue details = top.value(QLatin1String("responseDetails")); details.isString())
        lookup.responseDetails = details.toString();
    if (const QJsonValue status = top.value(QLatin1String("responseStatus")); !status.isUndefined() && !status.isNull())
        lookup.responseStatus = scalarText(status);
    if (const QJsonValue outcome = top.value(QLatin1String("outcome")); outcome.isObject())
        lookup.outcome = ServiceOutcome::fromJson(outcome.toObject());

    QJsonValue current = top;
    for (const QStringView part : QStringView(dottedPath).split(u'.')) {
        // With "responseData.translatedText" and a null responseData, the first round sets current
        // to null and the second stops here. A missing member ends the same way, as value() gives
        // undefined for it.
        if (!current.isObject())
            return lookup;
        current = current.toObject().value(part);
    }
    if (current.isUndefined() || current.isNull())
        return lookup;
    lookup.found = true;
    lookup.value = scalarText(current);
    return lookup;
}

JsonLookup FetchJsonValue(QNetworkAccessManager& http, const QUrl& url, const QString& dottedPath, int timeoutMs)
{
    // A reply with an error status is parsed like any other, because its body may hold the details
    // that TranslationFromLookup quotes.
    const HttpReply reply = ExchangeModal(http, QNetworkRequest(url), QByteArrayLiteral("GET"), {}, timeoutMs);
    JsonLookup lookup = LookupJsonPath(reply.body, dottedPath);
    lookup.httpStatus = reply.status;
    lookup.httpReason = reply.reason;
    return lookup;
}

QString BuildTranslateUrl(const QString& host, const QString& encodedText, const QString& sourceCode,
                          const QString& targetCode)
{
    // The text goes in as it stands, so the caller must have percent-encoded it; a bare "&" would
    // end the q parameter. "%7C" is the encoded "|" between the codes, as in en%7Czh-CN.
    return QStringLiteral("http://") + host + QStringLiteral("/ajax/services/language/translate?v=1.0&q=") +
           encodedText + QStringLiteral("&langpair=") + sourceCode + QStringLiteral("%7C") + targetCode;
}

QString DecodeCharacterReferences(QString text)
{
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return text;
}

QString TranslationFromLookup(const JsonLookup& lookup, const QString& sourceCode, const QString& targetCode)
{
    // An empty string at the path counts as found and is returned as an empty translation, not as
    // a failure.
    if (lookup.found)
        return DecodeCharacterReferences(lookup.value);
    if (lookup.outcome && lookup.outcome->refusal)
        throw TranslationRefused(*lookup.outcome, sourceCode, targetCode, lookup.responseDetails);

    QString why;
    if (!lookup.responseDetails.isEmpty())
        why = lookup.responseDetails;
    if (!lookup.responseStatus.isEmpty()) {
        // Details "invalid pair" with status 400 read "invalid pair, status 400"; without details
        // the status stands alone.
        why += (why.isEmpty() ? QString() : QStringLiteral(", ")) +
               QCoreApplication::translate("JsonService", "status %1").arg(lookup.responseStatus);
    }
    // The HTTP status speaks only when the body gave neither details nor status. Zero means that
    // nothing was fetched over HTTP.
    if (why.isEmpty() && lookup.httpStatus != 0 && (lookup.httpStatus < 200 || lookup.httpStatus > 299)) {
        // Trimming drops the space left over when the reason is empty, giving "HTTP 503".
        why = QStringLiteral("HTTP %1 %2").arg(lookup.httpStatus).arg(QString::fromLatin1(lookup.httpReason)).trimmed();
    }
    if (why.isEmpty() && !lookup.isJson)
        why = QCoreApplication::translate("JsonService", "the reply is not a JSON document");
    if (why.isEmpty())
        why = QCoreApplication::translate("JsonService", "the reply holds no translated text");
    throw TramlexError(
        QCoreApplication::translate("JsonService", "The translation service gave no translation (%1).").arg(why));
}

QString TranslateByApi(QNetworkAccessManager& http, const QString& host, const QString& encodedText,
                       const QString& sourceCode, const QString& targetCode, int timeoutMs,
                       std::optional<ServiceOutcome>* answered)
{
    const QUrl url(BuildTranslateUrl(host, encodedText, sourceCode, targetCode));
    const JsonLookup lookup = FetchJsonValue(http, url, QStringLiteral("responseData.translatedText"), timeoutMs);
    // This throws when there is no translation, so *answered is then left untouched. On success it
    // is overwritten, with an empty optional if the reply had no outcome.
    QString translation = TranslationFromLookup(lookup, sourceCode, targetCode);
    if (answered)
        *answered = lookup.outcome;
    return translation;
}
