#include "translation/httpexchange.h"

#include "core/modalwait.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace {

int g_runningExchanges = 0;

QString hostOf(const QNetworkRequest& request)
{
    const QUrl url = request.url();
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

QString proxyOf(const QNetworkAccessManager& manager)
{
    const QNetworkProxy proxy = manager.proxy();
    return QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

// True when the manager sends its requests through a proxy of the program's own: the
// connection then goes to the proxy, and the proxy is what answers first.
bool usesOwnProxy(const QNetworkAccessManager& manager)
{
    return manager.proxy().type() == QNetworkProxy::HttpProxy;
}

QString describeFailure(const QNetworkAccessManager& manager, const QNetworkRequest& request,
                        QNetworkReply::NetworkError error, const QString& detail)
{
    const QString host = hostOf(request);
    if (usesOwnProxy(manager)) {
        // Qt reports a failed connection to an HTTP proxy as a failed connection to the
        // server; it is the proxy that could not be reached.
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            error = QNetworkReply::ProxyConnectionRefusedError;
            break;
        case QNetworkReply::HostNotFoundError:
            error = QNetworkReply::ProxyNotFoundError;
            break;
        case QNetworkReply::RemoteHostClosedError:
            error = QNetworkReply::ProxyConnectionClosedError;
            break;
        case QNetworkReply::TimeoutError:
            error = QNetworkReply::ProxyTimeoutError;
            break;
        default:
            break;
        }
    }
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QCoreApplication::translate("Network", "The server %1 refused the connection.").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate("Network", "The server %1 was not found.").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QCoreApplication::translate("Network", "The server %1 closed the connection before it answered.")
            .arg(host);
    case QNetworkReply::TimeoutError:
        return QCoreApplication::translate("Network", "The server %1 did not answer in time.").arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
        return QCoreApplication::translate("Network", "The proxy %1 refused the connection.").arg(proxyOf(manager));
    case QNetworkReply::ProxyNotFoundError:
        return QCoreApplication::translate("Network", "The proxy %1 was not found.").arg(proxyOf(manager));
    case QNetworkReply::ProxyConnectionClosedError:
        return QCoreApplication::translate("Network", "The proxy %1 closed the connection.").arg(proxyOf(manager));
    case QNetworkReply::ProxyTimeoutError:
        return QCoreApplication::translate("Network", "The proxy %1 did not answer in time.").arg(proxyOf(manager));
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QCoreApplication::translate("Network", "The proxy %1 rejected the user name or password.")
            .arg(proxyOf(manager));
    default:
        return QCoreApplication::translate("Network", "The request to %1 failed: %2").arg(host, detail);
    }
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

bool IsExchangeRunning()
{
    return g_runningExchanges > 0;
}

HttpReply ExchangeModal(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
                        const QByteArray& body, int timeoutMs, qint64 maxReplyBytes)
{
    if (!request.url().isValid() || request.url().host().isEmpty()) {
        throw TramlexError(QCoreApplication::translate("Network", "The service address \"%1\" is not valid.")
                               .arg(request.url().toString()));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        manager.sendCustomRequest(request, verb, body), [](QNetworkReply* r) {
            r->disconnect();
            r->abort();
            r->deleteLater();
        });

    ++g_runningExchanges;
    ModalWait wait;
    QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &ModalWait::quit);
    const ReplySizeLimit sizeLimit(*reply, maxReplyBytes, [&wait] { wait.quit(); });
    const bool finished = reply->isFinished() || wait.exec(timeoutMs);
    --g_runningExchanges;

    if (sizeLimit.exceeded()) {
        throw TramlexError(
            QCoreApplication::translate("Network", "The server %1 sent a reply larger than %2; it was not read.")
                .arg(hostOf(request), sizeLimit.limitText()));
    }

    if (!finished && wait.deadlinePassed()) {
        throw TramlexError(QCoreApplication::translate("Network", "The server %1 did not answer within %2 seconds.")
                               .arg(hostOf(request))
                               .arg((timeoutMs + 999) / 1000));
    }
    if (!finished)
        throw OperationCancelled();

    HttpReply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TramlexError(describeFailure(manager, request, reply->error(), reply->errorString()));
    // A proxy that refuses the credentials answers 407, or (tinyproxy, for one) 401; the
    // web form itself never asks for a password.
    if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError || status.toInt() == 407
        || (status.toInt() == 401 && usesOwnProxy(manager))) {
        throw TramlexError(describeFailure(manager, request, QNetworkReply::ProxyAuthenticationRequiredError,
                                           reply->errorString()));
    }
    result.status = status.toInt();
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    result.body = reply->readAll();
    const auto pairs = reply->rawHeaderPairs();
    for (const auto& pair : pairs)
        result.headers.append({pair.first, pair.second});
    return result;
}
