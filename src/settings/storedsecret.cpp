#include "settings/storedsecret.h"

#include "core/errors.h"
#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/settingsfile.h"

StoredSecret::StoredSecret(const QString& settingsPath, const QString& key, const QString& entry, const QString& value,
                           QObject* parent)
    : QObject(parent)
{
    if (value.isEmpty())
        return;
    if (const std::optional<QString> stored = KeyringEntryOf(value)) {
        m_known = false;
        m_read = std::make_unique<PendingSecretRead>(*stored);
        connect(m_read.get(), &PendingSecretRead::finished, this, [this] {
            m_secret = m_read->secret();
            m_known = true;
            Q_EMIT known(m_secret);
        });
        return;
    }
    m_secret = value;
    moveIntoKeyring(settingsPath, key, entry);
}

StoredSecret::~StoredSecret() = default;

void StoredSecret::waitUntilKnown()
{
    if (m_read && !m_known)
        m_read->waitForFinished();
}

void StoredSecret::moveIntoKeyring(const QString& settingsPath, const QString& key, const QString& entry)
{
    Keyring::StoreInBackground(entry, m_secret, this, [this, settingsPath, key, entry](bool stored) {
        if (!stored) {
            Q_EMIT moveFinished(false); // no keyring: the secret stays where the user wrote it
            return;
        }
        // The file is read again: it may have changed since start-up.
        bool written = false;
        try {
            EditSettingsFile(settingsPath, [this, &key, &entry, &written](SettingsEdit& edit) {
                const QString section = QString::fromUtf16(kServicesSection);
                if (edit.ini().value(section, key).value_or(QString()).trimmed() != m_secret)
                    return edit.discard();
                edit.ini().setValue(section, key, KeyringMarker(entry));
                written = true;
            });
        } catch (const TramlexError&) {
            written = false;
        }
        if (written) {
            Q_EMIT moveFinished(true);
            return;
        }
        // The file keeps the clear secret; the keyring must not hold a copy nobody names.
        Keyring::RemoveInBackground(entry);
        Q_EMIT moveFinished(false);
    });
}
