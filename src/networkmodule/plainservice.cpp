#include "networkmodule/plainservice.h"

#include "core/errors.h"
#include "networkmodule/httpexchange.h"
#include "service/servicewire.h"
#include "translation/refusalwording.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QUrl>

namespace {

PlainAnswer exchange(QNetworkAccessManager& http, const QString& host, const char* path, const PlainRequest& request,
                     int timeoutMs)
{
    QNetworkRequest post{QUrl(QStringLiteral("http://") + host + QLatin1String(path))};
    post.setRawHeader("Content-Type", kPlainRequestType);
    post.setRawHeader("Accept", kPlainAnswerType);
    post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const HttpReply reply = ExchangeModal(http, post, QByteArrayLiteral("POST"), request.toJson(), timeoutMs);
    PlainAnswerReader reader;
    reader.feed(reply.body);
    const PlainAnswer& answer = reader.answer();
    if (answer.done && !reader.malformed()) {
        if (!answer.refusal.isEmpty() && answer.outcome && answer.outcome->refusal)
            throw TranslationRefused(*answer.outcome, request.source, request.target, answer.refusal);
        if (!answer.refusal.isEmpty())
            throw TramlexError(
                QCoreApplication::translate("PlainService", "The built-in service refused: %1").arg(answer.refusal));
        return answer;
    }
    const QString status = QStringLiteral("HTTP %1 %2").arg(reply.status).arg(QString::fromLatin1(reply.reason));
    throw TramlexError(QCoreApplication::translate("PlainService", "The built-in service's answer is incomplete (%1).")
                           .arg(status.trimmed()));
}

} // namespace

PlainAnswer TranslatePlain(QNetworkAccessManager& http, const QString& host, const PlainRequest& request, int timeoutMs)
{
    return exchange(http, host, kPlainTranslatePath, request, timeoutMs);
}

QString DetectPlain(QNetworkAccessManager& http, const QString& host, const QString& text, int timeoutMs)
{
    const PlainAnswer answer = exchange(http, host, kPlainDetectPath, PlainRequest{text, {}, {}}, timeoutMs);
    return answer.detection ? answer.detection->language : QString();
}
