#include "settings/upstreamkey.h"

#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/proxysettings.h"

namespace {

const QString kSection = QStringLiteral("Services");
const QString kKey = QStringLiteral("UpstreamApiKey");

} // namespace

UpstreamApiKey::UpstreamApiKey(const QString& settingsPath, const QString& value, QObject* parent) : QObject(parent)
{
    if (value.isEmpty())
        return;
    if (const std::optional<QString> entry = KeyringEntryOf(value)) {
        m_known = false;
        m_read = std::make_unique<PendingSecretRead>(*entry);
        connect(m_read.get(), &PendingSecretRead::finished, this, [this] {
            m_key = m_read->secret();
            m_known = true;
            Q_EMIT known(m_key);
        });
        return;
    }
    m_key = value;
    moveIntoKeyring(settingsPath);
}

UpstreamApiKey::~UpstreamApiKey() = default;

void UpstreamApiKey::moveIntoKeyring(const QString& settingsPath)
{
    const QString entry = QString::fromUtf16(kUpstreamKeyEntry);
    Keyring::StoreInBackground(entry, m_key, this, [this, settingsPath, entry](bool stored) {
        if (!stored) {
            Q_EMIT moveFinished(false); // no keyring: the key stays where the user wrote it
            return;
        }
        // The file is read again: it may have changed since start-up.
        bool readable = true;
        IniFile ini = IniFile::load(settingsPath, &readable);
        const bool unchanged = readable && ini.value(kSection, kKey).value_or(QString()).trimmed() == m_key;
        if (unchanged) {
            ini.setValue(kSection, kKey, KeyringMarker(entry));
            if (ini.save(settingsPath)) {
                Q_EMIT moveFinished(true);
                return;
            }
        }
        // The file keeps the clear key; the keyring must not hold a copy nobody names.
        Keyring::RemoveInBackground(entry);
        Q_EMIT moveFinished(false);
    });
}
