// One program per session: a second start of the real program, on the private session
// bus or (without a bus) through the local socket, shows the first one's window and ends.
#include "testenv.h"
#include "testwindow.h"

#include "desktop/desktopinterface.h"
#include "desktop/singleinstance.h"
#include "shell/mainwindow.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    void secondStartShowsTheFirst_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("session bus") << true;
        QTest::newRow("no bus: local socket") << false;
    }
    void secondStartShowsTheFirst()
    {
        QFETCH(bool, bus);
        std::unique_ptr<TFrm_Main> window;
        StartMainWindow(window);
        DesktopInterface desktop;
        desktop.setWindow(window.get()); // as the program does
        SingleInstance first(desktop, bus ? SingleInstance::Channel::SessionBus : SingleInstance::Channel::LocalSocket);
        QVERIFY(first.claim());
        window->hide(); // in the notification area

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!bus)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        second.setProcessEnvironment(environment);
        QSignalSpy finished(&second, &QProcess::finished);
        second.start(QStringLiteral(TRAMLEX_PROGRAM_PATH), {});
        const bool ended = finished.wait(30000); // the event loop runs meanwhile: this program answers
        if (!ended)
            second.kill();
        QVERIFY2(ended, second.readAllStandardError().constData());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(window->isVisible());

        // Nobody else becomes the program of this session while the first one runs.
        DesktopInterface otherDesktop;
        SingleInstance other(otherDesktop,
                             bus ? SingleInstance::Channel::SessionBus : SingleInstance::Channel::LocalSocket);
        QVERIFY(!other.claim());
    }

    // Without a session bus and without a runtime folder of the user's own, the socket
    // goes to a folder of the user's own, never the shared temporary folder: a socket
    // another user placed there does not keep the program from starting.
    void noSharedFolderForTheSocket()
    {
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray temp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", temp);
        });
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared.path()));
        // Qt's own fallback, a runtime folder in the temporary folder, taken by a file.
        const passwd* user = getpwuid(geteuid());
        if (!user)
            QSKIP("this user has no name, which Qt's own runtime folder is named after");
        QFile taken(shared.filePath(u"runtime-"_s + QString::fromLocal8Bit(user->pw_name)));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty());
        QLocalServer planted;
        QVERIFY(planted.listen(shared.filePath(u"io.github.tramlex.Tramlex.socket"_s)));

        DesktopInterface desktop;
        SingleInstance instance(desktop, SingleInstance::Channel::LocalSocket);
        QVERIFY(instance.claim());
        const QFileInfo socket(SingleInstance::socketName());
        QVERIFY2(!socket.absoluteFilePath().startsWith(shared.path()), qPrintable(socket.absoluteFilePath()));
        QCOMPARE(QFileInfo(socket.absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(socket.absolutePath()).ownerId(), geteuid());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
