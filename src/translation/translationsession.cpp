#include "translation/translationsession.h"

#include "service/serviceconnection.h"
#include "settings/proxystate.h"
#include "settings/settingsfile.h"
#include "settings/upstreamkey.h"
#include "translation/translationclient.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>

TranslationSession::TranslationSession(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_ini(IniFile::load(settingsPath)), m_jsonHttp(new QNetworkAccessManager(this)),
      m_webFormHttp(new QNetworkAccessManager(this)), m_proxy(std::make_unique<ProxyState>())
{
    m_webFormHttp->setObjectName(QStringLiteral("IdHTTP1"));
    m_webFormHttp->setCookieJar(new QNetworkCookieJar(m_webFormHttp));
    m_webFormHttp->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_webFormHttp->setProxy(QNetworkProxy::NoProxy);

    ServiceSettings services = LoadServiceSettings(m_ini);
    m_apiKey = std::make_unique<UpstreamApiKey>(settingsPath, services.upstreamApiKey);
    services.upstreamApiKey = m_apiKey->key();
    m_services = std::make_unique<ServiceConnection>(std::move(services));
    if (!m_apiKey->isKnown()) {
        m_services->expectUpstreamApiKey();
        connect(m_apiKey.get(), &UpstreamApiKey::known, this,
                [this](const QString& key) { m_services->setUpstreamApiKey(key); });
    }
    m_client = std::make_unique<TranslationClient>(*m_jsonHttp, *m_webFormHttp, m_services->settings());
    if (BuiltInServiceAccess* builtInHttp = m_services->builtInHttp())
        m_client->useBuiltInService(*builtInHttp);
}

TranslationSession::~TranslationSession() = default;

QString TranslationSession::startError() const
{
    return m_services->startError();
}

void TranslationSession::applyProxy()
{
    m_webFormHttp->setProxy(m_proxy->proxy());
    m_services->setUpstreamProxy(m_webFormHttp->proxy());
}
