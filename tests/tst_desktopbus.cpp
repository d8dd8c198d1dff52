// The program's interface on a private session bus, called from a connection of its own as
// another program would: each method, its worded errors, one request at a time, the
// description in the tree against what the program really exports, and the bus starting
// the real program for a call.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "desktop/desktopbus.h"
#include "desktop/desktopinterface.h"
#include "desktop/singleinstance.h"
#include "shell/languagelists.h"
#include "shell/messageboxes.h"
#include "shell/panetext.h"
#include "ui_mainwindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>

namespace {

const QString kSentence = QStringLiteral("The dogs are eating apples.");
const QString kSpanish = QStringLiteral("Los perros están comiendo manzanas.");

QDBusMessage MethodCall(const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopBus::serviceName(), DesktopBus::objectPath(),
                                                       DesktopBus::interfaceName(), method);
    call.setArguments(arguments);
    return call;
}

// Sends the call without blocking this program, which answers it, and waits for the answer.
QDBusMessage CallFrom(const QDBusConnection& peer, const QDBusMessage& call)
{
    QDBusPendingCall pending = peer.asyncCall(call, 120000);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(pending.isFinished(), 120000); }();
    return pending.reply();
}

// The methods and their arguments of one interface in an introspection document, as
// "Name(in s text, out s)" lines; comments and layout do not count.
QStringList MethodsOf(const QString& xml, const QString& interfaceName)
{
    QStringList methods;
    QXmlStreamReader reader(xml);
    bool inside = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isStartElement() && name == u"interface")
            inside = reader.attributes().value(QLatin1String("name")) == interfaceName;
        else if (reader.isEndElement() && name == u"interface")
            inside = false;
        else if (inside && reader.isStartElement() && name == u"method")
            methods.append(reader.attributes().value(QLatin1String("name")).toString() + u'(');
        else if (inside && reader.isStartElement() && name == u"arg") {
            const auto attributes = reader.attributes();
            methods.last() += attributes.value(QLatin1String("direction")).toString() + u' ' +
                              attributes.value(QLatin1String("type")).toString() + u' ' +
                              attributes.value(QLatin1String("name")).toString() + u';';
        }
    }
    return methods;
}

} // namespace

