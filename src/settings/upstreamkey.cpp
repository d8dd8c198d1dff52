#include "settings/upstreamkey.h"

#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/proxysettings.h"
#include "core/errors.h"

QString ProtectedUpstreamApiKey(const QString& settingsPath)
{
    const QString section = QStringLiteral("Services");
    const QString key = QStringLiteral("UpstreamApiKey");
    bool readable = true;
    IniFile ini = IniFile::load(settingsPath, &readable);
    const QString value = ini.value(section, key).value_or(QString()).trimmed();
    if (value.isEmpty())
        return {};
    if (const std::optional<QString> entry = KeyringEntryOf(value))
        return Keyring::Read(*entry).value_or(QString());
    if (!readable)
        return value;

    const QString entry = QString::fromUtf16(kUpstreamKeyEntry);
    try {
        Keyring::Store(entry, value);
    } catch (const TramlexError&) {
        return value; // no keyring: the key stays where the user wrote it
    }
    ini.setValue(section, key, KeyringMarker(entry));
    if (!ini.save(settingsPath)) {
        // The file keeps the clear key; the keyring must not hold a copy nobody names.
        try {
            Keyring::Remove(entry);
        } catch (const TramlexError&) {
        }
    }
    return value;
}
