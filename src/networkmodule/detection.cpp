/*
 * Asks a JSON service which language a text is in, with the whole text carried in the query of one
 * URL.
 */
#include "networkmodule/detection.h"

#include "networkmodule/jsonservice.h"
#include "networkmodule/urlencode.h"

#include <QUrl>

QString BuildDetectUrl(const QString& host, const QString& encodedText)
{
    return QStringLiteral("http://") + host + QStringLiteral("/ajax/services/language/detect?v=1.0&q=") + encodedText;
}

QString DetectLanguage(QNetworkAccessManager& http, const QString& host, const QString& text, int timeoutMs)
{
    // Encoded first, since a raw "&" or "#" would cut the query short.
    const QUrl url(BuildDetectUrl(host, UrlEncode(text)));
    return FetchJsonValue(http, url, QStringLiteral("responseData.language"), timeoutMs).value;
}