class TestDesktopBus : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBoxes::setCapturing(true);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        m_peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("another program")));
        QVERIFY(m_peer->isConnected());
    }

    void cleanup()
    {
        m_instance.reset();
        m_window.reset();
        MessageBoxes::takeCaptured();
    }

    // The built-in service's offline English → Spanish, a detection, the window shown from
    // the notification area; a direction no installed engine covers comes back as the
    // Refused error with the sentence the window's own error box shows.
    void methodsThroughTheBuiltInService()
    {
        startWindow(QByteArray());

        QDBusMessage reply = CallFrom(*m_peer, MethodCall(QStringLiteral("Translate"), {kSentence, "en", "es"}));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().value(0).toString().trimmed(), kSpanish);
        QVERIFY(PaneText(*m_window->controls().mm_des).isEmpty()); // the panes are the user's

        reply = CallFrom(
            *m_peer, MethodCall(QStringLiteral("Detect"), {QStringLiteral("今天天气很好，我们一起去公园散步吧。")}));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().value(0).toString(), QStringLiteral("zh-CN"));

        reply = CallFrom(*m_peer, MethodCall(QStringLiteral("Translate"), {kSentence, "en", "de"}));
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), DesktopBus::refusedError());
        // The same text through the window: its error box says the same sentence.
        Ui::TFrm_Main& ui = m_window->controls();
        ui.mm_Source->setPlainText(kSentence);
        ui.CB_Source->setCurrentIndex(LastSourceEntryWithCode(*ui.CB_Source, QStringLiteral("en")));
        ui.CB_Des->setCurrentIndex(TargetEntryWithCode(*ui.CB_Des, QStringLiteral("de")));
        m_window->btn_TranslateClick();
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        // (The box goes on with the offer of an engine that needs no account.)
        QVERIFY2(boxes.first().text.startsWith(reply.errorMessage()), qPrintable(boxes.first().text));

        m_window->hide(); // in the notification area
        reply = CallFrom(*m_peer, MethodCall(QStringLiteral("Show")));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(m_window->isVisible());
    }

    // A third-party JSON service answers slowly: calls that arrive meanwhile are answered
    // at once with the Busy error (no second wait inside the first), and the first one then
    // gets the service's translation.
    void oneRequestAtATime()
    {
        FakeHttpServer service;
        QStringList answered; // in the order the answers arrive
        std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
        const auto send = [&](const QString& name, const QDBusMessage& call) {
            auto watcher = std::make_unique<QDBusPendingCallWatcher>(m_peer->asyncCall(call, 60000));
            connect(watcher.get(), &QDBusPendingCallWatcher::finished, this,
                    [&answered, name](QDBusPendingCallWatcher* w) {
                        const QDBusMessage reply = w->reply();
                        answered.append(name + u' ' +
                                        (reply.type() == QDBusMessage::ErrorMessage
                                             ? reply.errorName()
                                             : reply.arguments().value(0).toString()));
                    });
            watchers.push_back(std::move(watcher));
        };
        // While the service holds the first request, three more calls arrive.
        service.setHandler([&](const FakeHttpServer::Request&) {
            send(QStringLiteral("translate"),
                 MethodCall(QStringLiteral("Translate"), {QStringLiteral("Bye"), "en", "es"}));
            send(QStringLiteral("detect"), MethodCall(QStringLiteral("Detect"), {QStringLiteral("Bye")}));
            send(QStringLiteral("selection"), MethodCall(QStringLiteral("TranslateSelection")));
            FakeHttpServer::Reply slow = FakeHttpServer::json(R"({"responseData":{"translatedText":"Hola"}})");
            slow.delayMs = 1500;
            return slow;
        });
        startWindow(ServicesSection(service.hostAndPort(), service.hostAndPort(), 20000));

        send(QStringLiteral("first"), MethodCall(QStringLiteral("Translate"), {QStringLiteral("Hello"), "en", "es"}));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 4, 20000);
        const QString busy = DesktopBus::busyError();
        QCOMPARE(answered, QStringList({u"translate " + busy, u"detect " + busy, u"selection " + busy,
                                        QStringLiteral("first Hola")}));
        QCOMPARE(service.requests().size(), 1);
    }

    // Codes the lists do not have, and a service that cannot be reached, in words.
    void errors_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown source") << QStringLiteral("xx") << QStringLiteral("es")
                                        << DesktopBus::unknownLanguageError();
        QTest::newRow("empty target") << QStringLiteral("en") << QString() << DesktopBus::unknownLanguageError();
        QTest::newRow("service unreachable")
            << QStringLiteral("en") << QStringLiteral("es") << DesktopBus::failedError();
    }
    void errors()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, error);
        startWindow(ServicesSection(ClosedLoopbackHostAndPort(), ClosedLoopbackHostAndPort()));
        const QDBusMessage reply =
            CallFrom(*m_peer, MethodCall(QStringLiteral("Translate"), {kSentence, source, target}));
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
        QVERIFY(!reply.errorMessage().isEmpty());
        QVERIFY(MessageBoxes::takeCaptured().isEmpty()); // the caller is told, not the window's user
    }

    // The description installed with the program is what the program exports.
    void introspectionMatchesTheTree()
    {
        startWindow(QByteArray());
        const QDBusMessage reply =
            CallFrom(*m_peer, QDBusMessage::createMethodCall(DesktopBus::serviceName(), DesktopBus::objectPath(),
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect")));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QString exported =
            MethodsOf(reply.arguments().value(0).toString(), DesktopBus::interfaceName()).join(u'\n');
        QFile tree(QStringLiteral(TRAMLEX_SOURCE_DIR "/resources/dbus/" TRAMLEX_APP_ID ".xml"));
        QVERIFY(tree.open(QIODevice::ReadOnly));
        const QString described = MethodsOf(QString::fromUtf8(tree.readAll()), DesktopBus::interfaceName()).join(u'\n');
        QCOMPARE(described, exported);
        QVERIFY(exported.contains(u"Translate(out s ;in s text;in s source;in s target;"));
    }

    // A bus of its own with the program's service file: a call starts the real program,
    // which answers it. Qt Network and its libraries enter the program's process with its
    // network module, at the first translation, not at the start.
    void callStartsTheProgram()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile templateFile(QStringLiteral(TRAMLEX_SOURCE_DIR "/resources/dbus/" TRAMLEX_APP_ID ".service.in"));
        QVERIFY(templateFile.open(QIODevice::ReadOnly));
        QByteArray service = templateFile.readAll();
        service.replace("@TRAMLEX_EXEC@", TRAMLEX_PROGRAM_PATH);
        WriteBytes(folder.filePath(QStringLiteral(TRAMLEX_APP_ID ".service")), service);
        // The usual session bus with one more folder of service files.
        WriteBytes(folder.filePath(QStringLiteral("bus.conf")),
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><include>/usr/share/dbus-1/session.conf</include><servicedir>" +
                       folder.path().toUtf8() + "</servicedir></busconfig>\n");
        QProcess daemon;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        daemon.setProcessEnvironment(environment);
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                      QStringLiteral("--config-file=") + folder.filePath(QStringLiteral("bus.conf"))});
        QVERIFY(daemon.waitForStarted());
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        auto stop = qScopeGuard([&daemon] {
            daemon.kill();
            daemon.waitForFinished();
        });
        {
            const QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("private bus"));
            QVERIFY(bus.isConnected());
            QCOMPARE(CallFrom(bus, MethodCall(QStringLiteral("Show"))).type(), QDBusMessage::ReplyMessage);
            const QDBusMessage pid =
                CallFrom(bus, QDBusMessage::createMethodCall(
                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"))
                                  << DesktopBus::serviceName());
            QCOMPARE(pid.type(), QDBusMessage::ReplyMessage);
            const QString maps = QStringLiteral("/proc/%1/maps").arg(pid.arguments().value(0).toUInt());
            QVERIFY(ReadBytes(maps).contains("libQt6Widgets"));
            QVERIFY(!ReadBytes(maps).contains("libQt6Network"));
            QVERIFY(!ReadBytes(maps).contains("tramlex-network"));

            const QDBusMessage reply = CallFrom(bus, MethodCall(QStringLiteral("Translate"), {kSentence, "en", "es"}));
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(reply.arguments().value(0).toString().trimmed(), kSpanish);
            QVERIFY(ReadBytes(maps).contains("tramlex-network.so"));
            // The program that the bus started ends when asked to.
            QVERIFY(::kill(static_cast<pid_t>(pid.arguments().value(0).toUInt()), SIGTERM) == 0);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("private bus"));
    }

private:
    void startWindow(const QByteArray& settings)
    {
        StartMainWindow(m_window, settings);
        m_desktop.setWindow(m_window.get());
        m_instance = std::make_unique<SingleInstance>(m_desktop);
        QVERIFY(m_instance->claim());
    }

    std::unique_ptr<QDBusConnection> m_peer;
    DesktopInterface m_desktop;
    std::unique_ptr<TFrm_Main> m_window;
    std::unique_ptr<SingleInstance> m_instance;
};

QTEST_MAIN(TestDesktopBus)
#include "tst_desktopbus.moc"
