#pragma once

#include "settings/onlineenginechoice.h"

#include <QString>

class IniFile;

// Where the program keeps its settings: System.ini in the user's own configuration
// folder ($XDG_CONFIG_HOME/tramlex), never in a folder that other users can write.
QString SettingsFilePath();
QString SettingsDirPath();

// Addresses of the two translation services, the overall deadline of a request, and the
// online engine chosen for the built-in service. Read from section "Services"; the program
// writes the online engine there (see WriteOnlineEngine) and moves a secret written in
// clear into the keyring (see StoredSecret). A service left unnamed (empty) is served by
// the program's built-in service.
struct ServiceSettings
{
    QString jsonServiceHost; // host[:port] of the JSON language service
    QString webFormHost;     // host[:port] of the translation web form
    int requestTimeoutMs = 30000;
    // How long the built-in service keeps an offline direction's programs without a
    // request, in seconds (0: as long as it runs); -1: the service's own default.
    int offlineIdleSeconds = -1;
    // The online engine that the built-in service asks for directions no offline engine
    // covers (none: offline only), and its secret's line as the file holds it.
    OnlineEngineChoice online;
    QString storedSecret;
};

inline constexpr int kDefaultRequestTimeoutMs = 30000;

ServiceSettings LoadServiceSettings(const IniFile& ini);
