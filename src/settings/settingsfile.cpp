#include "settings/settingsfile.h"

#include "settings/inifile.h"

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
    const QString section = QStringLiteral("Services");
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
