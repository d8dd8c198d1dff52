#pragma once

#include "core/proxyaddress.h"
#include "settings/settingsfile.h"
#include "translation/onlineenginechoice.h"

#include <QString>

#include <memory>

class ServiceProcess;
struct OnlineEngineSettings;

// How the built-in service reaches the online engine chosen: through the given proxy (the
// program's own, when it is on), since the engine is off the machine, and within the
// program's own deadline for a request.
OnlineEngineSettings OnlineEngineSettingsFor(const OnlineEngineChoice& choice, int requestTimeoutMs,
                                             const ProxyAddress& proxy = {});

// Where the program's requests go. A service that the settings leave unnamed (its host
// empty) is served by the built-in service, a process of its own that starts with
// startBuiltInService() or at the first request; a named one is used as it stands.
class ServiceConnection final
{
public:
    // serviceProgram: the built-in service's executable.
    explicit ServiceConnection(ServiceSettings settings, const ProxyAddress& upstreamProxy = {},
                               const QString& serviceProgram = QString());
    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // The settings as read: an empty host is the built-in service's.
    const ServiceSettings& settings() const { return m_settings; }
    // The online engine in force (see setOnlineEngine).
    const OnlineEngineChoice& onlineEngine() const { return m_online; }

    // The built-in service, or nullptr when both services are named in the settings.
    ServiceProcess* builtInService() const { return m_service.get(); }
    // Starts the built-in service in the background, when it is needed.
    void startBuiltInService();

    // The online engine from the next translation on (offline only when none is chosen).
    // A choice whose secret is unset waits for setOnlineSecret: requests that need it wait
    // for it, each up to its own deadline. Nothing happens without the built-in service.
    void setOnlineEngine(const OnlineEngineChoice& choice);
    void setOnlineSecret(const QString& secret);

    // The proxy to the online engine from now on: the program's own, as the user last
    // applied it.
    void setUpstreamProxy(const ProxyAddress& proxy);

private:
    ServiceSettings m_settings;
    OnlineEngineChoice m_online;
    std::unique_ptr<ServiceProcess> m_service;
    ProxyAddress m_proxy;
};
