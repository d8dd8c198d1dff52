#pragma once

#include "settings/proxysettings.h"

#include <QObject>
#include <QString>

#include <memory>

class IniFile;
class PendingSecretRead;

// The program's own proxy as it stands while the program runs: what the settings file
// held at start-up (its password read from the keyring in the background), then what the
// user last stored. Whoever sends requests through it listens to changed().
class ProxyState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProxyState)

public:
    explicit ProxyState(QObject* parent = nullptr);
    ~ProxyState() override;

    // Takes the state from section ProxyInfo. A password kept in the keyring joins the
    // state once readPassword() has had the keyring's answer; changed() then tells.
    void load(const IniFile& ini);
    // Starts reading the password kept in the keyring, once, in the background.
    void readPassword();
    // Replaces the state as it is held in memory (a keyring read still under way is dropped).
    void set(const ProxyInput& input);
    // Stores the state in the settings file at path and the keyring, then holds it (see
    // WriteProxySettings: on failure it throws TramlexError and nothing changes).
    void store(const QString& path, const ProxyInput& input);
    // Tells the users of the proxy to take it from now on.
    void apply();

    // Waits modally for the keyring's answer (starting the read when it has not started).
    void waitForPassword();

    // The state, the port as text as the dialog shows it.
    ProxyInput current() const;
    ProxyAddress proxy() const;

Q_SIGNALS:
    void changed();

private:
    bool m_isProxy = false;
    bool m_isIeProxy = false;
    QString m_server;
    int m_port = 0;
    QString m_userName;
    QString m_password;
    QString m_passwordEntry; // the keyring entry still to read
    std::unique_ptr<PendingSecretRead> m_pendingPassword;
};
