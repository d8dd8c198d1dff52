#include "settings/proxystate.h"

#include "settings/inifile.h"
#include "settings/keyring.h"

#include <utility>

ProxyState::ProxyState(QObject* parent) : QObject(parent) {}

ProxyState::~ProxyState() = default;

void ProxyState::load(const IniFile& ini)
{
    const StoredProxy stored = ReadProxySection(ini);
    m_pendingPassword.reset();
    m_passwordEntry.clear();
    m_isProxy = stored.isProxy;
    m_isIeProxy = stored.isIeProxy;
    m_server = stored.server;
    m_port = stored.port;
    m_userName = stored.userName;
    m_password = stored.clearPassword;
    m_passwordEntry = stored.keyringEntry.value_or(QString());
}

void ProxyState::readPassword()
{
    if (m_passwordEntry.isEmpty())
        return;
    // The keyring may take its time, or ask the user to unlock it: the program goes on,
    // and the password joins the proxy once it has been read.
    m_pendingPassword = std::make_unique<PendingSecretRead>(std::exchange(m_passwordEntry, QString()));
    connect(m_pendingPassword.get(), &PendingSecretRead::finished, this, [this] {
        m_password = m_pendingPassword->secret();
        apply();
    });
}

void ProxyState::set(const ProxyInput& input)
{
    m_pendingPassword.reset(); // the new state replaces whatever the keyring still had to say
    m_passwordEntry.clear();
    m_isProxy = input.isProxy;
    m_isIeProxy = input.isIeProxy;
    m_server = input.server;
    m_port = ParseProfileInt(input.port, 0);
    m_userName = input.userName;
    m_password = input.password;
}

void ProxyState::store(const QString& path, const ProxyInput& input)
{
    WriteProxySettings(path, input);
    set(input);
}

void ProxyState::apply()
{
    Q_EMIT changed();
}

void ProxyState::waitForPassword()
{
    readPassword();
    if (m_pendingPassword)
        m_pendingPassword->waitForFinished();
}

ProxyInput ProxyState::current() const
{
    return {m_isProxy, m_isIeProxy, m_server, QString::number(m_port), m_userName, m_password};
}

ProxyAddress ProxyState::proxy() const
{
    return ProxyFor(m_isProxy, m_server, m_port, m_userName, m_password);
}
