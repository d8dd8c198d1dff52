#pragma once

#include <QString>

class IniFile;

// Where the program keeps its settings: System.ini in the user's own configuration
// folder ($XDG_CONFIG_HOME/tramlex), never in a folder that other users can write.
QString SettingsFilePath();
QString SettingsDirPath();

// Addresses of the two translation services and the overall deadline of a request, read
// from section "Services" (which also holds the online engine chosen for the built-in
// service: see ReadOnlineEngine). A service left unnamed (empty) is served by the
// program's built-in service.
struct ServiceSettings
{
    QString jsonServiceHost; // host[:port] of the JSON language service
    QString webFormHost;     // host[:port] of the translation web form
    int requestTimeoutMs = 30000;
    // How long the built-in service keeps an offline direction's programs without a
    // request, in seconds (0: as long as it runs); -1: the service's own default.
    int offlineIdleSeconds = -1;
};

inline constexpr int kDefaultRequestTimeoutMs = 30000;

ServiceSettings LoadServiceSettings(const IniFile& ini);
