#include "translation/onlineenginechoice.h"

#include "core/errors.h"
#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/proxysettings.h"

#include <QCoreApplication>

namespace {

const QString kSection = QStringLiteral("Services");
const QString kEngineKey = QStringLiteral("OnlineEngine");
const QString kOfflineOnly = QStringLiteral("none");

QString text(const IniFile& ini, const QString& key)
{
    return key.isEmpty() ? QString() : ini.value(kSection, key).value_or(QString()).trimmed();
}

// A secret goes to one of two entries in turn, so that the entry the file still names
// stays intact until the new file is in place.
QString nextEntry(const QString& base, const std::optional<QString>& current)
{
    return current == base ? base + QStringLiteral("-2") : base;
}

void removeQuietly(const QString& entry)
{
    try {
        Keyring::Remove(entry);
    } catch (const TramlexError&) {
        // The entry stays in the keyring, still protected; the file no longer names it.
    }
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
    const QString unableToWrite = QCoreApplication::translate("Settings", "Unable to write to %1").arg(path);
    bool readable = true;
    IniFile ini = IniFile::load(path, &readable);
    if (!readable)
        throw TramlexError(unableToWrite); // rewriting it would lose what it holds

    const OnlineEngineType* type = choice.type();
    ini.setValue(kSection, kEngineKey, type ? QString(type->id) : kOfflineOnly);
    if (!type) {
        if (const auto failure = ini.trySave(path))
            throw TramlexError(failure->explained ? failure->reason : unableToWrite);
        return; // the other engines' values stay for a later choice
    }

    std::optional<QString> oldEntry;
    std::optional<QString> newEntry;
    if (!type->secretKey.isEmpty() && choice.secret) {
        oldEntry = KeyringEntryOf(text(ini, type->secretKey));
        if (!choice.secret->isEmpty()) {
            newEntry = nextEntry(type->keyringEntry, oldEntry);
            Keyring::Store(*newEntry, *choice.secret); // throws: nothing written yet
        }
        ini.setValue(kSection, type->secretKey, newEntry ? KeyringMarker(*newEntry) : QString());
    }
    // A base address the dialog does not show is kept as the file has it.
    if (type->namedByAddress() || !choice.address.isEmpty())
        ini.setValue(kSection, type->addressKey, choice.address);
    if (!type->freeAddressKey.isEmpty() && !choice.freeAddress.isEmpty())
        ini.setValue(kSection, type->freeAddressKey, choice.freeAddress);
    if (!type->accountKey.isEmpty())
        ini.setValue(kSection, type->accountKey, choice.account);
    if (const auto failure = ini.trySave(path)) {
        if (newEntry)
            removeQuietly(*newEntry);
        throw TramlexError(failure->explained ? failure->reason : unableToWrite);
    }
    if (oldEntry && oldEntry != newEntry)
        removeQuietly(*oldEntry);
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
