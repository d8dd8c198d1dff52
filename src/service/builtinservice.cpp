#include "service/builtinservice.h"

#include "service/engines.h"
#include "service/serviceserver.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <algorithm>
#include <array>

namespace {

QByteArray newToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

QString hostAndPortOf(const QHostAddress& address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

} // namespace

BuiltInService::BuiltInService() : BuiltInService(ServiceEngines::createDefault()) {}

BuiltInService::BuiltInService(std::unique_ptr<ServiceEngines> engines)
    : m_engines(std::move(engines)), m_token(newToken())
{
    // Engine work is bounded: further requests wait for a free worker.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 8));
    m_thread.setObjectName(QStringLiteral("tramlex-service"));
}

BuiltInService::~BuiltInService()
{
    if (m_server) {
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                const QList<QTcpServer*> servers = m_server->servers();
                for (QTcpServer* server : servers)
                    server->close();
                // Running engine work ends first; its replies then go nowhere.
                m_pool.waitForDone();
                delete m_server;
            },
            Qt::BlockingQueuedConnection);
        m_server = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

bool BuiltInService::start()
{
    return start(QHostAddress(QHostAddress::LocalHost), 0);
}

bool BuiltInService::start(const QHostAddress& address, quint16 port)
{
    if (m_server)
        return isRunning();
    m_thread.start();
    m_server = new ServiceServer(m_token, *m_engines, m_pool);
    m_server->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_server, [this, address, port] { m_port = m_server->listen(address, port); }, Qt::BlockingQueuedConnection);
    m_address = address;
    if (m_port == 0) {
        m_error =
            QCoreApplication::translate("BuiltInService", "The built-in translation service could not listen on %1.")
                .arg(port == 0 ? address.toString() : hostAndPortOf(address, port));
    }
    return isRunning();
}

QString BuiltInService::hostAndPort() const
{
    return hostAndPortOf(m_address, m_port);
}
