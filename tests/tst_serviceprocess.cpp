// The built-in service as a process of its own: started in the background or by the
// first request, its token kept off its command line and environment, started again
// after it died (once, said once), a start that fails said in words and not repeated on
// its own, and gone when the program that started it is.
#include "testenv.h"

#include "core/errors.h"
#include "networkmodule/serviceaccess.h"
#include "networkmodule/translationclient.h"
#include "service/servicecontrol.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "translation/serviceconnection.h"
#include "translation/serviceprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process that has ended (or only waits to be reaped) counts as gone.
bool isGone(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return stat.isEmpty() || (close > 0 && stat.mid(close + 2, 1) == "Z");
}

// Every thread's children: a worker thread that starts a process is its parent.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QList<QByteArray> words =
            procFile(pid, QStringLiteral("task/%1/children").arg(task).toLatin1().constData()).simplified().split(' ');
        for (const QByteArray& word : words) {
            if (!word.isEmpty())
                children.append(word.toLongLong());
        }
    }
    return children;
}

// The inodes of the TCP sockets of this machine that listen.
QSet<QByteArray> listeningSockets()
{
    QSet<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() > 9 && fields.at(3) == "0A")
                inodes.insert(fields.at(9));
        }
    }
    return inodes;
}

// Whether the process holds a listening TCP socket.
bool listens(qint64 pid)
{
    const QSet<QByteArray> listening = listeningSockets();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries = fds.entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString target = QFile::symLinkTarget(fds.filePath(entry));
        if (target.contains(u"socket:[") && listening.contains(target.section(u'[', 1).chopped(1).toLatin1()))
            return true;
    }
    return false;
}

ServiceSettings settingsOf(const QByteArray& content)
{
    WriteSettingsFile(content);
    return LoadServiceSettings(IniFile::load(SettingsFilePath()));
}

// The client that sends a program's requests, on the built-in service of connection.
struct Client
{
    explicit Client(ServiceConnection& connection) : client(json, webForm, connection.settings())
    {
        client.useBuiltInService(connection.builtInService()->endpoint());
    }
    QNetworkAccessManager json;
    QNetworkAccessManager webForm;
    TranslationClient client;
};

