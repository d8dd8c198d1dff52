#pragma once

#include "core/proxyaddress.h"
#include "settings/inifile.h"
#include "translation/onlinesetup.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ProxyState;
class ServiceConnection;
class StoredSecret;
class TranslationRequests;
struct OnlineEngineChoice;
struct OnlineTestOutcome;
struct ServerModelsOutcome;
template <typename T> class QFuture;

// What the window's translations need, set up from the settings file read once: the
// built-in service when the settings leave a service unnamed, the program's own proxy,
// the online engine chosen, and the services' clients (the network module's, see
// TranslationRequests) that send texts to them, made at the first translation. Nothing
// here waits for the keyring: the proxy's password and the online engine's key or secret
// arrive in the background.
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

    // The proxy the web form's requests go through, as last applied (see applyProxy()).
    const ProxyAddress& webFormProxy() const { return m_appliedProxy; }
    ProxyState& proxyState() { return *m_proxy; }
    // The client that translates; asking for it starts what translations need (see begin())
    // and loads the network module the first time. Throws TramlexError when that cannot load.
    TranslationRequests& client();
    ServiceConnection& services() { return *m_services; }
    // Starts in the background what translations need and a window need not wait for:
    // the keyring reads of the proxy's password and the online engine's secret, and the
    // built-in service when the settings leave a service unnamed. Done once; the first
    // translation does it at the latest.
    void begin();

    // Hands the proxy as it stands to the web form's client and to the built-in
    // service's online engine (off the machine too), from their next request on.
    void applyProxy();
    // Tries the online engine as entered through the proxy as it stands (see
    // TestOnlineEngine). Throws TramlexError when the network module cannot load.
    QFuture<OnlineTestOutcome> testOnlineEngine(const OnlineEngineChoice& choice);
    // Asks the model server as entered which models it has, through the proxy as it
    // stands (see ListServerModels). Throws TramlexError when the network module cannot load.
    QFuture<ServerModelsOutcome> listServerModels(const OnlineEngineChoice& choice);
    // Asks where model servers listen on this computer by default (KnownLocalModelServers,
    // or the places set instead) which of them serve a model (see FindLocalModelServers).
    // Throws TramlexError when the network module cannot load.
    QFuture<QList<LocalModelServer>> findLocalModelServers();
    void setLocalModelServerPlaces(const QList<LocalModelServer>& places) { m_localModelPlaces = places; }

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
    ProxyAddress m_appliedProxy;
    QList<LocalModelServer> m_localModelPlaces = KnownLocalModelServers();
    bool m_begun = false;
    struct PendingSecret
    {
        QString key;   // its line in section Services
        QString entry; // the keyring entry a secret in clear moves to
        QString value; // the line's value
    };
    std::optional<PendingSecret> m_secretToRead;
    std::unique_ptr<ProxyState> m_proxy;
    std::unique_ptr<StoredSecret> m_secret; // the chosen engine's, as the file named it at start (read by begin())
    std::unique_ptr<ServiceConnection> m_services; // outlives m_client
    std::unique_ptr<TranslationRequests> m_client; // made at the first translation
};
