#pragma once

#include "service/refusal.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// What a JSON reply holds at a dotted path, and what it says about itself.
struct JsonLookup
{
    bool isJson = false;     // the body parsed as JSON
    bool found = false;      // the path leads to a value (an empty string is a found value)
    QString value;           // the text at the path; a string's escapes decoded
    QString responseDetails; // the reply's "responseDetails", when it is a string
    QString responseStatus;  // the reply's "responseStatus", when present
    int httpStatus = 0;      // the HTTP status of the reply (0 when not fetched over HTTP)
    QByteArray httpReason;
    std::optional<ServiceOutcome> outcome; // the reply's "outcome", when it has one
};

// Parses a reply body and walks the dotted path member by member. A missing member, a
// member that is not an object on the way, or a null at the end is "not found".
JsonLookup LookupJsonPath(const QByteArray& body, const QString& dottedPath);

// GET of the URL through the given client (modal, with the deadline), then the lookup.
// Failures to get any reply throw TramlexError; the HTTP status is not judged here.
JsonLookup FetchJsonValue(QNetworkAccessManager& http, const QUrl& url, const QString& dottedPath, int timeoutMs);

// http://HOST/ajax/services/language/translate?v=1.0&q=ENCODED&langpair=SRC%7CDST
QString BuildTranslateUrl(const QString& host, const QString& encodedText, const QString& sourceCode,
                          const QString& targetCode);

// Replaces "&#39;", "&amp;" and "&quot;", in this order, letter case significant.
QString DecodeCharacterReferences(QString text);

// The translation held by a translate reply. A reply without one is a failure: throws
// TranslationRefused when the reply tells why in words this program reads, else
// TramlexError quoting what the service said about it.
QString TranslationFromLookup(const JsonLookup& lookup, const QString& sourceCode = {}, const QString& targetCode = {});

// Sends the encoded text to the JSON service on host and returns the translation; what the
// reply says about who answered goes to *answered when it says it.
QString TranslateByApi(QNetworkAccessManager& http, const QString& host, const QString& encodedText,
                       const QString& sourceCode, const QString& targetCode, int timeoutMs,
                       std::optional<ServiceOutcome>* answered = nullptr);
