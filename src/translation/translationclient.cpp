#include "translation/translationclient.h"

#include "translation/detection.h"
#include "translation/errors.h"
#include "translation/jsonservice.h"

#include <QCoreApplication>

TranslationClient::TranslationClient(QNetworkAccessManager& jsonHttp, QNetworkAccessManager& webFormHttp,
                                     ServiceSettings settings)
    : m_jsonHttp(jsonHttp), m_webFormHttp(webFormHttp), m_settings(std::move(settings))
{
}

QString TranslationClient::TranslateByApi(const QString& encodedText, const QString& sourceCode,
                                          const QString& targetCode)
{
    return ::TranslateByApi(m_jsonHttp, m_settings.jsonServiceHost, encodedText, sourceCode, targetCode,
                            m_settings.requestTimeoutMs);
}

QString TranslationClient::TranslateByWebForm(const QString&, const QString&, const QString&)
{
    Q_UNUSED(m_webFormHttp);
    throw TramlexError(QCoreApplication::translate(
        "TranslationClient", "Texts of more than 600 bytes cannot be translated yet: the web form is not available."));
}

QString TranslationClient::DetectLanguage(const QString& text)
{
    return ::DetectLanguage(m_jsonHttp, m_settings.jsonServiceHost, text, m_settings.requestTimeoutMs);
}
