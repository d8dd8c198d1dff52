// One program per session: a second start of the real program, on the private session
// bus or (without a bus) through the local socket, shows the first one's window and ends.
#include "testenv.h"
#include "testwindow.h"

#include "desktop/desktopinterface.h"
#include "desktop/singleinstance.h"
#include "shell/mainwindow.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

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
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
