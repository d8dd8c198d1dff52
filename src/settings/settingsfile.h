#pragma once

#include <QString>

class IniFile;

// Where the program keeps its settings: System.ini in the user's own configuration
// folder ($XDG_CONFIG_HOME/tramlex), never in a folder that other users can write.
QString SettingsFilePath();
QString SettingsDirPath();

// Addresses of the two translation services and the overall deadline of a request.
// Read from section "Services"; the program writes only UpstreamApiKey there, when it
// moves a key written in clear into the keyring (see UpstreamApiKey). A service left
// unnamed (empty) is served by the program's built-in service.
struct ServiceSettings
{
    QString jsonServiceHost; // host[:port] of the JSON language service
    QString webFormHost;     // host[:port] of the translation web form
    int requestTimeoutMs = 30000;
    // The online translation server that the built-in service asks for directions no
    // offline engine covers, and its key (both empty: none).
    QString upstreamUrl;
    QString upstreamApiKey;
};

inline constexpr int kDefaultRequestTimeoutMs = 30000;

ServiceSettings LoadServiceSettings(const IniFile& ini);
