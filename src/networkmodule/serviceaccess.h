#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

// The HTTP client for the built-in service: it never goes through a proxy (the
// program's or the system's) and adds the service's token to requests for exactly the
// service's address, and to no other.
//
// No Q_OBJECT: it adds no signal, and the translation library's meta-object code, which
// the window links, must not reach into Qt Network (see networkmodule.h).
class BuiltInServiceAccess final : public QNetworkAccessManager
{
public:
    BuiltInServiceAccess(QString hostAndPort, QByteArray token, QObject* parent = nullptr);

    const QString& hostAndPort() const { return m_hostAndPort; }
    // Where the service listens now (a service started again listens elsewhere).
    void setHostAndPort(const QString& hostAndPort) { m_hostAndPort = hostAndPort; }
    // True when host ("host:port" as the settings name it) is the built-in service.
    bool isBuiltInService(const QString& host) const { return !m_hostAndPort.isEmpty() && host == m_hostAndPort; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    QString m_hostAndPort;
    QByteArray m_token;
};
