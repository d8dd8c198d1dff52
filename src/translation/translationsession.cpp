#include "translation/translationsession.h"

#include "core/errors.h"
#include "core/networkexchange.h"
#include "settings/onlineenginechoice.h"
#include "settings/proxystate.h"
#include "settings/settingsfile.h"
#include "settings/storedsecret.h"
#include "translation/serviceconnection.h"
#include "translation/serviceprocess.h"
#include "translation/translationclient.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>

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
    ServiceSettings services = LoadServiceSettings(m_ini);
    if (const auto keys = OnlineEngineKeysFor(services.online.engine); keys && !keys->secret.isEmpty()) {
        // Read (or moved into the keyring) by begin(); the service waits for it meanwhile.
        m_secretToRead = PendingSecret{keys->secret, keys->entry, services.storedSecret};
        services.online.secret.reset();
    } else {
        services.online.secret = QString();
    }
    m_services = std::make_unique<ServiceConnection>(std::move(services), ProxyAddress{}, serviceProgram);
    m_client = std::make_unique<TranslationClient>([this]() -> QNetworkAccessManager& { return jsonHttp(); },
                                                   [this]() -> QNetworkAccessManager& { return webFormHttp(); },
                                                   m_services->settings());
    if (ServiceProcess* service = m_services->builtInService()) {
        m_client->useBuiltInService(service->endpoint());
        connect(service, &ServiceProcess::notice, this, &TranslationSession::notice);
    }
}

void TranslationSession::begin()
{
    if (std::exchange(m_begun, true))
        return;
    m_proxy->readPassword();
    if (const std::optional<PendingSecret> pending = std::exchange(m_secretToRead, std::nullopt)) {
        m_secret = std::make_unique<StoredSecret>(m_settingsPath, pending->key, pending->entry, pending->value);
        if (m_secret->isKnown()) {
            m_services->setOnlineSecret(m_secret->secret());
        } else {
            connect(m_secret.get(), &StoredSecret::known, this,
                    [this](const QString& secret) { m_services->setOnlineSecret(secret); });
        }
    }
    m_services->startBuiltInService();
}

QNetworkAccessManager& TranslationSession::jsonHttp()
{
    if (!m_jsonHttp) {
        m_jsonHttp = new QNetworkAccessManager(this);
        m_jsonHttp->setObjectName(QStringLiteral("FHttpReq"));
    }
    return *m_jsonHttp;
}

QNetworkAccessManager& TranslationSession::webFormHttp()
{
    if (!m_webFormHttp) {
        m_webFormHttp = new QNetworkAccessManager(this);
        m_webFormHttp->setObjectName(QStringLiteral("IdHTTP1"));
        m_webFormHttp->setCookieJar(new QNetworkCookieJar(m_webFormHttp));
        m_webFormHttp->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_webFormHttp->setProxy(NetworkProxyFor(m_appliedProxy));
    }
    return *m_webFormHttp;
}

TranslationClient& TranslationSession::client()
{
    begin();
    return *m_client;
}

TranslationSession::~TranslationSession() = default;

void TranslationSession::applyProxy()
{
    m_appliedProxy = m_proxy->proxy();
    if (m_webFormHttp)
        m_webFormHttp->setProxy(NetworkProxyFor(m_appliedProxy));
    m_services->setUpstreamProxy(m_appliedProxy);
}

bool TranslationSession::usesBuiltInService() const
{
    return m_services->builtInService() != nullptr;
}

const OnlineEngineChoice& TranslationSession::onlineEngine() const
{
    return m_services->settings().online;
}

void TranslationSession::waitForOnlineSecret()
{
    begin();
    if (m_secret)
        m_secret->waitUntilKnown();
}

void TranslationSession::chooseOnlineEngine(const OnlineEngineChoice& choice)
{
    OnlineEngineChoice chosen = choice;
    if (!chosen.secret && chosen.engine == onlineEngine().engine && onlineEngine().secret)
        chosen.secret = onlineEngine().secret; // kept: the one in use already
    WriteOnlineEngine(m_settingsPath, chosen);
    if (!chosen.secret)
        chosen.secret = SecretOf(chosen, IniFile::load(m_settingsPath));
    // The secret read at start-up no longer matters.
    m_secretToRead.reset();
    m_secret.reset();
    m_services->setOnlineEngine(chosen);
}
