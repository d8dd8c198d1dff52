#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace QKeychain {
class ReadPasswordJob;
}

// The program's secrets in the desktop's keyring (the Secret Service), under the
// program's own service name. The keyring works asynchronously; these calls wait for
// its answer modally (see ModalWait), up to a deadline long enough for the desktop's
// unlock prompt of a locked keyring.
namespace Keyring {

// Stores the secret under the entry name. Throws TramlexError when the keyring cannot
// be reached or refuses; nothing is then stored anywhere else.
void Store(const QString& entry, const QString& secret);

// Removes the entry; an entry that does not exist is fine. Throws TramlexError when the
// keyring cannot be reached.
void Remove(const QString& entry);

// The secret of the entry, or nothing when it is missing or cannot be read.
std::optional<QString> Read(const QString& entry);

// Starts storing the secret and returns at once; done(true) follows once the keyring has
// it, done(false) when it refused or did not answer. Nothing is called once context is gone.
void StoreInBackground(const QString& entry, const QString& secret, QObject* context,
                       std::function<void(bool stored)> done);

// Starts removing the entry and returns at once; whatever the keyring answers is ignored.
void RemoveInBackground(const QString& entry);

// Deadline of one keyring operation (default one minute).
void SetTimeoutMs(int timeoutMs);
int TimeoutMs();

} // namespace Keyring

// How a line of the settings file names a keyring entry in place of a secret
// ("keyring:tramlex/ENTRY"), and the entry a line's value names (nothing when the value is
// a secret in clear).
QString KeyringMarker(const QString& entry);
std::optional<QString> KeyringEntryOf(const QString& value);

// Reads one secret in the background, so that start-up does not wait for the keyring.
class PendingSecretRead final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PendingSecretRead)

public:
    explicit PendingSecretRead(const QString& entry, QObject* parent = nullptr);
    ~PendingSecretRead() override;

    bool isFinished() const { return m_finished; }
    // The secret once finished; empty when the entry is missing or cannot be read.
    const QString& secret() const { return m_secret; }
    // Waits modally until the read has finished or the deadline passed.
    void waitForFinished();

Q_SIGNALS:
    void finished();

private:
    void onJobFinished();

    QKeychain::ReadPasswordJob* m_job = nullptr;
    QString m_secret;
    bool m_finished = false;
};
