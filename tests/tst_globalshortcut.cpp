// The desktop-wide shortcut on an X server of the test's own (Xvfb), pressed the way another
// program's keys arrive (xdotool, through XTEST), beside another X client that wants the
// same key; and the setting that names the key.
#include "desktop/globalshortcut.h"
#include "settings/inifile.h"
#include "settings/shortcutsetting.h"
#include "shell/interfacetexts.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

// Drives GlobalShortcut from outside with injected key presses and counts its activated signals,
// while a second X connection occupies or probes the same keys. initTestCase sets up a long-lived
// marker shortcut on Ctrl+Alt+J, press() relies on it to know that earlier key events have
// arrived, and cleanupTestCase drops it. The executable plays two parts: with the variable below
// set in its environment, main runs Probe instead of the tests, which is how refusedWithoutX11
// starts it. The setting rows press no keys; they check how ini text becomes a key sequence and a
// warning.
constexpr char kProbeVariable[] = "TRAMLEX_TEST_SHORTCUT_PROBE";
// The raw X counterpart of CtrlAlt(), with Mod1 standing for Alt; the two must name the same
// modifiers, or KeyIsFree would probe a different grab from the one the shortcut holds.
constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// The server matches a key grab on the exact modifier state, so a key that should work under Caps
// Lock and Num Lock (Mod2 here) takes four grabs: with kCtrlAlt (12) these are 12, 14, 28 and 30.
// Zero must stay first, because grab() stops at the first nonzero entry when one state is enough.
constexpr std::uint16_t kLockStates[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

QKeySequence CtrlAlt(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | Qt::ALT | key);
}

// Native text can change with the installed translator, so call this under the same interface
// language as the text it is compared with.
QString Shown(const QKeySequence& sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

// Runs xdotool with the arguments (commands may be chained) and waits until it is done:
// it syncs with the server before it ends, so every event it caused has been sent.
void RunXdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    // A failed check returns from this helper alone, not from the test that called it; a caller
    // that must stop has to ask QTest::currentTestFailed().
    QVERIFY2(xdotool.waitForFinished(60000), qPrintable(xdotool.errorString()));
    QCOMPARE(xdotool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(xdotool.exitCode(), 0);
}

// Another program on the same X server, with a connection of its own.
class OtherClient
{
public:
    Q_DISABLE_COPY_MOVE(OtherClient)

    OtherClient() : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        // Returning here leaves m_symbols empty, which connected() reports as false.
        if (xcb_connection_has_error(m_connection.get()))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection.get());
        m_symbols.reset(symbols);
    }

    // Gives back whatever key this client grabbed, and waits until the server has done so:
    // a grab would otherwise outlive the connection until the server notices it closed.
    ~OtherClient()
    {
        if (!connected())
            return;
        xcb_ungrab_key(m_connection.get(), XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
        // Ungrabbing has no reply to wait for. The server handles a client's requests in order, so
        // the answer to this later query proves the ungrab is done; the answer itself is thrown
        // away.
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

    bool connected() const { return !xcb_connection_has_error(m_connection.get()) && m_symbols; }

    // Grabs the key with the modifiers, in every Caps Lock and Num Lock state or in none
    // of them: 0 when the server granted every grab, else the first error's code.
    int grab(xcb_keysym_t keysym, std::uint16_t modifiers, bool everyLockState)
    {
        // The list is allocated by the library and ends with XCB_NO_SYMBOL, so a first entry of
        // that value means no key produces the keysym. When several keys do, the first one is
        // grabbed.
        const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(m_symbols.get(), keysym), &std::free);
        // -1 cannot be mistaken for success or for an X error code, which is positive.
        if (!codes || *codes == XCB_NO_SYMBOL)
            return -1;
        for (const std::uint16_t lock : kLockStates) {
            if (lock != 0 && !everyLockState)
                break;
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(m_connection.get(), 0, m_root, modifiers | lock, *codes.get(), XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
            // The check waits for the server's verdict; a combination another client holds comes
            // back as an access error. States granted earlier in the loop stay grabbed until the
            // destructor releases them.
            if (xcb_generic_error_t* error = xcb_request_check(m_connection.get(), cookie)) {
                const int code = error->error_code;
                std::free(error);
                return code;
            }
        }
        return 0;
    }

    // The lock and modifier state of the keyboard as the server has it.
    std::uint16_t modifierState()
    {
        // The mask also carries mouse buttons and held modifiers, so callers must pick out the
        // bits they mean. A failed query yields 0, the same as no modifier.
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_connection.get(), xcb_query_pointer(m_connection.get(), m_root), nullptr),
            &std::free);
        return reply ? reply->mask : 0;
    }

