#include "desktop/singleinstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QString kServiceName = QStringLiteral(TRAMLEX_APP_ID);
constexpr int kAnswerMs = 5000;

} // namespace

SingleInstance::SingleInstance(Channel channel, QObject* parent) : QObject(parent), m_channel(channel) {}

SingleInstance::~SingleInstance()
{
    if (m_ownsBusName) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath());
        bus.unregisterService(kServiceName);
    }
}

QString SingleInstance::objectPath()
{
    return QLatin1Char('/') + QString(kServiceName).replace(u'.', u'/');
}

QString SingleInstance::socketName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + kServiceName + QStringLiteral(".socket");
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
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportAllSlots))
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        kServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    m_ownsBusName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_ownsBusName)
        bus.unregisterObject(objectPath());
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
                if (client->readAll().contains("show"))
                    Show();
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::handOver() const
{
    if (usesBus()) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            kServiceName, objectPath(), QStringLiteral("io.github.tramlex.Tramlex"), QStringLiteral("Show"));
        return QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerMs).type() == QDBusMessage::ReplyMessage;
    }
    QLocalSocket socket;
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write("show\n");
    return socket.waitForBytesWritten(kAnswerMs);
}

void SingleInstance::Show()
{
    Q_EMIT showRequested();
}
