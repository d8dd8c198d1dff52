#include "service/builtinservice.h"

#include "service/engines.h"
#include "service/serviceserver.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

#include "core/textfile.h"

#include <algorithm>

#include <sys/resource.h>

namespace {

QString hostAndPortOf(const QHostAddress& address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

// Raises the soft limit on open descriptors to the hard one and returns it: the
// connections the service admits are a share of it.
rlim_t raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit.rlim_cur = raised.rlim_max;
    }
    return limit.rlim_cur == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_cur;
}

} // namespace

const qint64 BuiltInService::kMaxRequestBytes = 3 * kMaxTextFileBytes + 64 * 1024;

BuiltInService::BuiltInService() : BuiltInService(ServiceEngines::createDefault()) {}

BuiltInService::BuiltInService(std::unique_ptr<ServiceEngines> engines)
    : m_engines(std::move(engines)), m_token(NewServiceToken())
{
    // Engine work is bounded: further requests wait for a free worker of their lane.
    m_longPool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 8));
    m_quickPool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
    m_limits.maxRequestLineBytes = kMaxRequestBytes;
    m_limits.maxBodyBytes = kMaxRequestBytes;
    m_limits.maxConnections = 0;
    m_thread.setObjectName(QStringLiteral("tramlex-service"));
}

BuiltInService::~BuiltInService()
{
    if (m_server) {
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                // Running engine work is cancelled and ends first; its replies then go
                // nowhere.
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
    // A quarter of the descriptors at most, so that idle connections never take those
    // the rest of the program needs.
    const rlim_t descriptors = raiseDescriptorLimit();
    if (m_limits.maxConnections <= 0)
        m_limits.maxConnections = static_cast<int>(std::clamp<rlim_t>(descriptors / 4, 4, 1024));
    m_thread.start();
    m_server = new ServiceServer(m_token, *m_engines, m_quickPool, m_longPool, m_limits);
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