private:
    struct FreeSymbols
    {
        // A functor rather than a function pointer lets m_symbols start out empty without being
        // given a deleter.
        void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
    };

    // Declared before m_symbols so that it is destroyed after it: the symbol table was allocated
    // on this connection.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    std::unique_ptr<xcb_key_symbols_t, FreeSymbols> m_symbols;
    xcb_window_t m_root = XCB_NONE;
};

// True when another program can now grab the key in every lock state: no part of it is
// held by this program.
bool KeyIsFree(xcb_keysym_t keysym)
{
    // A separate connection is essential, since the server refuses a grab only when a different
    // client holds the key. The client dies on return and gives its grabs back, so asking does not
    // occupy the key. No connection, or no key for the keysym, also counts as not free.
    OtherClient other;
    return other.connected() && other.grab(keysym, kCtrlAlt, true) == 0;
}

// Without X11: the program itself, started on the offscreen platform, tries the shortcut
// and prints whether it got it and the failure's sentence.
int Probe(int argc, char* argv[])
{
    QApplication app(argc, argv);
    GlobalShortcut shortcut;
    const bool grabbed = shortcut.setShortcut(QKeySequence::fromString(qEnvironmentVariable(kProbeVariable)));
    // The verdict goes on the first line and the sentence after it. The exit code is 0 either way,
    // so the parent process must read the output to learn the result.
    QTextStream(stdout) << (grabbed ? "grabbed" : "refused") << '\n' << shortcut.failure() << '\n';
    return 0;
}

} // namespace

// Tests take their keys from outside the marker's Ctrl+Alt+J, and their shortcuts are locals, so a
// key grabbed by one test or row is released before the next one wants it.
class TestGlobalShortcut : public QObject
{
    Q_OBJECT

private:
    // A second shortcut marks the end of what a test pressed: once its key has come
    // through, so has every event before it.
    std::unique_ptr<GlobalShortcut> m_marker;
    // Declared after the marker it watches, so it is destroyed first.
    std::unique_ptr<QSignalSpy> m_markerSpy;

