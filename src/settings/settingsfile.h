#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class IniFile;

// Where the program keeps its settings: System.ini in the user's own configuration
// folder ($XDG_CONFIG_HOME/tramlex), never in a folder that other users can write.
QString SettingsFilePath();
QString SettingsDirPath();

// Reads the settings file at path, lets edit change it, and writes it back at once (see
// IniFile::trySave), every line edit leaves alone as it was. Throws TramlexError, worded
// in the interface language, when the file exists but cannot be read (rewriting it would
// lose what it holds), when it cannot be written, or with what edit threw: the file, and
// the keyring entries it names, then stay as they were.
class SettingsEdit;
void EditSettingsFile(const QString& path, const std::function<void(SettingsEdit&)>& edit);

// One change of the settings file as EditSettingsFile makes it.
class SettingsEdit
{
public:
    IniFile& ini() { return m_ini; }

    // The secret of a line: stored in the keyring under whichever of the two entries the
    // line does not name now (so that the one it names stays intact until the new file is
    // in place), and the line set to name it; an empty secret empties the line. Throws
    // TramlexError when the keyring cannot take it. Once the file is written, the entry
    // the line named before is removed; when it is not, the new one is.
    void setSecret(const QString& section, const QString& key, const std::array<QString, 2>& entries,
                   const QString& secret);

    // Nothing is written: what edit found makes the change moot.
    void discard() { m_discarded = true; }

private:
    friend void EditSettingsFile(const QString& path, const std::function<void(SettingsEdit&)>& edit);
    explicit SettingsEdit(IniFile& ini) : m_ini(ini) {}

    IniFile& m_ini;
    QStringList m_stored;   // entries stored by this edit
    QStringList m_replaced; // entries the file no longer names once it is written
    bool m_discarded = false;
};

// The sections of the settings file that more than one part of the program reads.
inline constexpr char16_t kServicesSection[] = u"Services";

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
