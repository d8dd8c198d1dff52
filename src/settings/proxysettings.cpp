#include "settings/proxysettings.h"

#include "core/errors.h"
#include "settings/inifile.h"
#include "settings/keyring.h"

namespace {

const QString kIsProxy = QStringLiteral("IsProxy");
const QString kIsIeProxy = QStringLiteral("IsIEProxy");
const QString kServer = QStringLiteral("ProxyServer");
const QString kPort = QStringLiteral("ProxyPort");
const QString kUserName = QStringLiteral("ProxyUserName");
const QString kPassword = QStringLiteral("proxyPwd");

const QString kMarkerPrefix = QStringLiteral("keyring:tramlex/");
// The password goes to one of two entries in turn, so that the entry the file still
// names stays intact until the new file is in place.
const QString kEntries[2] = {QStringLiteral("ProxyInfo/proxyPwd-1"), QStringLiteral("ProxyInfo/proxyPwd-2")};

void RemoveQuietly(const QString& entry)
{
    try {
        Keyring::Remove(entry);
    } catch (const TramlexError&) {
        // The entry stays in the keyring, still protected; the file no longer names it.
    }
}

} // namespace

StoredProxy ReadProxySection(const IniFile& ini)
{
    const QString section = QString::fromUtf16(kProxySection);
    const auto text = [&](const QString& key) { return ini.value(section, key).value_or(QString()); };
    StoredProxy stored;
    stored.isProxy = ParseProfileInt(text(kIsProxy), 0) != 0;
    stored.isIeProxy = ParseProfileInt(text(QStringLiteral("IsIeProxy")), 0) != 0;
    stored.server = text(kServer);
    stored.port = ParseProfileInt(text(kPort), 0);
    stored.userName = text(kUserName);
    const QString password = text(kPassword);
    stored.keyringEntry = KeyringEntryOf(password);
    if (!stored.keyringEntry)
        stored.clearPassword = password;
    return stored;
}

QString KeyringMarker(const QString& entry)
{
    return kMarkerPrefix + entry;
}

std::optional<QString> KeyringEntryOf(const QString& value)
{
    if (!value.startsWith(kMarkerPrefix) || value.size() == kMarkerPrefix.size())
        return std::nullopt;
    return value.mid(kMarkerPrefix.size());
}

void WriteProxySettings(const QString& path, const ProxyInput& input)
{
    const QString unableToWrite = QStringLiteral("Unable to write to %1").arg(path);
    bool readable = true;
    IniFile ini = IniFile::load(path, &readable);
    if (!readable)
        throw TramlexError(unableToWrite); // rewriting it would lose what it holds

    const QString section = QString::fromUtf16(kProxySection);
    const std::optional<QString> oldEntry = KeyringEntryOf(ini.value(section, kPassword).value_or(QString()));
    std::optional<QString> newEntry;
    if (!input.password.isEmpty()) {
        newEntry = oldEntry == kEntries[0] ? kEntries[1] : kEntries[0];
        Keyring::Store(*newEntry, input.password);
    }

    ini.setValue(section, kIsProxy, input.isProxy ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(section, kIsIeProxy, input.isIeProxy ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(section, kServer, input.server);
    ini.setValue(section, kPort, input.port);
    ini.setValue(section, kUserName, input.userName);
    ini.setValue(section, kPassword, newEntry ? KeyringMarker(*newEntry) : QString());
    if (const auto failure = ini.trySave(path)) {
        if (newEntry)
            RemoveQuietly(*newEntry);
        throw TramlexError(failure->explained ? failure->reason : unableToWrite);
    }
    if (oldEntry && oldEntry != newEntry)
        RemoveQuietly(*oldEntry);
}

ProxyAddress ProxyFor(bool isProxy, const QString& server, int port, const QString& userName, const QString& password)
{
    if (!isProxy || server.isEmpty())
        return {};
    const quint16 safePort = port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
    return {server, safePort, userName, password};
}
