#pragma once

#include <QObject>
#include <QString>

#include <memory>

class PendingSecretRead;

// Keyring entry of the upstream API key.
inline constexpr char16_t kUpstreamKeyEntry[] = u"upstream-api-key";

// The online translation server's API key, as the settings file gives it (section
// Services, UpstreamApiKey): nothing, a key in clear, or a marker naming its keyring
// entry. Nothing here waits for the keyring:
// - a marker starts reading the keyring in the background; known() tells when it has
//   answered (the key is empty when the entry is missing or unreadable);
// - a key in clear is known at once and is moved into the keyring in the background:
//   once the keyring has it, only that line of the file is rewritten, as the marker, and
//   every other line stays as it was. When the keyring cannot be reached, the key stays
//   where the user put it.
class UpstreamApiKey final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpstreamApiKey)

public:
    // value: the file's UpstreamApiKey, trimmed; settingsPath: the file it came from.
    UpstreamApiKey(const QString& settingsPath, const QString& value, QObject* parent = nullptr);
    ~UpstreamApiKey() override;

    bool isKnown() const { return m_known; }
    const QString& key() const { return m_key; }

Q_SIGNALS:
    // The keyring's answer has come in (a marker only).
    void known(const QString& key);
    // The move of a clear key has ended: moved into the keyring with the file's line
    // rewritten, or left where it was.
    void moveFinished(bool moved);

private:
    void moveIntoKeyring(const QString& settingsPath);

    QString m_key;
    bool m_known = true;
    std::unique_ptr<PendingSecretRead> m_read;
};
