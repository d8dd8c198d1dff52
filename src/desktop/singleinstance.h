#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DesktopInterface;

// One program per user session. The first program owns the application ID as its name on
// the session bus, with its interface there (where other programs and the desktop find
// it), or, without a bus, a local socket in the user's runtime folder; a later start hands
// its request over to it (show the window, translate the selection) and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Channel
    {
        SessionBus,  // the session bus when there is one, else the local socket
        LocalSocket, // the local socket only
    };
    enum class Request
    {
        Show,
        TranslateSelection,
    };

    explicit SingleInstance(DesktopInterface& exported, Channel channel = Channel::SessionBus,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the program of this session. False when another one is already.
    bool claim();
    // Hands the request to the program of this session; false when none answered. An error
    // it answers with (busy) is in *error.
    bool handOver(Request request, QString* error = nullptr) const;

    // The local socket's name (a path in the runtime folder).
    static QString socketName();

private:
    bool claimBus();
    bool claimSocket();
    bool usesBus() const;

    DesktopInterface& m_exported;
    Channel m_channel;
    bool m_ownsBusName = false;
    std::unique_ptr<QObject> m_server; // the local socket's, from the network module
};