    // Sends the keys, then the marker key, and runs the event loop until the marker's count rises
    // by one, say from 3 to 4. This lets a test assert that no signal came without guessing how
    // long to wait. The count is read before the marker is pressed, so its signal cannot be
    // missed.
    void press(const QStringList& xdotoolArguments)
    {
        RunXdotool(xdotoolArguments);
        if (QTest::currentTestFailed())
            return;
        const qsizetype marks = m_markerSpy->count();
        RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")});
        QTRY_COMPARE_WITH_TIMEOUT(m_markerSpy->count(), marks + 1, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // On another platform plugin the presses and grabs would prove nothing; a failure here
        // keeps the test functions from running.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_marker = std::make_unique<GlobalShortcut>();
        m_markerSpy = std::make_unique<QSignalSpy>(m_marker.get(), &GlobalShortcut::activated);
        QVERIFY2(m_marker->setShortcut(CtrlAlt(Qt::Key_J)), qPrintable(m_marker->failure()));
    }

    void onePressOneSignal_data()
    {
        QTest::addColumn<QStringList>("locks");
        // QTest compares the types of row values with the column at run time, hence the explicit
        // casts in the rows: a plain 0 would be an int.
        QTest::addColumn<std::uint16_t>("lockMask");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("expected");

        const QStringList twoPresses{QStringLiteral("key"), QStringLiteral("ctrl+alt+y"), QStringLiteral("ctrl+alt+y")};
        // Held down past the server's auto-repeat delay, the key repeats until its one
        // real release.
        const QStringList held{QStringLiteral("keydown"), QStringLiteral("ctrl+alt+y"), QStringLiteral("sleep"),
                               QStringLiteral("1.5"),     QStringLiteral("keyup"),      QStringLiteral("ctrl+alt+y")};
        const QStringList numLock{QStringLiteral("Num_Lock")};
        const QStringList capsLock{QStringLiteral("Caps_Lock")};
        QTest::newRow("two presses") << QStringList() << std::uint16_t(0) << twoPresses << 2;
        QTest::newRow("two presses, Num Lock on") << numLock << std::uint16_t(XCB_MOD_MASK_2) << twoPresses << 2;
        QTest::newRow("two presses, Caps Lock on") << capsLock << std::uint16_t(XCB_MOD_MASK_LOCK) << twoPresses << 2;
        QTest::newRow("two presses, both locks on")
            << (numLock + capsLock) << std::uint16_t(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK) << twoPresses << 2;
        // Auto-repeat makes many key events out of one hold, yet one signal is expected.
        QTest::newRow("held down") << QStringList() << std::uint16_t(0) << held << 1;
        QTest::newRow("held down, Num Lock on") << numLock << std::uint16_t(XCB_MOD_MASK_2) << held << 1;
    }

    void onePressOneSignal()
    {
        QFETCH(QStringList, locks);
        QFETCH(std::uint16_t, lockMask);
        QFETCH(QStringList, keys);
        QFETCH(int, expected);

        OtherClient other;
        QVERIFY(other.connected());
        if (!locks.isEmpty())
            RunXdotool(QStringList{QStringLiteral("key")} + locks);
        // Whatever happens below, the locks go off again for the next row.
        const auto unlock = qScopeGuard([&] {
            // Pressing a lock key toggles it, so the command that switched the locks on also
            // switches them off.
            if (!locks.isEmpty())
                RunXdotool(QStringList{QStringLiteral("key")} + locks);
        });
        // Confirms that the locks really took effect, and in rows without locks that none was left
        // on. With both on, the expected value is 16 | 2 = 18.
        QCOMPARE(other.modifierState() & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2), lockMask);

        GlobalShortcut shortcut;
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        QVERIFY2(shortcut.setShortcut(CtrlAlt(Qt::Key_Y)), qPrintable(shortcut.failure()));
        QVERIFY(shortcut.failure().isEmpty());
        QCOMPARE(shortcut.shortcut(), CtrlAlt(Qt::Key_Y));
        press(keys);
        QCOMPARE(activated.count(), expected);
    }

    void keyHeldByAnotherProgram()
    {
        {
            // The inner block makes this client release its own grab before the final KeyIsFree,
            // which would otherwise be refused because of it.
            OtherClient other;
            QVERIFY(other.connected());
            // Takes the key in the state without locks alone, so the server can still grant the
            // other three; this sets up a partly granted shortcut.
            QCOMPARE(other.grab(XK_y, kCtrlAlt, false), 0);

            GlobalShortcut shortcut;
            QVERIFY(!shortcut.setShortcut(CtrlAlt(Qt::Key_Y)));
            QVERIFY(shortcut.shortcut().isEmpty());
            QVERIFY2(shortcut.failure().contains(Shown(CtrlAlt(Qt::Key_Y))), qPrintable(shortcut.failure()));
            QVERIFY2(shortcut.failure().contains(QStringLiteral("TranslateSelection")), qPrintable(shortcut.failure()));
            // The sentence follows the interface language of the moment it is read.
            InstallInterfaceTranslator(false);
            const QString chinese = shortcut.failure();
            const QString chineseKeys = Shown(CtrlAlt(Qt::Key_Y));
            // The language is switched back before the checks, because a failing check returns at
            // once and would leave the other language on for later tests. The key text was taken
            // while that language was still installed.
            InstallInterfaceTranslator(true);
            QVERIFY2(chinese.contains(QStringLiteral("已被其他程序占用")), qPrintable(chinese));
            QVERIFY2(chinese.contains(chineseKeys), qPrintable(chinese));

            // Another key works, and clears the failure.
            QVERIFY2(shortcut.setShortcut(CtrlAlt(Qt::Key_U)), qPrintable(shortcut.failure()));
            QVERIFY(shortcut.failure().isEmpty());
        }
        // The lock states the server did grant before the refusal were given back.
        QVERIFY(KeyIsFree(XK_y));
    }

