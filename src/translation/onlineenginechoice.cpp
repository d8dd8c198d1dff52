#include "translation/onlineenginechoice.h"

#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/settingsfile.h"

namespace {

const QString kSection = QString::fromUtf16(kServicesSection);
const QString kEngineKey = QStringLiteral("OnlineEngine");
const QString kOfflineOnly = QStringLiteral("none");

QString text(const IniFile& ini, const QString& key)
{
    return key.isEmpty() ? QString() : ini.value(kSection, key).value_or(QString()).trimmed();
}

} // namespace

StoredOnlineEngine ReadOnlineEngineValues(const IniFile& ini, const QString& engine)
{
    StoredOnlineEngine stored;
    const OnlineEngineType* type = OnlineEngineTypeNamed(engine);
    if (!type)
        return stored;
    stored.choice.engine = type->id;
    stored.choice.address = text(ini, type->addressKey);
    stored.choice.freeAddress = text(ini, type->freeAddressKey);
    stored.choice.account = text(ini, type->accountKey);
    stored.choice.model = text(ini, type->modelKey);
    stored.storedSecret = text(ini, type->secretKey);
    return stored;
}

StoredOnlineEngine ReadOnlineEngine(const IniFile& ini)
{
    QString engine = text(ini, kEngineKey).toLower();
    const OnlineEngineType& server = *OnlineEngineTypeOf(OnlineEngineKind::LibreTranslate);
    if (engine.isEmpty() && !text(ini, server.addressKey).isEmpty())
        engine = server.id;
    // "none", or a name this version does not know: nothing goes online.
    return ReadOnlineEngineValues(ini, engine);
}

void WriteOnlineEngine(const QString& path, const OnlineEngineChoice& choice)
{
    EditSettingsFile(path, [&choice](SettingsEdit& edit) {
        IniFile& ini = edit.ini();
        const OnlineEngineType* type = choice.type();
        ini.setValue(kSection, kEngineKey, type ? QString(type->id) : kOfflineOnly);
        if (!type)
            return; // the other engines' values stay for a later choice
        if (!type->secretKey.isEmpty() && choice.secret) {
            const QString entry = type->keyringEntry;
            edit.setSecret(kSection, type->secretKey, {entry, entry + QStringLiteral("-2")}, *choice.secret);
        }
        // A base address the dialog does not show is kept as the file has it.
        if (type->namedByAddress() || !choice.address.isEmpty())
            ini.setValue(kSection, type->addressKey, choice.address);
        if (!type->freeAddressKey.isEmpty() && !choice.freeAddress.isEmpty())
            ini.setValue(kSection, type->freeAddressKey, choice.freeAddress);
        if (!type->accountKey.isEmpty())
            ini.setValue(kSection, type->accountKey, choice.account);
        if (!type->modelKey.isEmpty())
            ini.setValue(kSection, type->modelKey, choice.model);
    });
}

QString SecretOf(const OnlineEngineChoice& choice, const IniFile& ini)
{
    if (choice.secret)
        return *choice.secret;
    const QString stored = ReadOnlineEngineValues(ini, choice.engine).storedSecret;
    if (const std::optional<QString> entry = KeyringEntryOf(stored))
        return Keyring::Read(*entry).value_or(QString());
    return stored;
}