// A stand-in for tramlex-service that counts its starts in a file, then does as told.
QString fakeService(const QTemporaryDir& dir, const QByteArray& behaviour)
{
    const QString path = dir.filePath(QStringLiteral("fake-service"));
    WriteBytes(path, "#!/bin/sh\necho started >> '" + QFile::encodeName(dir.filePath(QStringLiteral("starts"))) +
                         "'\n" + behaviour + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

int startsCounted(const QTemporaryDir& dir)
{
    return int(ReadBytes(dir.filePath(QStringLiteral("starts"))).count("started"));
}

} // namespace

class TestServiceProcess : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    // What travels on the control pipe comes back as it was sent; a line that is none of
    // the messages is not taken for one.
    void controlMessagesRoundTrip()
    {
        OnlineEngineSettings online;
        online.kind = OnlineEngineKind::DeepL;
        online.address = QUrl(u"https://api.deepl.example/v2"_s);
        online.freeAddress = QUrl(u"https://api-free.deepl.example/v2"_s);
        online.account = u"帐户"_s;
        online.model = u"qwen2.5:7b-instruct"_s;
        online.secret = u"key \"with\" quotes\nand a line\u2028break"_s;
        online.proxy = ProxyAddress{u"proxy.example"_s, 3128, u"user"_s, u"p\"w"_s};
        online.timeoutMs = 12000;
        const QList<ServiceControlMessage> messages{
            ServiceControlMessage::tokenMessage("0123abcd"),
            ServiceControlMessage::onlineEngineMessage(online, true),
            ServiceControlMessage::onlineEngineMessage(OnlineEngineSettings{}, false),
            ServiceControlMessage::secretMessage(online.secret),
            ServiceControlMessage::proxyMessage(online.proxy),
            ServiceControlMessage::proxyMessage(ProxyAddress{}),
        };
        for (const ServiceControlMessage& sent : messages) {
            const QByteArray line = sent.toLine();
            QCOMPARE(line.count('\n'), 1);
            QVERIFY(line.endsWith('\n'));
            const std::optional<ServiceControlMessage> read = ServiceControlMessage::fromLine(line);
            QVERIFY2(read, line.constData());
            QCOMPARE(read->toLine(), line);
        }
        const std::optional<ServiceControlMessage> read = ServiceControlMessage::fromLine(messages.at(1).toLine());
        QCOMPARE(read->online.secret, online.secret);
        QCOMPARE(read->online.proxy, online.proxy);
        QCOMPARE(read->online.model, online.model);
        QVERIFY(read->secretExpected);

        for (const QByteArray& line :
             {QByteArray("token abc"), QByteArray("{}"), QByteArray(R"({"token":"a","secret":"b"})"),
              QByteArray(R"({"token":1})"), QByteArray(R"({"proxy":{"type":"socks5","host":"h","port":1}})"),
              QByteArray(R"({"proxy":{"type":"http","host":"h","port":0}})"),
              QByteArray(R"({"proxy":{"type":"http","host":"","port":3128}})"),
              QByteArray(R"({"online":{"kind":"unknown","proxy":{"type":"none"},"timeoutMs":1000}})"),
              QByteArray(R"({"online":{"kind":"deepl","proxy":{"type":"none"},"timeoutMs":0}})")})
            QVERIFY2(!ServiceControlMessage::fromLine(line), line.constData());
    }

    // A request made while the service starts waits for it; the service, not this
    // process, listens, and its token shows neither on its command line nor in its
    // environment.
    void requestDuringTheStartWaits()
    {
        ServiceConnection connection(settingsOf("[Services]\n"));
        ServiceProcess& service = *connection.builtInService();
        QCOMPARE(service.starts(), 0); // nothing before it is asked for
        Client client(connection);
        connection.startBuiltInService();
        QVERIFY(!service.isReady());
        QCOMPARE(client.client.DetectLanguage(u"Guten Morgen, wie geht es dir heute? Das Wetter ist schön."_s),
                 u"de"_s);
        QCOMPARE(service.starts(), 1);

        const qint64 pid = service.processId();
        QVERIFY(pid > 0);
        QVERIFY(listens(pid));
        QVERIFY(!listens(QCoreApplication::applicationPid()));
        QVERIFY(!service.token().isEmpty());
        QVERIFY(!procFile(pid, "cmdline").contains(service.token()));
        QVERIFY(!procFile(pid, "environ").contains(service.token()));
    }

    // Killed between two requests: the next one starts a new service, says so once, and
    // is answered.
    void killedServiceIsStartedAgain()
    {
        ServiceConnection connection(settingsOf("[Services]\n"));
        ServiceProcess& service = *connection.builtInService();
        Client client(connection);
        QSignalSpy notices(&service, &ServiceProcess::notice);
        QCOMPARE(client.client.translate(u"汉语"_s, u"zh-CN"_s, u"zh-TW"_s), u"漢語"_s);
        const qint64 first = service.processId();
        ::kill(pid_t(first), SIGKILL);
        QTRY_VERIFY(!service.isReady());

        QCOMPARE(client.client.translate(u"汉语"_s, u"zh-CN"_s, u"zh-TW"_s), u"漢語"_s);
        QCOMPARE(service.starts(), 2);
        QVERIFY(service.processId() != first);
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().first().toString().contains(u"started again"));
        QCOMPARE(client.client.translate(u"汉语"_s, u"zh-CN"_s, u"zh-TW"_s), u"漢語"_s);
        QCOMPARE(notices.size(), 1);
    }

    // A service that cannot start is said in words, with its own last words when it has
    // any; each request tries once, and nothing starts it again meanwhile.
    void failedStartIsSaidNotRepeated_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QString>("words");
        QTest::newRow("exits at once") << QByteArray("echo 'tramlex-service: no port could be had' >&2\nexit 3")
                                       << u"exit code 3 (tramlex-service: no port could be had)"_s;
        QTest::newRow("killed at once") << QByteArray("kill -9 $$") << u"stopped abnormally"_s;
        QTest::newRow("never listens") << QByteArray("exec sleep 30") << u"did not answer within 1.5 seconds"_s;
        QTest::newRow("missing") << QByteArray() << u"could not be run"_s;
    }
    void failedStartIsSaidNotRepeated()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, words);
        QTemporaryDir dir;
        const QString program =
            behaviour.isEmpty() ? dir.filePath(QStringLiteral("nowhere")) : fakeService(dir, behaviour);
        ServiceConnection connection(settingsOf("[Services]\nRequestTimeoutMs=1500\n"), ProxyAddress{}, program);
        Client client(connection);
        connection.startBuiltInService(); // as the window does once painted: the first request waits for it
        for (int request = 1; request <= 2; ++request) {
            try {
                client.client.DetectLanguage(u"Hello"_s);
                QFAIL("the request was answered");
            } catch (const TramlexError& e) {
                QVERIFY2(e.message().startsWith(u"The built-in translation service could not start: "),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(words), qPrintable(e.message()));
            }
            QCOMPARE(connection.builtInService()->starts(), request);
        }
        QTest::qWait(300);
        QCOMPARE(connection.builtInService()->starts(), 2);
        if (!behaviour.isEmpty())
            QCOMPARE(startsCounted(dir), 2);
    }

    // The service goes with the program that started it: when it ends, and when it is
    // killed without a chance to stop anything.
    void serviceEndsWithTheProgram()
    {
        qint64 pid = 0;
        {
            ServiceConnection connection(settingsOf("[Services]\n"));
            connection.builtInService()->ready(20000);
            pid = connection.builtInService()->processId();
            QVERIFY(!isGone(pid));
        }
        QTRY_VERIFY(isGone(pid));

        QTemporaryDir runtime;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TRAMLEX_PROGRAM_PATH), {});
        QVERIFY(program.waitForStarted());
        // Once the window is painted, its service starts.
        QTRY_VERIFY_WITH_TIMEOUT(!childrenOf(program.processId()).isEmpty(), 20000);
        const qint64 service = childrenOf(program.processId()).first();
        QTRY_VERIFY_WITH_TIMEOUT(listens(service), 20000);
        QVERIFY(!listens(program.processId()));
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(isGone(service), 10000);
    }

    // The idle time of the settings file stops an offline direction's programs.
    void idleOfflineProgramsStop()
    {
        ServiceConnection connection(settingsOf("[Services]\nOfflineIdleSeconds=1\n"));
        Client client(connection);
        QCOMPARE(client.client.translate(u"The dogs are eating apples."_s, u"en"_s, u"es"_s),
                 u"Los perros están comiendo manzanas."_s);
        const qint64 pid = connection.builtInService()->processId();
        QVERIFY(!childrenOf(pid).isEmpty()); // the direction's programs
        QTRY_VERIFY_WITH_TIMEOUT(childrenOf(pid).isEmpty(), 15000);
        QVERIFY(!isGone(pid));
    }
};

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "tst_serviceprocess.moc"