    void changeClearAndDestroy()
    {
        {
            GlobalShortcut shortcut;
            QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
            QVERIFY2(shortcut.setShortcut(CtrlAlt(Qt::Key_Y)), qPrintable(shortcut.failure()));
            // Setting a second key without clearing the first must release the old one, as the
            // free check and the silent press of Y below confirm.
            QVERIFY2(shortcut.setShortcut(CtrlAlt(Qt::Key_U)), qPrintable(shortcut.failure()));
            QCOMPARE(shortcut.shortcut(), CtrlAlt(Qt::Key_U));
            QVERIFY(KeyIsFree(XK_y));
            press({QStringLiteral("key"), QStringLiteral("ctrl+alt+y")});
            QCOMPARE(activated.count(), 0);
            press({QStringLiteral("key"), QStringLiteral("ctrl+alt+u")});
            QCOMPARE(activated.count(), 1);

            // An empty sequence means no shortcut: it counts as success and leaves no failure
            // text.
            QVERIFY(shortcut.setShortcut(QKeySequence()));
            QVERIFY(shortcut.shortcut().isEmpty());
            QVERIFY(shortcut.failure().isEmpty());
            QVERIFY(KeyIsFree(XK_u));
            press({QStringLiteral("key"), QStringLiteral("ctrl+alt+u")});
            // The spy's count is cumulative, so still 1 means the press after clearing added
            // nothing.
            QCOMPARE(activated.count(), 1);

            QVERIFY2(shortcut.setShortcut(CtrlAlt(Qt::Key_Y)), qPrintable(shortcut.failure()));
            // Shows that the key is held just before the block ends, so finding it free afterwards
            // is the destructor's doing.
            QVERIFY(!KeyIsFree(XK_y));
        }
        QVERIFY(KeyIsFree(XK_y));
    }

