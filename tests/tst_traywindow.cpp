// Minimising into the notification area, restoring, stay-on-top and exit.
#include "testenv.h"
#include "testwindow.h"

#include "shell/traywindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

// A window that forwards its state changes, as the main window does.
class TrayTestWindow final : public QMainWindow
{
public:
    TrayTestWindow()
    {
        resize(400, 300);
        icon.setIcon(QIcon(QStringLiteral(":/pictures/aboutbanner.svg")));
        // The tray object is built last because it takes references to this window and to the
        // icon, which already has its picture by then.
        tray = std::make_unique<TrayWindowState>(*this, icon);
    }
    // Drops the tray object while the window and icon it refers to still exist in full.
    ~TrayTestWindow() override { tray.reset(); }

    QSystemTrayIcon icon;
    std::unique_ptr<TrayWindowState> tray;
    // Counts shows requested by the program. Tests use it to tell a real hide and show from a mere
    // activation.
    int showEvents = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        // The base class has handled the event by now. The null check covers state changes that
        // arrive before the constructor has made the tray object or after the destructor has
        // dropped it.
        if (event->type() == QEvent::WindowStateChange && tray)
            tray->windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
    }
    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is brought back, and are left out of the count.
        if (!event->spontaneous())
            ++showEvents;
    }
};

} // namespace

