/*
 * Keeps the settings, the online engine and the proxy, and passes changes of the last two to the
 * built-in service as control messages. The service object exists only when a host is left empty,
 * so each method that uses it tests for it first.
 */
#include "translation/serviceconnection.h"

#include "service/onlineenginesettings.h"
#include "service/servicecontrol.h"
#include "translation/serviceprocess.h"

#include <algorithm>

ServiceConnection::ServiceConnection(ServiceSettings settings, const ProxyAddress& upstreamProxy,
                                     const QString& serviceProgram)
    : m_settings(std::move(settings)), m_proxy(upstreamProxy)
{
    if (!m_settings.jsonServiceHost.isEmpty() && !m_settings.webFormHost.isEmpty())
        return;
    QStringList arguments;
    if (m_settings.offlineIdleSeconds >= 0)
        arguments << QStringLiteral("--offline-idle") << QString::number(m_settings.offlineIdleSeconds);
    m_service = std::make_unique<ServiceProcess>(
        serviceProgram.isEmpty() ? ServiceProcess::defaultProgram() : serviceProgram, arguments);
    // Hands the service object an offline-only choice to begin with, before a process is started.
    setOnlineEngine({});
}

// Defined here because the header only declares ServiceProcess, and unique_ptr needs the complete
// type to delete it.
ServiceConnection::~ServiceConnection() = default;

OnlineEngineSettings OnlineEngineSettingsFor(const OnlineEngineChoice& choice, int requestTimeoutMs,
                                             const ProxyAddress& proxy)
{
    OnlineEngineSettings online;
    if (const OnlineEngineType* type = choice.type())
        online.kind = type->kind;
    online.proxy = proxy;
    if (!choice.address.isEmpty())
        online.address = QUrl::fromUserInput(choice.address);
    if (!choice.freeAddress.isEmpty())
        online.freeAddress = QUrl::fromUserInput(choice.freeAddress);
    online.account = choice.account;
    online.model = choice.model;
    online.secret = choice.secret.value_or(QString());
    // A second less than the program's own deadline for the whole request, so the
    // user reads which engine did not answer rather than a time-out of the built-in
    // service.
    online.timeoutMs = std::max(1000, std::min(30000, requestTimeoutMs - 1000));
    return online;
}

void ServiceConnection::startBuiltInService()
{
    if (m_service)
        m_service->start();
}

void ServiceConnection::setOnlineEngine(const OnlineEngineChoice& choice)
{
    m_online = choice;
    if (!m_service)
        return;
    const OnlineEngineSettings online = OnlineEngineSettingsFor(choice, m_settings.requestTimeoutMs, m_proxy);
    // The flag announces a secret still to come. An empty secret that is set counts as given.
    m_service->send(ServiceControlMessage::onlineEngineMessage(online, choice.isOnline() && !choice.secret));
}

void ServiceConnection::setOnlineSecret(const QString& secret)
{
    m_online.secret = secret;
    if (m_service && m_online.isOnline())
        m_service->send(ServiceControlMessage::secretMessage(secret));
}

void ServiceConnection::setUpstreamProxy(const ProxyAddress& proxy)
{
    // Kept because the next engine message is built with it too.
    m_proxy = proxy;
    if (m_service)
        m_service->send(ServiceControlMessage::proxyMessage(proxy));
}
