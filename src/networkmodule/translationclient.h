#pragma once

#include "languages/direction.h"
#include "service/dictionaryentry.h"
#include "settings/settingsfile.h"
#include "translation/builtinendpoint.h"
#include "translation/networkmodule.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BuiltInServiceAccess;
class QNetworkAccessManager;

// The client side of the two translation services. The JSON service takes short texts
// by GET; the web form takes the rest by POST. A service the settings leave unnamed is the
// built-in one, which takes texts of any length through the plain channel instead. The caller owns both HTTP clients:
// the JSON one keeps the system's connection settings, the web-form one carries the program's own proxy.
class TranslationClient
{
public:
    // Longest encoded text that still goes to the JSON service.
    static constexpr qsizetype kJsonServiceLimit = 1800;

    TranslationClient(QNetworkAccessManager& jsonHttp, QNetworkAccessManager& webFormHttp, ServiceSettings settings);
    // The same with clients made when a request first needs them.
    using HttpSource = std::function<QNetworkAccessManager&()>;
    TranslationClient(HttpSource jsonHttp, HttpSource webFormHttp, ServiceSettings settings);
    ~TranslationClient();
    TranslationClient(const TranslationClient&) = delete;
    TranslationClient& operator=(const TranslationClient&) = delete;

    static bool usesJsonService(const QString& encodedText) { return encodedText.size() <= kJsonServiceLimit; }

    // The text translated from the source language into the target language: encoded,
    // then sent to the JSON service when short enough, else to the web form; as it is to
    // the built-in service. The source "auto" has the text's language found: by the
    // built-in service itself, else by the service's detection (see AutomaticDirection).
    // Throws TramlexError.
    // An answer in parts reaches stream as it comes (see AnswerStream), from the built-in
    // service only.
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                      const AnswerStream* stream = nullptr);

    // Both take the percent-encoded text and the two language codes and return the
    // translation, or throw TramlexError.
    QString TranslateByApi(const QString& encodedText, const QString& sourceCode, const QString& targetCode);
    QString TranslateByWebForm(const QString& encodedText, const QString& sourceCode, const QString& targetCode);

    // The language code the JSON service reports for the text, or an empty text.
    QString DetectLanguage(const QString& text);

    const ServiceSettings& settings() const { return m_settings; }
    // Who answered the last translation: the built-in service's engine ("dictionary",
    // "opencc", "apertium", "none"), an online engine by its name ("DeepL API"), or the
    // host of a service the settings name. Empty until a translation has succeeded.
    const QString& lastAnswer() const { return m_lastAnswer; }
    // The dictionary entry of the last translation, in parts, when it was one (only the
    // built-in service's dictionaries give one).
    const std::optional<DictionaryEntry>& lastEntry() const { return m_lastEntry; }
    // The direction the last translation asked for, the one taken when its source was "auto".
    const Direction& lastDirection() const { return m_lastDirection; }

    // The services the settings leave unnamed (an empty host) are the program's built-in
    // one: requests wait for it to listen and go through its own client (no proxy, its
    // token) instead of the two clients above.
    void useBuiltInService(BuiltInServiceEndpoint service);

private:
    struct Route
    {
        QNetworkAccessManager* http;
        QString host;
    };
    // Where a request for the service named host goes. Throws TramlexError when it is the
    // built-in service and that cannot start.
    Route routeFor(const QString& host, const HttpSource& usual);
    bool isBuiltIn(const QString& host) const { return host.isEmpty() && m_builtIn.has_value(); }
    QString translatePlain(const QString& text, const QString& sourceCode, const QString& targetCode,
                           const AnswerStream* stream);

    HttpSource m_jsonHttp;
    HttpSource m_webFormHttp;
    ServiceSettings m_settings;
    std::optional<BuiltInServiceEndpoint> m_builtIn;
    std::unique_ptr<BuiltInServiceAccess> m_builtInAccess; // made for its first request
    QString m_lastAnswer;
    std::optional<DictionaryEntry> m_lastEntry;
    Direction m_lastDirection;
};
