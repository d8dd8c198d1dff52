/*
 * Runs one HTTP exchange to its end and turns its outcome into either a returned reply or an
 * exception. ExchangeModal checks the address, fills in the options and hands over to
 * ExchangeHttp; a failure then passes through DescribeNetworkFailure to become the message of a
 * TramlexError. A cancelled or stopped wait skips that wording and throws a type of its own.
 */
#include "networkmodule/httpexchange.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>

QString DescribeNetworkFailure(const NetworkFailure& failure, const QString& host, const QString& proxy, int timeoutMs,
                               qint64 maxReplyBytes)
{
    using Kind = NetworkFailure::Kind;
    // Picks between two wordings for the first four kinds only; the later sentences name a fixed
    // party.
    const bool byProxy = failure.party == NetworkFailure::Party::Proxy;
    switch (failure.kind) {
    case Kind::Refused:
        return byProxy ? QCoreApplication::translate("Network", "The proxy %1 refused the connection.").arg(proxy)
                       : QCoreApplication::translate("Network", "The server %1 refused the connection.").arg(host);
    case Kind::NotFound:
        return byProxy ? QCoreApplication::translate("Network", "The proxy %1 was not found.").arg(proxy)
                       : QCoreApplication::translate("Network", "The server %1 was not found.").arg(host);
    case Kind::Closed:
        return byProxy
                   ? QCoreApplication::translate("Network", "The proxy %1 closed the connection.").arg(proxy)
                   : QCoreApplication::translate("Network", "The server %1 closed the connection before it answered.")
                         .arg(host);
    case Kind::TimedOut:
        return byProxy ? QCoreApplication::translate("Network", "The proxy %1 did not answer in time.").arg(proxy)
                       : QCoreApplication::translate("Network", "The server %1 did not answer in time.").arg(host);
    case Kind::DeadlinePassed:
        // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 1 ms gives 1 instead of
        // 0.
        return QCoreApplication::translate("Network", "The server %1 did not answer within %2 seconds.")
            .arg(host)
            .arg((timeoutMs + 999) / 1000);
    case Kind::TooLarge:
        return QCoreApplication::translate("Network", "The server %1 sent a reply larger than %2; it was not read.")
            .arg(host, QLocale::c().formattedDataSize(maxReplyBytes, 0));
    case Kind::Undecodable:
        return QCoreApplication::translate("Network",
                                           "The server %1 sent a compressed reply that could not be unpacked: it is "
                                           "damaged or would unpack to far more than a reply may hold.")
            .arg(host);
    case Kind::AuthenticationRejected:
        return QCoreApplication::translate("Network", "The proxy %1 rejected the user name or password.").arg(proxy);
    // ExchangeModal throws its own types for Cancelled and Stopped before it asks for a sentence,
    // so from there only Tls and Other reach the general one below.
    case Kind::Cancelled:
    case Kind::Stopped:
    case Kind::Tls:
    case Kind::Other:
        break;
    }
    // Both values go into one arg call, so a "%1" inside the detail is not taken for a
    // placeholder.
    return QCoreApplication::translate("Network", "The request to %1 failed: %2").arg(host, failure.detail);
}

HttpReply ExchangeModal(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
                        const QByteArray& body, int timeoutMs, qint64 maxReplyBytes,
                        std::function<bool(const QByteArray& bodyPart)> onBodyPart, WaitStopper* stopper)
{
    if (!request.url().isValid() || request.url().host().isEmpty()) {
        throw TramlexError(QCoreApplication::translate("Network", "The service address \"%1\" is not valid.")
                               .arg(request.url().toString()));
    }
    ExchangeOptions options;
    options.deadline = QDeadlineTimer(timeoutMs);
    options.maxReplyBytes = maxReplyBytes;
    options.discardUserInput = true;
    options.onBodyPart = std::move(onBodyPart);
    options.stopper = stopper;
    ExchangeOutcome outcome = ExchangeHttp(manager, request, verb, body, options);
    // A proxy that refuses the credentials may also answer 401 (tinyproxy, for one); the
    // services themselves never ask for a password.
    if (outcome.reply && outcome.reply->status == 401 && UsesOwnProxy(manager)) {
        // The reply must be dropped along with setting the failure: the next test returns any
        // reply still held, and the 401 would reach the caller as the service's answer.
        outcome.failure = {NetworkFailure::Party::Proxy, NetworkFailure::Kind::AuthenticationRejected, {}};
        outcome.reply.reset();
    }
    if (outcome.reply)
        return std::move(*outcome.reply);
    // Separate types let callers tell an ended wait from a failed request.
    if (outcome.failure.kind == NetworkFailure::Kind::Cancelled)
        throw OperationCancelled();
    if (outcome.failure.kind == NetworkFailure::Kind::Stopped)
        throw AnswerStopped();
    throw TramlexError(
        DescribeNetworkFailure(outcome.failure, HostOf(request.url()), ProxyNameOf(manager), timeoutMs, maxReplyBytes));
}
