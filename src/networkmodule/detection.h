#pragma once

#include <QString>

class QNetworkAccessManager;

// http://HOST/ajax/services/language/detect?v=1.0&q=ENCODED, nothing after the text.
QString BuildDetectUrl(const QString& host, const QString& encodedText);

// Asks the JSON service on host for the language of the whole text, however long, and
// returns the code it reports, or an empty text when the reply names none. Failures to
// get a reply throw TramlexError.
QString DetectLanguage(QNetworkAccessManager& http, const QString& host, const QString& text, int timeoutMs);
