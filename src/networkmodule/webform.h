#pragma once

#include "service/refusal.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <optional>

class QNetworkAccessManager;

// Web address of the maker of the browser component that the web form's User-Agent
// names. The program's own value; the page does not depend on it.
inline constexpr char16_t kBrowserComponentMakerAddress[] = u"http://www.example.com";

// "js=n&prev=_t&hl=zh-CN&ie=UTF-8&layout=2&eotf=1&sl=SRC&tl=DST&text=ENCODED", with
// nothing encoded again.
QByteArray BuildWebFormBody(const QString& encodedText, const QString& sourceCode, const QString& targetCode);

// The browser identification sent with the form.
QString WebFormUserAgent(const QString& makerAddress);

// http://HOST/ : the target of the post and its Referer.
QString WebFormRootUrl(const QString& host);

// The POST request to the site's root with the form's headers for a body of that length.
QNetworkRequest BuildWebFormRequest(const QString& host, qsizetype bodyLength, const QString& makerAddress);

// Posts the form through the web-form client (modal, with the deadline) and returns the
// page decoded by the charset of its Content-Type. A reply status outside 2xx, redirects
// included, throws TranslationRefused when the reply tells why in words this program
// reads, else TramlexError with the status line ("HTTP/1.1 302 Found"). What the reply says
// about who answered goes to *answered when it says it.
QString PostWebForm(QNetworkAccessManager& http, const QString& host, const QString& encodedText,
                    const QString& sourceCode, const QString& targetCode, int timeoutMs,
                    std::optional<ServiceOutcome>* answered = nullptr);
