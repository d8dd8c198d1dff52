/*
 * Translates a text through one of three channels and remembers who answered, the dictionary entry
 * and the direction used. translate() picks the channel: plain for the built-in service, otherwise
 * the JSON service or the web form by encoded length. Each channel gets its HTTP client and host
 * from routeFor(), which also waits for the built-in service to listen. The remembered values
 * belong to the latest call, so they are to be read before the next one.
 */
#include "networkmodule/translationclient.h"

#include "core/errors.h"
#include "networkmodule/detection.h"
#include "networkmodule/jsonservice.h"
#include "networkmodule/plainservice.h"
#include "networkmodule/resultpage.h"
#include "networkmodule/serviceaccess.h"
#include "networkmodule/urlencode.h"
#include "networkmodule/webform.h"

namespace {

// An online outcome without an engineName falls back to its engine; no outcome, or one without an
// engine, falls back to host.
QString AnsweredBy(const std::optional<ServiceOutcome>& outcome, const QString& host)
{
    // The built-in service names its engine, an online one by its name; a service of the
    // user's own is known by its host.
    if (outcome && !outcome->engine.isEmpty())
        return outcome->online && !outcome->engineName.isEmpty() ? outcome->engineName : outcome->engine;
    return host;
}

} // namespace

// The lambdas hold references, so both clients must outlive this object.
TranslationClient::TranslationClient(QNetworkAccessManager& jsonHttp, QNetworkAccessManager& webFormHttp,
                                     ServiceSettings settings)
    : TranslationClient([&jsonHttp]() -> QNetworkAccessManager& { return jsonHttp; },
                        [&webFormHttp]() -> QNetworkAccessManager& { return webFormHttp; }, std::move(settings))
{
}

TranslationClient::TranslationClient(HttpSource jsonHttp, HttpSource webFormHttp, ServiceSettings settings)
    : m_jsonHttp(std::move(jsonHttp)), m_webFormHttp(std::move(webFormHttp)), m_settings(std::move(settings))
{
}

QString TranslationClient::translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                                     const AnswerStream* stream)
{
    // Set before any request, so the direction asked for is known even when the request throws.
    m_lastDirection = {sourceCode, targetCode};
    if (isBuiltIn(m_settings.jsonServiceHost) && isBuiltIn(m_settings.webFormHost))
        return translatePlain(text, sourceCode, targetCode, stream); // no encoding, any length
    // Each UTF-8 byte becomes three characters, so the limit of 1800 allows 600 bytes: 600 ASCII
    // letters, or 200 Chinese characters of three bytes each.
    const QString encoded = UrlEncode(text);
    const bool json = usesJsonService(encoded);
    if (isBuiltIn(json ? m_settings.jsonServiceHost : m_settings.webFormHost))
        return translatePlain(text, sourceCode, targetCode, stream);
    if (IsAutomaticSource(sourceCode)) {
        // A service of the user's own knows no "auto": its detection settles the direction.
        QString language = DetectLanguage(text);
        // An empty detection is no error: the language is then taken from the text alone, without
        // another request.
        if (language.isEmpty())
            language = LanguageByScript(text);
        m_lastDirection = AutomaticDirection(language, targetCode);
    }
    // A reference to the member, passed on by reference: the two functions below must not assign
    // m_lastDirection while they use the codes.
    const Direction& direction = m_lastDirection;
    return json ? TranslateByApi(encoded, direction.source, direction.target)
                : TranslateByWebForm(encoded, direction.source, direction.target);
}

QString TranslationClient::translatePlain(const QString& text, const QString& sourceCode, const QString& targetCode,
                                          const AnswerStream* stream)
{
    // Cleared before routeFor(), which can throw, so a failure from here on leaves no answer or
    // entry of an earlier text.
    m_lastAnswer.clear();
    m_lastEntry.reset();
    // The empty host selects the built-in service; callers have checked that there is one, so
    // m_jsonHttp is not called.
    const Route route = routeFor(QString(), m_jsonHttp);
    PlainAnswer answer = TranslatePlain(*route.http, route.host, PlainRequest{text, sourceCode, targetCode},
                                        m_settings.requestTimeoutMs, stream);
    m_lastAnswer = AnsweredBy(answer.outcome, route.host);
    m_lastEntry = std::move(answer.entry);
    // When "auto" was asked for, this replaces it with the direction the service took. Without a
    // reported source the codes asked for stay.
    if (answer.outcome && !answer.outcome->source.isEmpty())
        m_lastDirection = {answer.outcome->source, answer.outcome->target};
    return answer.translation;
}

QString TranslationClient::TranslateByApi(const QString& encodedText, const QString& sourceCode,
                                          const QString& targetCode)
{
    m_lastAnswer.clear();
    m_lastEntry.reset();
    std::optional<ServiceOutcome> outcome;
    const Route route = routeFor(m_settings.jsonServiceHost, m_jsonHttp);
    QString translation = ::TranslateByApi(*route.http, route.host, encodedText, sourceCode, targetCode,
                                           m_settings.requestTimeoutMs, &outcome);
    m_lastAnswer = AnsweredBy(outcome, route.host);
    return translation;
}

QString TranslationClient::TranslateByWebForm(const QString& encodedText, const QString& sourceCode,
                                              const QString& targetCode)
{
    m_lastAnswer.clear();
    m_lastEntry.reset();
    std::optional<ServiceOutcome> outcome;
    const Route route = routeFor(m_settings.webFormHost, m_webFormHttp);
    const QString page = PostWebForm(*route.http, route.host, encodedText, sourceCode, targetCode,
                                     m_settings.requestTimeoutMs, &outcome);
    // Extracted before m_lastAnswer is set, so a page that makes this throw names no answerer.
    QString translation = ExtractPageResult(page);
    m_lastAnswer = AnsweredBy(outcome, route.host);
    return translation;
}

QString TranslationClient::DetectLanguage(const QString& text)
{
    const Route route = routeFor(m_settings.jsonServiceHost, m_jsonHttp);
    if (isBuiltIn(m_settings.jsonServiceHost))
        return DetectPlain(*route.http, route.host, text, m_settings.requestTimeoutMs);
    return ::DetectLanguage(*route.http, route.host, text, m_settings.requestTimeoutMs);
}

// Defined here because the header only declares BuiltInServiceAccess, and unique_ptr needs the
// complete type to delete it.
TranslationClient::~TranslationClient() = default;

// Until this is called, isBuiltIn() is false even for an empty host.
void TranslationClient::useBuiltInService(BuiltInServiceEndpoint service)
{
    m_builtIn = std::move(service);
}

TranslationClient::Route TranslationClient::routeFor(const QString& host, const HttpSource& usual)
{
    // usual() is called on this path only, so a client made on demand is not created for the
    // built-in service.
    if (!host.isEmpty() || !m_builtIn)
        return {&usual(), host};
    // Asked for every request, since the address can change between two of them.
    const QString address = m_builtIn->ready(m_settings.requestTimeoutMs);
    if (!m_builtInAccess)
        m_builtInAccess = std::make_unique<BuiltInServiceAccess>(address, m_builtIn->token);
    m_builtInAccess->setHostAndPort(address); // a service started again listens elsewhere
    return {m_builtInAccess.get(), address};
}
