#include "networkmodule/webform.h"

#include "core/errors.h"
#include "networkmodule/httpexchange.h"
#include "networkmodule/replycharset.h"
#include "service/servicewire.h"
#include "translation/refusalwording.h"

#include <QUrl>

QByteArray BuildWebFormBody(const QString& encodedText, const QString& sourceCode, const QString& targetCode)
{
    // The text is already percent-encoded and the codes are plain ASCII: the body goes
    // out as it stands, one byte a character.
    const QString body = QStringLiteral("js=n&prev=_t&hl=zh-CN&ie=UTF-8&layout=2&eotf=1&sl=") + sourceCode +
                         QStringLiteral("&tl=") + targetCode + QStringLiteral("&text=") + encodedText;
    return body.toUtf8();
}

QString WebFormUserAgent(const QString& makerAddress)
{
    return QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; EmbeddedWB 14.52 from: ") +
           makerAddress + QStringLiteral(" EmbeddedWB 14.52; Maxthon; CIBA; .NET CLR 2.0.50727)");
}

QString WebFormRootUrl(const QString& host)
{
    return QStringLiteral("http://") + host + u'/';
}

QNetworkRequest BuildWebFormRequest(const QString& host, qsizetype bodyLength, const QString& makerAddress)
{
    const QString root = WebFormRootUrl(host);
    QNetworkRequest request{QUrl(root)};
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                                   "application/x-shockwave-flash, application/vnd.ms-excel, "
                                   "application/vnd.ms-powerpoint, application/msword, */*");
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("Proxy-Connection", "Keep-Alive");
    request.setRawHeader("Host", host.toUtf8());
    request.setRawHeader("Referer", root.toUtf8());
    request.setRawHeader("User-Agent", WebFormUserAgent(makerAddress).toUtf8());
    request.setRawHeader("Accept-Language", "zh-cn");
    request.setRawHeader("Content-Length", QByteArray::number(bodyLength));
    request.setRawHeader("Pragma", "no-cache");
    // Redirects end the post with an error, whatever the client's own policy.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QString PostWebForm(QNetworkAccessManager& http, const QString& host, const QString& encodedText,
                    const QString& sourceCode, const QString& targetCode, int timeoutMs,
                    std::optional<ServiceOutcome>* answered)
{
    const QByteArray body = BuildWebFormBody(encodedText, sourceCode, targetCode);
    const QNetworkRequest request =
        BuildWebFormRequest(host, body.size(), QString::fromUtf16(kBrowserComponentMakerAddress));
    const HttpReply reply = ExchangeModal(http, request, QByteArrayLiteral("POST"), body, timeoutMs);
    if (reply.status < 200 || reply.status > 299) {
        // A service that tells why in words this program reads is answered in them.
        if (const auto outcome = ServiceOutcome::fromHeader(reply.header(kOutcomeHeader)); outcome && outcome->refusal)
            throw TranslationRefused(*outcome, sourceCode, targetCode, QString::fromLatin1(reply.reason));
        throw TramlexError(reply.statusLine());
    }
    if (answered)
        *answered = ServiceOutcome::fromHeader(reply.header(kOutcomeHeader));
    // The system's narrow code page is UTF-8 here: the round trip through it that a
    // single-byte system makes changes nothing, so the decoded page goes on as it is.
    return DecodeReplyBody(reply.body, reply.header("Content-Type"));
}