// Each test that needs a window builds a fresh one through showWindow(), so flags, state and show
// counts never carry over from one test to the next.
class TestTrayWindow : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it creates the application object, so the folders are set up
    // before anything can look them up.
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<TrayTestWindow> m_window;

    void showWindow(Qt::WindowStates state = Qt::WindowNoState)
    {
        m_window = std::make_unique<TrayTestWindow>();
        // Set before show(), so the window first appears in the wanted state and the show count
        // starts at 1.
        m_window->setWindowState(state);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    // Fixes the answer before a window exists, so results don't depend on the desktop running the
    // tests.
    void init() { TrayWindowState::setNotificationAreaAvailable(true); }
    void cleanup()
    {
        // The window goes first, so it lives its whole life under the forced setting. Passing
        // nullopt then removes that setting.
        m_window.reset();
        TrayWindowState::setNotificationAreaAvailable(std::nullopt);
    }

    void iconShownWithProgramNameAsHint()
    {
        showWindow();
        QVERIFY(m_window->icon.isVisible());
        QCOMPARE(m_window->icon.toolTip(), DefaultTrayToolTip(QCoreApplication::applicationFilePath()));
    }

    void defaultToolTip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tip");
        QTest::newRow("plain") << "/usr/bin/tramlex"
                               << "tramlex";
        QTest::newRow("extension") << "/opt/x/Tramlex.exe"
                                   << "Tramlex";
        // The dot in the folder name doesn't count. "TRAMlex.Run.bin" is cut to "TRAMlex", then
        // the letters after the first are lowered, giving "Tramlex". The "plain" row shows that a
        // small first letter stays small.
        QTest::newRow("cut at first dot, rest lower case") << "/a.b/TRAMlex.Run.bin"
                                                           << "Tramlex";
        QTest::newRow("dot first") << "/bin/.hidden"
                                   << "";
    }
    void defaultToolTip()
    {
        QFETCH(QString, path);
        QFETCH(QString, tip);
        QCOMPARE(DefaultTrayToolTip(path), tip);
    }

    void minimiseHidesRestoreBringsBackState_data()
    {
        QTest::addColumn<Qt::WindowStates>("state");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen);
    }
    void minimiseHidesRestoreBringsBackState()
    {
        QFETCH(Qt::WindowStates, state);
        showWindow(state);
        // Kept to prove later that restoring reuses the same QWindow instead of creating another.
        QWindow* const handle = m_window->windowHandle();

        MinimiseFromFrame(*m_window);
        QVERIFY(m_window->isHidden());
        QVERIFY(!handle->isVisible()); // the taskbar entry goes with the window
        QVERIFY(m_window->icon.isVisible());
        // Another window is in front meanwhile.
        QWidget other;
        other.show();
        other.activateWindow();
        // Activation is asynchronous, hence the retrying compare. Without this wait, the later
        // check for the active window could pass though restore() had activated nothing.
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        m_window->tray->restore();
        QVERIFY(m_window->isVisible());
        // The active flag follows focus, so it is masked out. The rest must match exactly, which
        // also proves that the minimised flag is gone.
        QCOMPARE(m_window->windowState() & ~Qt::WindowActive, state);
        QCOMPARE(m_window->windowHandle(), handle);
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
        QVERIFY(handle->isVisible());
        // One show from showWindow() and one from restore().
        QCOMPARE(m_window->showEvents, 2);

        // Minimised and restored once more: still the same state.
        MinimiseFromFrame(*m_window);
        QVERIFY(m_window->isHidden());
        m_window->tray->restore();
        QCOMPARE(m_window->windowState() & ~Qt::WindowActive, state);
    }

    void restoreWhileVisibleKeepsStateAndShowsNothingAnew()
    {
        showWindow(Qt::WindowMaximized);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        m_window->tray->restore();
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->windowState() & ~Qt::WindowActive, Qt::WindowStates(Qt::WindowMaximized));
        // Still the single show from showWindow(): restoring a visible window only activates it.
        QCOMPARE(m_window->showEvents, 1);
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    }

    void withoutNotificationAreaMinimiseNeverHides()
    {
        // Overrides the value from init() and must come before the window is built.
        TrayWindowState::setNotificationAreaAvailable(false);
        showWindow();
        MinimiseFromFrame(*m_window);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMinimized());
        // With no hiding involved, restore() still has to undo an ordinary minimise.
        m_window->tray->restore();
        QVERIFY(!m_window->isMinimized());
        QVERIFY(m_window->isVisible());
    }

    void otherStateChangesDoNotHide()
    {
        showWindow();
        m_window->setWindowState(Qt::WindowMaximized);
        m_window->setWindowState(Qt::WindowNoState);
        QVERIFY(m_window->isVisible());
    }

    void onlyDoubleClickOnIconRestores()
    {
        showWindow();
        QSignalSpy doubleClicks(m_window->tray.get(), &TrayWindowState::iconDoubleClicked);
        // The signals are emitted by hand, as no real clicks on the icon can be made here. Three
        // other kinds of activation must leave the count at 0 before the double click takes it to
        // 1.
        Q_EMIT m_window->icon.activated(QSystemTrayIcon::Trigger);
        Q_EMIT m_window->icon.activated(QSystemTrayIcon::Context);
        Q_EMIT m_window->icon.activated(QSystemTrayIcon::MiddleClick);
        QCOMPARE(doubleClicks.size(), 0);
        Q_EMIT m_window->icon.activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(doubleClicks.size(), 1);
    }

    void stayOnTopKeepsTheNativeWindow()
    {
        showWindow();
        QWindow* const handle = m_window->windowHandle();
        // Changing flags through QWidget::setWindowFlags() hides the widget and may recreate its
        // native window. An unchanged id, handle and geometry, with the window still visible, show
        // that neither happened.
        const WId id = m_window->winId();
        const QRect geometry = m_window->geometry();

        m_window->tray->setStayOnTop(true);
        QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(m_window->windowHandle(), handle);
        QCOMPARE(m_window->winId(), id);
        QCOMPARE(m_window->geometry(), geometry);
        QVERIFY(m_window->isVisible());

        // Survives hiding into the notification area and coming back.
        MinimiseFromFrame(*m_window);
        m_window->tray->restore();
        QCOMPARE(m_window->windowHandle(), handle);
        QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));

        m_window->tray->setStayOnTop(false);
        QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(m_window->winId(), id);
    }

    void exitWhileHiddenEndsTheProgram()
    {
        showWindow();
        MinimiseFromFrame(*m_window);
        QVERIFY(m_window->isHidden());
        // A zero timer fires only once an event loop runs, so the close request arrives inside
        // RunUntilProgramEnds(). The window as context object cancels the call if it is destroyed
        // first.
        QTimer::singleShot(0, m_window.get(), [this] { CloseProgram(*m_window); });
        QCOMPARE(RunUntilProgramEnds(), 0);
        // Exiting must not bring the hidden window back on the way out.
        QVERIFY(m_window->isHidden());
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestTrayWindow)
#include "tst_traywindow.moc"
