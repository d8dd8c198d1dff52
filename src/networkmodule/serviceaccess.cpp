/*
 * Sends requests without a proxy and puts the service's token on a copy of those whose scheme,
 * host and port match the built-in service, passing others on unchanged.
 */
#include "networkmodule/serviceaccess.h"

#include "service/servicetoken.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QUrl>

BuiltInServiceAccess::BuiltInServiceAccess(QString hostAndPort, QByteArray token, QObject* parent)
    : QNetworkAccessManager(parent), m_hostAndPort(std::move(hostAndPort)), m_token(std::move(token))
{
    setProxy(QNetworkProxy::NoProxy);
    // Redirects are not followed by default, so the token is not carried on to another address.
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QNetworkReply* BuiltInServiceAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                   QIODevice* outgoingData)
{
    const QUrl url = request.url();
    // A URL without a port counts as port 80, so host "localhost" alone compares as
    // "localhost:80".
    const QString target = QStringLiteral("%1:%2").arg(url.host()).arg(url.port(80));
    if (url.scheme() == u"http" && isBuiltInService(target)) {
        QNetworkRequest withToken(request);
        withToken.setRawHeader(kServiceTokenHeader, m_token);
        return QNetworkAccessManager::createRequest(op, withToken, outgoingData);
    }
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
