#include "desktop/singleinstance.h"

#include "core/errors.h"
#include "desktop/desktopbus.h"
#include "desktop/desktopinterface.h"
#include "translation/networkmodule.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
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
    // The session's runtime folder (Qt checks that it is the user's own, mode 0700), else a
    // folder of the user's own cache: never the shared temporary folder, where a socket
    // another user placed would take this program's requests and keep it from starting.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tramlex");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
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
    try {
        m_server = TheNetworkModule().listenLocal(socketName(), kAnswerMs, [this](const QByteArray& line) {
            if (line == kTranslateSelectionLine)
                m_exported.TranslateSelection();
            else if (line == kShowLine)
                m_exported.Show();
        });
    } catch (const TramlexError& e) {
        qWarning("%s", qUtf8Printable(e.message())); // the program runs on, as one of several
    }
    return m_server != nullptr;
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
    try {
        return TheNetworkModule().sendLocal(socketName(),
                                            request == Request::Show ? kShowLine : kTranslateSelectionLine, kAnswerMs);
    } catch (const TramlexError& e) {
        qWarning("%s", qUtf8Printable(e.message())); // this start goes on with a window of its own
        return false;
    }
}
