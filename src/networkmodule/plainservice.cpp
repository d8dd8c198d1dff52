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
                     int timeoutMs, const AnswerStream* stream = nullptr)
{
    QNetworkRequest post{QUrl(QStringLiteral("http://") + host + QLatin1String(path))};
    post.setRawHeader("Content-Type", kPlainRequestType);
    post.setRawHeader("Accept", kPlainAnswerType);
    post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The answer's lines are read as they come; each piece of the translation goes on at
    // once, the last one too when it comes with the answer's end. An answer that comes whole,
    // a refusal and an error page hand nothing on.
    PlainAnswerReader reader;
    QString handedOn;
    std::function<bool(const QByteArray&)> onBodyPart;
    if (stream && stream->onPart) {
        onBodyPart = [&reader, &handedOn, stream](const QByteArray& bytes) {
            reader.feed(bytes);
            const PlainAnswer& sofar = reader.answer();
            const bool whole = sofar.done && handedOn.isEmpty();
            if (!whole && !reader.malformed() && sofar.refusal.isEmpty() &&
                sofar.translation.size() > handedOn.size() && sofar.translation.startsWith(handedOn)) {
                const QString piece = sofar.translation.mid(handedOn.size());
                handedOn = sofar.translation;
                stream->onPart(piece);
            }
            return true;
        };
    }
    const HttpReply reply = ExchangeModal(http, post, QByteArrayLiteral("POST"), request.toJson(), timeoutMs,
                                          kMaxReplyBytes, onBodyPart, stream ? stream->stopper : nullptr);
    reader.feed(reply.body); // all of it, unless it went to onBodyPart as it came
    const PlainAnswer& answer = reader.answer();
    if (answer.done && !reader.malformed()) {
        if (!answer.refusal.isEmpty() && answer.outcome && answer.outcome->refusal) {
            // A source found by the service is worded as the language it found.
            const ServiceOutcome& outcome = *answer.outcome;
            throw TranslationRefused(outcome, outcome.source.isEmpty() ? request.source : outcome.source,
                                     outcome.target.isEmpty() ? request.target : outcome.target, answer.refusal);
        }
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

PlainAnswer TranslatePlain(QNetworkAccessManager& http, const QString& host, const PlainRequest& request, int timeoutMs,
                           const AnswerStream* stream)
{
    return exchange(http, host, kPlainTranslatePath, request, timeoutMs, stream);
}

QString DetectPlain(QNetworkAccessManager& http, const QString& host, const QString& text, int timeoutMs)
{
    const PlainAnswer answer = exchange(http, host, kPlainDetectPath, PlainRequest{text, {}, {}}, timeoutMs);
    return answer.detection ? answer.detection->language : QString();
}