    void keysThatCannotBeShortcuts_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<bool>("grabbed");
        // A desktop-wide grab takes the key away from other programs, so a letter alone or with
        // Shift, which is ordinary typing, must be refused, while F9 passes without a modifier.
        QTest::newRow("letter alone") << QKeySequence(Qt::Key_Y) << false;
        QTest::newRow("Shift and a letter") << QKeySequence(Qt::SHIFT | Qt::Key_Y) << false;
        QTest::newRow("two chords") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y, Qt::CTRL | Qt::ALT | Qt::Key_U)
                                    << false;
        QTest::newRow("a key without a keysym here") << CtrlAlt(Qt::Key_Launch0) << false;
        QTest::newRow("keypad digit") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::KeypadModifier | Qt::Key_1) << false;
        QTest::newRow("function key alone") << QKeySequence(Qt::Key_F9) << true;
        QTest::newRow("Meta, Shift and a named key") << QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_PageDown) << true;
    }

    void keysThatCannotBeShortcuts()
    {
        QFETCH(QKeySequence, sequence);
        QFETCH(bool, grabbed);
        GlobalShortcut shortcut;
        QCOMPARE(shortcut.setShortcut(sequence), grabbed);
        if (grabbed) {
            QVERIFY(shortcut.failure().isEmpty());
        } else {
            QVERIFY2(shortcut.failure().contains(Shown(sequence)), qPrintable(shortcut.failure()));
            QVERIFY(shortcut.shortcut().isEmpty());
        }
    }

    void refusedWithoutX11()
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("Ctrl+Alt+Y"));
        // Without DISPLAY the child cannot find the X server through its environment, even by a
        // direct connection that bypasses Qt.
        environment.remove(QStringLiteral("DISPLAY"));
        probe.setProcessEnvironment(environment);
        // Error output is passed through rather than captured, so standard output starts with the
        // probe's own first line.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0);
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(output.startsWith(QStringLiteral("refused\n")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("tramlex --translate-selection")), qPrintable(output));
        QVERIFY2(output.contains(Shown(CtrlAlt(Qt::Key_Y))), qPrintable(output));
    }

    void setting_data()
    {
        // Three outcomes are covered: a missing entry silently gives the default Ctrl+Alt+Y, an
        // empty or blank value turns the shortcut off, and an unusable value gives the default
        // with a warning.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("warned");
        QTest::newRow("no section") << QStringLiteral("[Preferences]\nLanguage=en\n") << QStringLiteral("Ctrl+Alt+Y")
                                    << false;
        QTest::newRow("no key") << QStringLiteral("[Shortcuts]\nOther=Ctrl+Q\n") << QStringLiteral("Ctrl+Alt+Y")
                                << false;
        QTest::newRow("empty") << QStringLiteral("[Shortcuts]\nTranslateSelection=\n") << QString() << false;
        QTest::newRow("blank") << QStringLiteral("[Shortcuts]\nTranslateSelection=   \n") << QString() << false;
        // Section and key names match in any letter case, and blanks around the equals sign are
        // dropped.
        QTest::newRow("valid") << QStringLiteral("[shortcuts]\ntranslateselection = Meta+Shift+F9\n")
                               << QStringLiteral("Meta+Shift+F9") << false;
        QTest::newRow("any letter case") << QStringLiteral("[Shortcuts]\nTranslateSelection=ctrl+alt+u\n")
                                         << QStringLiteral("Ctrl+Alt+U") << false;
        QTest::newRow("garbage") << QStringLiteral("[Shortcuts]\nTranslateSelection=Strg+Foo+Bar\n")
                                 << QStringLiteral("Ctrl+Alt+Y") << true;
        QTest::newRow("modifiers only") << QStringLiteral("[Shortcuts]\nTranslateSelection=Ctrl+Alt\n")
                                        << QStringLiteral("Ctrl+Alt+Y") << true;
        QTest::newRow("two chords") << QStringLiteral("[Shortcuts]\nTranslateSelection=Ctrl+Alt+T, Ctrl+Alt+U\n")
                                    << QStringLiteral("Ctrl+Alt+Y") << true;
    }

    void setting()
    {
        QFETCH(QString, file);
        QFETCH(QString, shortcut);
        QFETCH(bool, warned);
        const ShortcutSetting setting = ReadTranslateSelectionShortcut(IniFile(file));
        // Portable text does not depend on the interface language and normalises spelling, so
        // ctrl+alt+u in the file compares as Ctrl+Alt+U.
        QCOMPARE(setting.sequence.toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(!setting.warning.isEmpty(), warned);
        if (warned) {
            // Reads the raw entry back from the same text, because the warning must quote what the
            // user wrote as well as the default used in its place.
            const QString value =
                IniFile(file).value(QStringLiteral("Shortcuts"), QStringLiteral("TranslateSelection"), QString());
            QVERIFY2(setting.warning.contains(value.trimmed()), qPrintable(setting.warning));
            QVERIFY2(setting.warning.contains(QStringLiteral("Ctrl+Alt+Y")), qPrintable(setting.warning));
        }
    }

    void cleanupTestCase()
    {
        m_markerSpy.reset();
        m_marker.reset();
    }
};

int main(int argc, char* argv[])
{
    // Decided before a QApplication exists, since Probe creates its own and a process can have
    // only one at a time.
    if (qEnvironmentVariableIsSet(kProbeVariable))
        return Probe(argc, argv);
    QApplication app(argc, argv);
    TestGlobalShortcut test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_globalshortcut.moc"
