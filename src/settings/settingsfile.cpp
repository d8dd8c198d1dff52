#include "settings/settingsfile.h"

#include "core/errors.h"
#include "settings/inifile.h"
#include "settings/keyring.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString SettingsDirPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tramlex");
}

QString SettingsFilePath()
{
    return SettingsDirPath() + QStringLiteral("/System.ini");
}

ServiceSettings LoadServiceSettings(const IniFile& ini)
{
    const QString section = QString::fromUtf16(kServicesSection);
    ServiceSettings settings;
    settings.jsonServiceHost = ini.value(section, QStringLiteral("JsonServiceHost")).value_or(QString()).trimmed();
    settings.webFormHost = ini.value(section, QStringLiteral("WebFormHost")).value_or(QString()).trimmed();
    const int timeout = ParseProfileInt(ini.value(section, QStringLiteral("RequestTimeoutMs"), QString()), 0);
    settings.requestTimeoutMs = timeout > 0 ? timeout : kDefaultRequestTimeoutMs;
    settings.offlineIdleSeconds =
        ParseProfileInt(ini.value(section, QStringLiteral("OfflineIdleSeconds"), QString()), -1);
    if (settings.offlineIdleSeconds < 0)
        settings.offlineIdleSeconds = -1;
    return settings;
}

namespace {

void RemoveQuietly(const QString& entry)
{
    try {
        Keyring::Remove(entry);
    } catch (const TramlexError&) {
        // The entry stays in the keyring, still protected; no file names it.
    }
}

} // namespace

void SettingsEdit::setSecret(const QString& section, const QString& key, const std::array<QString, 2>& entries,
                             const QString& secret)
{
    const std::optional<QString> current = KeyringEntryOf(m_ini.value(section, key).value_or(QString()).trimmed());
    QString marker;
    if (!secret.isEmpty()) {
        const QString entry = current == entries[0] ? entries[1] : entries[0];
        Keyring::Store(entry, secret); // throws: nothing written yet
        m_stored.append(entry);
        marker = KeyringMarker(entry);
    }
    if (current)
        m_replaced.append(*current);
    m_ini.setValue(section, key, marker);
}

void EditSettingsFile(const QString& path, const std::function<void(SettingsEdit&)>& edit)
{
    const QString unableToWrite = QCoreApplication::translate("Settings", "Unable to write to %1").arg(path);
    bool readable = true;
    IniFile ini = IniFile::load(path, &readable);
    if (!readable)
        throw TramlexError(unableToWrite); // rewriting it would lose what it holds
    SettingsEdit change(ini);
    // The entries stored for a file that is not written are named nowhere.
    const auto rollBack = [&change] {
        for (const QString& entry : change.m_stored)
            RemoveQuietly(entry);
    };
    std::optional<IniFile::SaveFailure> failure;
    try {
        edit(change);
        if (change.m_discarded) {
            rollBack();
            return;
        }
        failure = ini.trySave(path);
    } catch (...) {
        rollBack();
        throw;
    }
    if (failure) {
        rollBack();
        throw TramlexError(failure->explained ? failure->reason : unableToWrite);
    }
    for (const QString& entry : change.m_replaced) {
        if (!change.m_stored.contains(entry))
            RemoveQuietly(entry);
    }
}
