/*
 * Turns the settings file into running translation services and passes later changes on to them.
 * The constructor reads the file and hands over the engine choice, begin() starts the slow
 * background work, and client() builds the translation client on first use. An engine's secret
 * takes a path of its own, from m_secretToRead through m_secret to m_services, which holds the
 * choice in use. Proxy changes reach the client and the services only through applyProxy().
 */
#include "translation/translationsession.h"

#include "core/errors.h"
#include "settings/proxystate.h"
#include "settings/settingsfile.h"
#include "settings/storedsecret.h"
#include "translation/networkmodule.h"
#include "translation/onlineenginechoice.h"
#include "translation/serviceconnection.h"
#include "translation/serviceprocess.h"

#include <QFuture>

#include <utility>

namespace {

// Nothing is set up from a settings file that cannot be read: the services it names, the
// proxy and the online engine would all fall back to defaults the user did not choose.
IniFile LoadSettings(const QString& path)
{
    bool readable = true;
    QString why;
    IniFile ini = IniFile::load(path, &readable, &why);
    if (!readable)
        throw TramlexError(why);
    return ini;
}

} // namespace

TranslationSession::TranslationSession(const QString& settingsPath, QObject* parent, const QString& serviceProgram)
    : QObject(parent), m_settingsPath(settingsPath), m_ini(LoadSettings(settingsPath)),
      m_proxy(std::make_unique<ProxyState>())
{
    StoredOnlineEngine online = ReadOnlineEngine(m_ini);
    if (const OnlineEngineType* type = online.choice.type(); type && !type->secretKey.isEmpty()) {
        // Read (or moved into the keyring) by begin(); the service waits for it meanwhile.
        m_secretToRead = PendingSecret{type->secretKey, type->keyringEntry, online.storedSecret};
        // An unset secret means that it is still to come.
        online.choice.secret.reset();
    } else {
        // Set but empty: this engine has no secret, so there is nothing to wait for.
        online.choice.secret = QString();
    }
    m_services = std::make_unique<ServiceConnection>(LoadServiceSettings(m_ini), ProxyAddress{}, serviceProgram);
    m_services->setOnlineEngine(online.choice);
    if (ServiceProcess* service = m_services->builtInService())
        connect(service, &ServiceProcess::notice, this, &TranslationSession::notice);
}

void TranslationSession::begin()
{
    // The flag is set before the work starts, so a nested call returns here too.
    if (std::exchange(m_begun, true))
        return;
    m_proxy->readPassword();
    if (const std::optional<PendingSecret> pending = std::exchange(m_secretToRead, std::nullopt)) {
        m_secret = std::make_unique<StoredSecret>(m_settingsPath, pending->key, pending->entry, pending->value);
        // A secret known at once is handed over directly, because a signal sent before the
        // connection was made would be missed.
        if (m_secret->isKnown()) {
            m_services->setOnlineSecret(m_secret->secret());
        } else {
            connect(m_secret.get(), &StoredSecret::known, this,
                    [this](const QString& secret) { m_services->setOnlineSecret(secret); });
        }
    }
    m_services->startBuiltInService();
}

TranslationRequests& TranslationSession::client()
{
    begin();
    // m_client is set only at the end, so when the service or the network module throws, the next
    // call tries again.
    if (!m_client) {
        std::optional<BuiltInServiceEndpoint> builtIn;
        if (ServiceProcess* service = m_services->builtInService())
            builtIn = service->endpoint();
        m_client = TheNetworkModule().translationRequests(m_services->settings(), std::move(builtIn), m_appliedProxy);
    }
    return *m_client;
}

// Defaulted here because the header only declares the types its unique_ptr members point to, and
// deleting them needs the full definitions.
TranslationSession::~TranslationSession() = default;

void TranslationSession::applyProxy()
{
    // Kept as well as passed on: a client made later gets it from client().
    m_appliedProxy = m_proxy->proxy();
    if (m_client)
        m_client->setWebFormProxy(m_appliedProxy);
    m_services->setUpstreamProxy(m_appliedProxy);
}

QFuture<OnlineTestOutcome> TranslationSession::testOnlineEngine(const OnlineEngineChoice& choice)
{
    // Uses the proxy as it stands now, which may differ from the one last applied.
    return TheNetworkModule().testOnlineEngine(choice, m_proxy->proxy());
}

QFuture<ServerModelsOutcome> TranslationSession::listServerModels(const OnlineEngineChoice& choice)
{
    return TheNetworkModule().listServerModels(choice, m_proxy->proxy());
}

QFuture<QList<LocalModelServer>> TranslationSession::findLocalModelServers()
{
    return TheNetworkModule().findLocalModelServers(m_localModelPlaces, kLocalModelServerTimeoutMs);
}

bool TranslationSession::usesBuiltInService() const
{
    return m_services->builtInService() != nullptr;
}

const OnlineEngineChoice& TranslationSession::onlineEngine() const
{
    return m_services->onlineEngine();
}

void TranslationSession::waitForOnlineSecret()
{
    // m_secret is created only in begin(); without one there is nothing to wait for.
    begin();
    if (m_secret)
        m_secret->waitUntilKnown();
}

void TranslationSession::chooseOnlineEngine(const OnlineEngineChoice& choice)
{
    OnlineEngineChoice chosen = choice;
    // Choosing the same engine again without entering a secret must not lose the one in use.
    if (!chosen.secret && chosen.engine == onlineEngine().engine && onlineEngine().secret)
        chosen.secret = onlineEngine().secret; // kept: the one in use already
    // Comes before any change in memory, so a throw here leaves the running choice as it was.
    WriteOnlineEngine(m_settingsPath, chosen);
    // Looks in the file just written, since m_ini still holds the start-up state.
    if (!chosen.secret)
        chosen.secret = SecretOf(chosen, IniFile::load(m_settingsPath));
    // The secret read at start-up no longer matters.
    m_secretToRead.reset();
    // With the pending entry gone, a later begin() reads no old secret. Destroying the reader also
    // drops its connection, so a late answer cannot replace the new one.
    m_secret.reset();
    m_services->setOnlineEngine(chosen);
}
