#include "desktop/singleinstance.h"

#include "desktop/desktopbus.h"
#include "desktop/desktopinterface.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int kAnswerMs = 5000;

// The requests as the local socket carries them, one line each.
constexpr char kShowLine[] = "show";
constexpr char kTranslateSelectionLine[] = "translate-selection";

} // namespace

SingleInstance::SingleInstance(DesktopInterface& exported, Channel channel, QObject* parent)
    : QObject(parent), m_exported(exported), m_channel(channel)
{
}

SingleInstance::~SingleInstance()
{
    if (m_ownsBusName) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(DesktopBus::objectPath());
        bus.unregisterService(DesktopBus::serviceName());
    }
}

QString SingleInstance::socketName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + DesktopBus::serviceName() + QStringLiteral(".socket");
}

bool SingleInstance::usesBus() const
{
    return m_channel == Channel::SessionBus && QDBusConnection::sessionBus().isConnected();
}

bool SingleInstance::claim()
{
    return usesBus() ? claimBus() : claimSocket();
}

bool SingleInstance::claimBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object first, so that a call that finds the name finds the object too.
    if (!bus.registerObject(DesktopBus::objectPath(), &m_exported, QDBusConnection::ExportAllSlots))
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(DesktopBus::serviceName(), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    m_ownsBusName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_ownsBusName)
        bus.unregisterObject(DesktopBus::objectPath());
    return m_ownsBusName;
}

bool SingleInstance::claimSocket()
{
    // The runtime folder is the user's own (mode 0700), so the socket is too. (Qt's access
    // options would create the socket elsewhere and move it over one in use.)
    m_server = std::make_unique<QLocalServer>();
    if (!m_server->listen(socketName())) {
        // A socket left by a program that ended without removing it answers nobody.
        QLocalSocket probe;
        probe.connectToServer(socketName());
        const bool answered = probe.waitForConnected(kAnswerMs);
        if (answered || !QLocalServer::removeServer(socketName()) || !m_server->listen(socketName())) {
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine())
                    return;
                const QByteArray line = client->readLine().trimmed();
                client->disconnectFromServer();
                if (line == kTranslateSelectionLine)
                    m_exported.TranslateSelection();
                else if (line == kShowLine)
                    m_exported.Show();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::handOver(Request request, QString* error) const
{
    if (usesBus()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            DesktopBus::serviceName(), DesktopBus::objectPath(), DesktopBus::interfaceName(),
            request == Request::Show ? QStringLiteral("Show") : QStringLiteral("TranslateSelection"));
        call.setAutoStartService(false); // a program that is not running is started by the caller itself
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerMs);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName().startsWith(DesktopBus::interfaceName())) {
            if (error)
                *error = reply.errorMessage();
            return true;
        }
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    QLocalSocket socket;
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(request == Request::Show ? kShowLine : kTranslateSelectionLine);
    socket.write("\n");
    return socket.waitForBytesWritten(kAnswerMs);
}
