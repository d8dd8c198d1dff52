#pragma once

#include "settings/inifile.h"

#include <QObject>
#include <QString>

#include <memory>

class ProxyState;
class QNetworkAccessManager;
class ServiceConnection;
class TranslationClient;
class UpstreamApiKey;

// What the window's translations need, set up from the settings file read once: the
// JSON service's client (the system's connection settings), the web form's client (the
// program's own proxy, cookies kept in memory, redirects not followed), the built-in
// service when the settings leave a service unnamed, and the client that sends texts to
// them. Nothing here waits for the keyring: the proxy's password and the online server's
// API key arrive in the background.
class TranslationSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationSession)

public:
    explicit TranslationSession(const QString& settingsPath, QObject* parent = nullptr);
    ~TranslationSession() override;

    // The settings file as it was read at start-up.
    const IniFile& settingsAtStart() const { return m_ini; }

    QNetworkAccessManager& jsonHttp() { return *m_jsonHttp; }
    QNetworkAccessManager& webFormHttp() { return *m_webFormHttp; }
    ProxyState& proxyState() { return *m_proxy; }
    TranslationClient& client() { return *m_client; }
    ServiceConnection& services() { return *m_services; }
    // Why the built-in service could not start; empty when it runs or is not needed.
    QString startError() const;

    // Hands the proxy as it stands to the web form's client and to the built-in
    // service's online server (off the machine too), from their next request on.
    void applyProxy();

private:
    IniFile m_ini;
    QNetworkAccessManager* m_jsonHttp = nullptr;
    QNetworkAccessManager* m_webFormHttp = nullptr;
    std::unique_ptr<ProxyState> m_proxy;
    std::unique_ptr<UpstreamApiKey> m_apiKey;
    std::unique_ptr<ServiceConnection> m_services; // outlives m_client
    std::unique_ptr<TranslationClient> m_client;
};
