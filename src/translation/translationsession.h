#pragma once

#include "settings/inifile.h"

#include <QObject>
#include <QString>

#include <memory>

class ProxyState;
class QNetworkAccessManager;
class ServiceConnection;
class TranslationClient;
class StoredSecret;
struct OnlineEngineChoice;

// What the window's translations need, set up from the settings file read once: the
// JSON service's client (the system's connection settings), the web form's client (the
// program's own proxy, cookies kept in memory, redirects not followed), the built-in
// service when the settings leave a service unnamed, and the client that sends texts to
// them. Nothing here waits for the keyring: the proxy's password and the online engine's
// key or secret arrive in the background.
class TranslationSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationSession)

public:
    // Throws TramlexError when the settings file exists but cannot be read.
    // serviceProgram: the built-in service's executable (empty: the one installed with the
    // program).
    explicit TranslationSession(const QString& settingsPath, QObject* parent = nullptr,
                                const QString& serviceProgram = QString());
    ~TranslationSession() override;

    const QString& settingsPath() const { return m_settingsPath; }
    // The settings file as it was read at start-up.
    const IniFile& settingsAtStart() const { return m_ini; }

    QNetworkAccessManager& jsonHttp() { return *m_jsonHttp; }
    QNetworkAccessManager& webFormHttp() { return *m_webFormHttp; }
    ProxyState& proxyState() { return *m_proxy; }
    TranslationClient& client() { return *m_client; }
    ServiceConnection& services() { return *m_services; }
    // Starts the built-in service in the background when the settings leave a service
    // unnamed; otherwise the first request starts it.
    void startBuiltInService();

    // Hands the proxy as it stands to the web form's client and to the built-in
    // service's online engine (off the machine too), from their next request on.
    void applyProxy();

    // Whether the program's own service translates (the settings leave a service unnamed):
    // only then does the online engine chosen here take part.
    bool usesBuiltInService() const;
    // The online engine chosen, its secret set once the keyring has answered.
    const OnlineEngineChoice& onlineEngine() const;
    // Waits modally for the keyring's answer on the chosen engine's secret.
    void waitForOnlineSecret();
    // Stores a new choice (keyring and settings file) and has the built-in service use it
    // from the next translation on. Throws TramlexError; nothing changes then.
    void chooseOnlineEngine(const OnlineEngineChoice& choice);

Q_SIGNALS:
    // A sentence for the status bar (the built-in service was started again).
    void notice(const QString& text);

private:
    QString m_settingsPath;
    IniFile m_ini;
    QNetworkAccessManager* m_jsonHttp = nullptr;
    QNetworkAccessManager* m_webFormHttp = nullptr;
    std::unique_ptr<ProxyState> m_proxy;
    std::unique_ptr<StoredSecret> m_secret;        // the chosen engine's, as the file named it at start
    std::unique_ptr<ServiceConnection> m_services; // outlives m_client
    std::unique_ptr<TranslationClient> m_client;
};
