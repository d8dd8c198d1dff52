#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>

#include <map>

class QThreadPool;
class ServiceEngines;

// The HTTP side of the built-in service. Requests that carry the token are answered by
// the engines on the worker pool; replies go back on the server's own thread, in the
// order their requests came on each connection.
class ServiceServer final : public QAbstractHttpServer
{
    Q_OBJECT

public:
    ServiceServer(QByteArray token, const ServiceEngines& engines, QThreadPool& pool, QObject* parent = nullptr);
    ~ServiceServer() override;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Connection
    {
        quint64 nextTicket = 0;
        quint64 nextToSend = 0;
        struct Finished
        {
            QByteArray message;
            bool close = false;
        };
        std::map<quint64, Finished> ready; // finished replies waiting for earlier ones
        bool closing = false;
    };

    bool hasToken(const QHttpServerRequest& request) const;
    quint64 takeTicket(QTcpSocket* socket);
    void deliver(QTcpSocket* socket, quint64 ticket, QByteArray message, bool close);

    QByteArray m_token;
    const ServiceEngines& m_engines;
    QThreadPool& m_pool;
    QHash<QTcpSocket*, Connection> m_connections;
};
