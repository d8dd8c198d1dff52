#include "translation/translationclient.h"

#include "translation/detection.h"
#include "translation/errors.h"
#include "translation/jsonservice.h"
#include "translation/resultpage.h"
#include "translation/webform.h"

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

QString TranslationClient::TranslateByWebForm(const QString& encodedText, const QString& sourceCode,
                                              const QString& targetCode)
{
    const QString page = PostWebForm(m_webFormHttp, m_settings.webFormHost, encodedText, sourceCode, targetCode,
                                     m_settings.requestTimeoutMs);
    return ExtractPageResult(page);
}

QString TranslationClient::DetectLanguage(const QString& text)
{
    return ::DetectLanguage(m_jsonHttp, m_settings.jsonServiceHost, text, m_settings.requestTimeoutMs);
}
