/*
 * Sends a text to one of two services, a JSON one or a web form, and keeps a name for whoever
 * answered it. translate() encodes the text once and picks the path; each path hands the encoded
 * text, its host and the timeout to a free function that does the request. httpFor() decides for
 * each request which network client carries it. Both paths share m_lastAnswer, which
 * DetectLanguage() leaves alone.
 */
#include "translation/translationclient.h"

#include "core/errors.h"
#include "service/serviceaccess.h"
#include "translation/detection.h"
#include "translation/jsonservice.h"
#include "translation/resultpage.h"
#include "translation/urlencode.h"
#include "translation/webform.h"

namespace {

QString AnsweredBy(const std::optional<ServiceOutcome>& outcome, const QString& host)
{
    // The built-in service names its engine; a service of the user's own is known by its host.
    if (outcome && !outcome->engine.isEmpty()) {
        // An online engine is shown by its readable name, the four listed ones by their
        // identifier: "apertium" stays "apertium" whatever engineName holds. When engineName is
        // empty, the identifier stands in for it.
        const bool online = !outcome->engineName.isEmpty() && outcome->engine != u"dictionary" &&
                            outcome->engine != u"opencc" && outcome->engine != u"apertium" &&
                            outcome->engine != u"none";
        return online ? outcome->engineName : outcome->engine;
    }
    return host;
}

} // namespace

TranslationClient::TranslationClient(QNetworkAccessManager& jsonHttp, QNetworkAccessManager& webFormHttp,
                                     ServiceSettings settings)
    : m_jsonHttp(jsonHttp), m_webFormHttp(webFormHttp), m_settings(std::move(settings))
{
}

QString TranslationClient::translate(const QString& text, const QString& sourceCode, const QString& targetCode)
{
    const QString encoded = UrlEncode(text);
    return usesJsonService(encoded) ? TranslateByApi(encoded, sourceCode, targetCode)
                                    : TranslateByWebForm(encoded, sourceCode, targetCode);
}

QString TranslationClient::TranslateByApi(const QString& encodedText, const QString& sourceCode,
                                          const QString& targetCode)
{
    // Cleared first, so that a request that throws leaves no earlier answer standing.
    m_lastAnswer.clear();
    std::optional<ServiceOutcome> outcome;
    // The :: is needed, since the member of the same name hides the free function.
    QString translation = ::TranslateByApi(httpFor(m_settings.jsonServiceHost, m_jsonHttp), m_settings.jsonServiceHost,
                                           encodedText, sourceCode, targetCode, m_settings.requestTimeoutMs, &outcome);
    m_lastAnswer = AnsweredBy(outcome, m_settings.jsonServiceHost);
    return translation;
}

QString TranslationClient::TranslateByWebForm(const QString& encodedText, const QString& sourceCode,
                                              const QString& targetCode)
{
    m_lastAnswer.clear();
    std::optional<ServiceOutcome> outcome;
    const QString page = PostWebForm(httpFor(m_settings.webFormHost, m_webFormHttp), m_settings.webFormHost,
                                     encodedText, sourceCode, targetCode, m_settings.requestTimeoutMs, &outcome);
    // Runs before m_lastAnswer is set, so a throw here leaves that empty as well.
    QString translation = ExtractPageResult(page);
    m_lastAnswer = AnsweredBy(outcome, m_settings.webFormHost);
    return translation;
}

QString TranslationClient::DetectLanguage(const QString& text)
{
    return ::DetectLanguage(httpFor(m_settings.jsonServiceHost, m_jsonHttp), m_settings.jsonServiceHost, text,
                            m_settings.requestTimeoutMs);
}

void TranslationClient::useBuiltInService(BuiltInServiceAccess& builtInHttp)
{
    // Only the address is kept: the caller's object must live as long as requests are made here.
    m_builtInHttp = &builtInHttp;
}

QNetworkAccessManager& TranslationClient::httpFor(const QString& host, QNetworkAccessManager& usual) const
{
    // The built-in service by its exact address, not any loopback host: a proxy or a
    // service of the user's own on 127.0.0.1 keeps its usual client.
    return m_builtInHttp && m_builtInHttp->isBuiltInService(host) ? *m_builtInHttp : usual;
}
