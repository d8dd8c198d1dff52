#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

class OnlineEngine;
class QSocketNotifier;
class ServiceEngines;

// The service's end of the desktop program's control pipe (its standard input): the
// online engine, its secret and its proxy as the program's user chooses them, each
// acknowledged on the standard output once in force. When the pipe closes, the program
// has ended (or was killed): the service quits with it.
class ControlChannel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlChannel)

public:
    // Reads the first line, the token, waiting for it; nullopt when the pipe closes first
    // or the line is something else.
    static std::optional<QByteArray> readToken(int fd);

    // Watches fd from the event loop and applies what arrives to engines.
    ControlChannel(int fd, ServiceEngines& engines, QObject* parent = nullptr);
    ~ControlChannel() override;

Q_SIGNALS:
    // The other end has closed.
    void closed();

private:
    void readAvailable();
    // Applies a line and says so on the standard output.
    void apply(const QByteArray& line);
    void applyMessage(const QByteArray& line);

    int m_fd;
    ServiceEngines& m_engines;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending; // a line not yet complete
    std::shared_ptr<OnlineEngine> m_online;
};
