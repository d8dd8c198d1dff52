#pragma once

#include "service/onlineengines.h"

#include <QString>

#include <optional>

class IniFile;

// The online engine the user chose for the directions no offline engine covers, as
// section Services of the settings file keeps it (the keys of the engine's row of
// OnlineEngineTypes()). Nothing goes online until one is chosen.
struct OnlineEngineChoice
{
    QString engine;      // the id of a row of OnlineEngineTypes(); empty: offline only
    QString address;     // base address; needed by an engine without a documented one, and then
                         // shown by the dialog; the others' is a setting the dialog does not show
                         // (empty: the documented endpoint)
    QString freeAddress; // the free API's, for an engine that has one; empty: the documented endpoint
    QString account;     // the account the engine's row asks for (MyMemory: the e-mail; Baidu: the APP ID)
    // The secret the engine's row asks for (an API key, DeepL's auth key, Baidu's secret
    // key). Nothing: keep what is stored for this engine.
    std::optional<QString> secret;
    QString model = {}; // the model that translates, for an engine whose row asks for one

    bool isOnline() const { return !engine.isEmpty(); }
    // The engine's row; nullptr offline.
    const OnlineEngineType* type() const { return OnlineEngineTypeNamed(engine); }
    friend bool operator==(const OnlineEngineChoice&, const OnlineEngineChoice&) = default;
};

// The choice as the file holds it. A file that names no engine but names an online server
// (UpstreamUrl, as before engines could be chosen) has chosen that server. storedSecret is
// the secret's line as it stands: the secret in clear, a keyring marker, or empty; the
// choice's secret is left unset.
struct StoredOnlineEngine
{
    OnlineEngineChoice choice;
    QString storedSecret;
};
StoredOnlineEngine ReadOnlineEngine(const IniFile& ini);
// What the file holds for one engine, chosen or not (to fill a dialog's fields).
StoredOnlineEngine ReadOnlineEngineValues(const IniFile& ini, const QString& engine);

// Stores the choice: its secret into the keyring, the rest into section Services, the file
// replaced atomically with every other line as it was. Throws TramlexError when the
// keyring or the file cannot take it; nothing changes then. The entry the file named
// before is removed once the file no longer names it.
void WriteOnlineEngine(const QString& path, const OnlineEngineChoice& choice);

// The secret a choice uses: its own, or the one stored for its engine (read from the
// keyring, modally; empty when there is none).
QString SecretOf(const OnlineEngineChoice& choice, const IniFile& ini);
