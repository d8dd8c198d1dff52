#include "settings/proxysettings.h"

#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/settingsfile.h"

namespace {

const QString kIsProxy = QStringLiteral("IsProxy");
const QString kIsIeProxy = QStringLiteral("IsIEProxy");
const QString kServer = QStringLiteral("ProxyServer");
const QString kPort = QStringLiteral("ProxyPort");
const QString kUserName = QStringLiteral("ProxyUserName");
const QString kPassword = QStringLiteral("proxyPwd");

// The keyring entries the password takes in turn.
const std::array<QString, 2> kEntries = {QStringLiteral("ProxyInfo/proxyPwd-1"),
                                         QStringLiteral("ProxyInfo/proxyPwd-2")};

QString Section()
{
    return QString::fromUtf16(kProxySection);
}

} // namespace

StoredProxy ReadProxySection(const IniFile& ini)
{
    const QString section = Section();
    const auto text = [&](const QString& key) { return ini.value(section, key).value_or(QString()); };
    StoredProxy stored;
    stored.isProxy = ParseProfileInt(text(kIsProxy), 0) != 0;
    stored.isIeProxy = ParseProfileInt(text(kIsIeProxy), 0) != 0;
    stored.server = text(kServer);
    stored.port = ParseProfileInt(text(kPort), 0);
    stored.userName = text(kUserName);
    const QString password = text(kPassword);
    stored.keyringEntry = KeyringEntryOf(password);
    if (!stored.keyringEntry)
        stored.clearPassword = password;
    return stored;
}

void WriteProxySettings(const QString& path, const ProxyInput& input)
{
    EditSettingsFile(path, [&input](SettingsEdit& edit) {
        const QString section = Section();
        IniFile& ini = edit.ini();
        ini.setValue(section, kIsProxy, input.isProxy ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(section, kIsIeProxy, input.isIeProxy ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(section, kServer, input.server);
        ini.setValue(section, kPort, input.port);
        ini.setValue(section, kUserName, input.userName);
        edit.setSecret(section, kPassword, kEntries, input.password);
    });
}

ProxyAddress ProxyFor(bool isProxy, const QString& server, int port, const QString& userName, const QString& password)
{
    if (!isProxy || server.isEmpty())
        return {};
    const quint16 safePort = port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
    return {server, safePort, userName, password};
}
