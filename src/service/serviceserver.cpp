#include "service/serviceserver.h"

#include "service/engines.h"
#include "service/serviceprotocol.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QByteArray headerValue(const QHttpServerRequest& request, QByteArrayView name)
{
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    const QByteArray ha = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray hb = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < ha.size(); ++i)
        diff |= static_cast<unsigned char>(ha[i] ^ hb[i]);
    return diff == 0;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

} // namespace

ServiceServer::ServiceServer(QByteArray token, const ServiceEngines& engines, QThreadPool& pool, QObject* parent)
    : QAbstractHttpServer(parent), m_token(std::move(token)), m_engines(engines), m_pool(pool)
{
}

ServiceServer::~ServiceServer() = default;

bool ServiceServer::hasToken(const QHttpServerRequest& request) const
{
    const QByteArray sent = headerValue(request, "X-Tramlex-Token");
    return !m_token.isEmpty() && !sent.isEmpty() && sameSecret(sent, m_token);
}

quint64 ServiceServer::takeTicket(QTcpSocket* socket)
{
    if (!m_connections.contains(socket)) {
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
    }
    return m_connections[socket].nextTicket++;
}

bool ServiceServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    ServiceRequest serviceRequest;
    serviceRequest.method = methodName(request.method());
    serviceRequest.path = request.url().path();
    serviceRequest.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    serviceRequest.body = request.body();
    const bool close = headerValue(request, "Connection").compare("close", Qt::CaseInsensitive) == 0;
    const quint64 ticket = takeTicket(socket);

    if (!hasToken(request)) {
        deliver(socket, ticket, SerializeReply(TokenRefusal(serviceRequest.path), true), true);
        return true;
    }

    const ServiceEngines* engines = &m_engines;
    QFuture<QByteArray> answer =
        QtConcurrent::run(&m_pool, [engines, serviceRequest = std::move(serviceRequest), close] {
            return SerializeReply(AnswerServiceRequest(serviceRequest, *engines), close);
        });
    answer.then(this, [this, socket = QPointer<QTcpSocket>(socket), ticket, close](const QByteArray& message) {
        if (socket)
            deliver(socket, ticket, message, close);
    });
    return true;
}

void ServiceServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // Every request is answered by handleRequest.
}

void ServiceServer::deliver(QTcpSocket* socket, quint64 ticket, QByteArray message, bool close)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->closing)
        return;
    Connection& connection = *it;
    connection.ready.emplace(ticket, Connection::Finished{std::move(message), close});
    while (!connection.ready.empty() && connection.ready.begin()->first == connection.nextToSend) {
        const Connection::Finished finished = std::move(connection.ready.begin()->second);
        connection.ready.erase(connection.ready.begin());
        ++connection.nextToSend;
        socket->write(finished.message);
        if (finished.close) {
            connection.closing = true;
            connection.ready.clear();
            socket->disconnectFromHost();
            return;
        }
    }
}
