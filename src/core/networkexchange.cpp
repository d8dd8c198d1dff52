#include "core/networkexchange.h"

#include "core/modalwait.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

NetworkFailure::Kind KindOf(QNetworkReply::NetworkError error)
{
    using Kind = NetworkFailure::Kind;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return Kind::Refused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::NotFound;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return Kind::Closed;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::Tls;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return Kind::AuthenticationRejected;
    default:
        return Kind::Other;
    }
}

bool IsProxyError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
}

NetworkFailure FailureOf(const QNetworkAccessManager& manager, QNetworkReply::NetworkError error, const QString& detail)
{
    using Kind = NetworkFailure::Kind;
    NetworkFailure failure;
    failure.kind = KindOf(error);
    failure.detail = detail;
    // Qt reports a failed connection to an HTTP proxy as a failed connection to the
    // server; it is the proxy that could not be reached.
    const bool connectionFailed = failure.kind == Kind::Refused || failure.kind == Kind::NotFound ||
                                  failure.kind == Kind::Closed || failure.kind == Kind::TimedOut;
    if (IsProxyError(error) || (connectionFailed && UsesOwnProxy(manager)))
        failure.party = NetworkFailure::Party::Proxy;
    return failure;
}

// Whether the reply's status has come and is a 2xx one.
bool IsSuccess(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}

NetworkFailure Failure(NetworkFailure::Kind kind, NetworkFailure::Party party = NetworkFailure::Party::Server)
{
    NetworkFailure failure;
    failure.kind = kind;
    failure.party = party;
    return failure;
}

// The outcome of a reply that has ended (or was stopped by its reader): the reply, or
// the failure that kept it away. streamed: a 2xx body went to the reader, not into the reply.
ExchangeOutcome OutcomeOf(const QNetworkAccessManager& manager, QNetworkReply& reply, bool streamed)
{
    ExchangeOutcome outcome;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        outcome.failure = FailureOf(manager, reply.error(), reply.errorString());
        return outcome;
    }
    if (reply.error() == QNetworkReply::ProxyAuthenticationRequiredError || status.toInt() == 407) {
        outcome.failure = Failure(NetworkFailure::Kind::AuthenticationRejected, NetworkFailure::Party::Proxy);
        outcome.failure.detail = reply.errorString();
        return outcome;
    }
    // A compressed reply that cannot be unpacked (damaged, or a compression bomb stopped by
    // the network layer's check on how far it unpacks) arrives without its body: a failure,
    // not an empty reply. Other statuses give this error only from 400 on.
    if (reply.error() == QNetworkReply::UnknownContentError && status.toInt() < 400) {
        outcome.failure = Failure(NetworkFailure::Kind::Undecodable);
        outcome.failure.detail = reply.errorString();
        return outcome;
    }
    HttpReply& result = outcome.reply.emplace();
    result.status = status.toInt();
    result.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (!streamed || !IsSuccess(reply))
        result.body = reply.readAll(); // (a streamed body went to onBodyPart)
    const auto pairs = reply.rawHeaderPairs();
    for (const auto& pair : pairs)
        result.headers.append({pair.first, pair.second});
    return outcome;
}

} // namespace

QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpReply::statusLine() const
{
    return QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(QString::fromLatin1(reason)).trimmed();
}

bool UsesOwnProxy(const QNetworkAccessManager& manager)
{
    return manager.proxy().type() == QNetworkProxy::HttpProxy;
}

QString HostOf(const QUrl& url)
{
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

QNetworkProxy NetworkProxyFor(const ProxyAddress& proxy)
{
    if (!proxy.isSet())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port, proxy.user, proxy.password);
}

QString ProxyNameOf(const QNetworkAccessManager& manager)
{
    const QNetworkProxy proxy = manager.proxy();
    return QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

ExchangeOutcome ExchangeHttp(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& verb,
                             const QByteArray& body, const ExchangeOptions& options)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(manager.sendCustomRequest(request, verb, body),
                                                                   [](QNetworkReply* r) {
                                                                       r->disconnect();
                                                                       r->abort();
                                                                       r->deleteLater();
                                                                   });

    ModalWait wait(options.discardUserInput ? ModalWait::DiscardInput : ModalWait::KeepInput);
    wait.setStopper(options.stopper);
    QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &ModalWait::quit);
    const ReplySizeLimit sizeLimit(*reply, options.maxReplyBytes, [&wait] { wait.quit(); });
    // A reply read as it arrives: what has come goes out at once, once the status says it
    // is the answer and not an error's explanation.
    bool stopped = false;
    const auto handOut = [&] {
        if (stopped || !options.onBodyPart || !IsSuccess(*reply) || sizeLimit.exceeded())
            return;
        const QByteArray part = reply->readAll();
        if (!part.isEmpty() && !options.onBodyPart(part)) {
            stopped = true;
            wait.quit();
        }
    };
    if (options.onBodyPart)
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &wait, handOut);
    const qint64 remaining = options.deadline.remainingTime(); // -1: no deadline
    const int waitMs = remaining < 0 ? std::numeric_limits<int>::max()
                                     : static_cast<int>(std::min<qint64>(remaining, std::numeric_limits<int>::max()));
    const bool finished = reply->isFinished() || wait.exec(waitMs);
    if (finished)
        handOut(); // what came with the end

    ExchangeOutcome outcome;
    if (sizeLimit.exceeded()) {
        outcome.failure = Failure(NetworkFailure::Kind::TooLarge);
        return outcome;
    }
    if (!finished && !stopped) {
        outcome.failure = Failure(wait.stopped()          ? NetworkFailure::Kind::Stopped
                                  : wait.deadlinePassed() ? NetworkFailure::Kind::DeadlinePassed
                                                          : NetworkFailure::Kind::Cancelled);
        return outcome;
    }
    return OutcomeOf(manager, *reply, options.onBodyPart != nullptr);
}
