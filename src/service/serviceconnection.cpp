#include "service/serviceconnection.h"

#include "service/builtinservice.h"
#include "service/serviceaccess.h"

ServiceConnection::ServiceConnection(ServiceSettings settings) : m_settings(std::move(settings))
{
    if (!m_settings.jsonServiceHost.isEmpty() && !m_settings.webFormHost.isEmpty())
        return;
    m_service = std::make_unique<BuiltInService>();
    if (!m_service->Start()) {
        m_startError = m_service->errorString();
        m_service.reset();
        return;
    }
    m_http = std::make_unique<BuiltInServiceAccess>(m_service->hostAndPort(), m_service->token());
    if (m_settings.jsonServiceHost.isEmpty())
        m_settings.jsonServiceHost = m_service->hostAndPort();
    if (m_settings.webFormHost.isEmpty())
        m_settings.webFormHost = m_service->hostAndPort();
}

ServiceConnection::~ServiceConnection()
{
    // Requests still open on the client end before the service goes.
    m_http.reset();
    m_service.reset();
}

QNetworkAccessManager* ServiceConnection::builtInHttp() const
{
    return m_http.get();
}

QString ServiceConnection::builtInHost() const
{
    return m_service ? m_service->hostAndPort() : QString();
}
