#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One program per user session. The first program owns the application ID as its name on
// the session bus (where other programs and the desktop find it) or, without a bus, a
// local socket in the user's runtime folder; a later start hands over to it (it shows,
// raises and activates its window) and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.tramlex.Tramlex")

public:
    enum class Channel
    {
        SessionBus,  // the session bus when there is one, else the local socket
        LocalSocket, // the local socket only
    };

    explicit SingleInstance(Channel channel = Channel::SessionBus, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the program of this session. False when another one is already.
    bool claim();
    // Asks the program of this session to show its window; false when none answered.
    bool handOver() const;

    // The object path of the program on the session bus.
    static QString objectPath();
    // The local socket's name (a path in the runtime folder).
    static QString socketName();

public Q_SLOTS:
    // Shows, raises and activates the window (from the notification area too).
    void Show();

Q_SIGNALS:
    void showRequested();

private:
    bool claimBus();
    bool claimSocket();
    bool usesBus() const;

    Channel m_channel;
    bool m_ownsBusName = false;
    std::unique_ptr<QLocalServer> m_server;
};
