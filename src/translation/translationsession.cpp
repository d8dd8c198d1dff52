#include "translation/translationsession.h"

#include "core/errors.h"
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
      m_jsonHttp(new QNetworkAccessManager(this)), m_webFormHttp(new QNetworkAccessManager(this)),
      m_proxy(std::make_unique<ProxyState>())
{
    m_webFormHttp->setObjectName(QStringLiteral("IdHTTP1"));
    m_webFormHttp->setCookieJar(new QNetworkCookieJar(m_webFormHttp));
    m_webFormHttp->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_webFormHttp->setProxy(QNetworkProxy::NoProxy);

    ServiceSettings services = LoadServiceSettings(m_ini);
    if (const auto keys = OnlineEngineKeysFor(services.online.engine); keys && !keys->secret.isEmpty()) {
        m_secret = std::make_unique<StoredSecret>(settingsPath, keys->secret, keys->entry, services.storedSecret);
        if (m_secret->isKnown()) {
            services.online.secret = m_secret->secret();
        } else {
            connect(m_secret.get(), &StoredSecret::known, this,
                    [this](const QString& secret) { m_services->setOnlineSecret(secret); });
        }
    } else {
        services.online.secret = QString();
    }
    m_services =
        std::make_unique<ServiceConnection>(std::move(services), QNetworkProxy(QNetworkProxy::NoProxy), serviceProgram);
    m_client = std::make_unique<TranslationClient>(*m_jsonHttp, *m_webFormHttp, m_services->settings());
    if (ServiceProcess* service = m_services->builtInService()) {
        m_client->useBuiltInService(*service);
        connect(service, &ServiceProcess::notice, this, &TranslationSession::notice);
    }
}

void TranslationSession::startBuiltInService()
{
    m_services->startBuiltInService();
}

TranslationSession::~TranslationSession() = default;

void TranslationSession::applyProxy()
{
    m_webFormHttp->setProxy(m_proxy->proxy());
    m_services->setUpstreamProxy(m_webFormHttp->proxy());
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
    m_secret.reset();
    m_services->setOnlineEngine(chosen);
}
