// The proxy section of the settings file, the system's proxy, and the proxy dialog,
// run where no keyring answers: everything here must work without one as long as there
// is no password to keep.
#include "fakehttpserver.h"
#include "proxydialogdriver.h"
#include "testenv.h"
#include "testwindow.h"

#include "core/errors.h"
#include "core/networkexchange.h"
#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/proxysettings.h"
#include "settings/settingsfile.h"
#include "settings/systemproxy.h"
#include "shell/messageboxes.h"
#include "shell/translationservices.h"
#include "shell/windowplacement.h"
#include "ui_mainwindow.h"
#include "ui_translationservices.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A copy of what the proxy dialog shows, taken while it is open, because the dialog is deleted
// once it is closed and its widgets can't be read afterwards. StateOf fills the members by
// position, so their order here must match the order there; two swapped bools would still compile.
struct DialogState
{
    bool isProxy = false;
    bool isProxyEnabled = true;
    bool isIeProxy = false;
    bool isIeProxyEnabled = false;
    QString server, port, userName, password;
};

// The dialog's texts: its title, the group, the two check boxes, the four labels and
// the two buttons.
QStringList TextsOf(TFrm_ProxySetting& dialog)
{
    auto& ui = dialog.controls();
    // The order of this list is the contract with kEnglishTexts and kChineseTexts: the lists are
    // compared element by element, so a new control has to be added at the same place in all
    // three.
    return {dialog.windowTitle(),  ui.GroupBox1->title(), ui.cb_IsProxy->text(),   ui.cb_IsIeProxy->text(),
            ui.lbl_Server->text(), ui.Lbl_Port->text(),   ui.Lbl_UserName->text(), ui.Lbl_Pwd->text(),
            ui.btn_ok->text(),     ui.btn_close->text()};
}

// Position n belongs to the control that TextsOf returns at position n, here and in the Chinese
// list below.
const QStringList kEnglishTexts{
    u"Proxy Setting"_qs, u"Proxy information"_qs, u"Turn on proxy"_qs, u"Use IE proxy"_qs, u"Server"_qs,
    u"Port"_qs,          u"Username"_qs,          u"Password"_qs,      u"OK"_qs,           u"Close"_qs};
const QStringList kChineseTexts{u"代理设置"_qs, u"代理信息"_qs, u"启用代理"_qs, u"使用IE代理"_qs, u"服务器"_qs,
                                u"端口"_qs,     u"用户名"_qs,   u"密码"_qs,     u"确定"_qs,       u"关闭"_qs};

DialogState StateOf(TFrm_ProxySetting& dialog)
{
    auto& ui = dialog.controls();
    // Positional initialisation: checked and enabled of the proxy box, then the same pair for the
    // system proxy box, then the four edit fields, as DialogState declares them.
    return {ui.cb_IsProxy->isChecked(),   ui.cb_IsProxy->isEnabled(), ui.cb_IsIeProxy->isChecked(),
            ui.cb_IsIeProxy->isEnabled(), ui.edt_Server->text(),      ui.edt_Port->text(),
            ui.edt_username->text(),      ui.edt_pwd->text()};
}

} // namespace

// Qt Test runs init, the test and cleanup once for each data row. Most dialog tests start the
// window on a known settings text, act inside WithProxyDialog, and then look at three places that
// must agree: the bytes of the settings file, the proxy the window's web-form client uses, and the
// state a newly opened dialog shows. The server and the scratch folder live as long as the test
// object, so scratch files from one row are still there in the next.
class TestProxySettings : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain before it creates the application object, so the user folders are
    // already redirected when anything in Qt or in the program first asks for them.
    static void initMain() { IsolateUserFolders(); }

private:
    FakeHttpServer m_services;
    // Declared after the server, so the window is destroyed first should cleanup not have released
    // it.
    std::unique_ptr<TFrm_Main> m_window;
    QTemporaryDir m_scratch;

    const QString section = QStringLiteral("ProxyInfo");

    // Both service hosts point at the local fake server. The proxy section is appended as raw text
    // after the services section, so callers have to supply its "[ProxyInfo]" header and line ends
    // themselves.
    void startWindow(const QByteArray& proxySection = {})
    {
        StartMainWindow(m_window, ServicesSection(m_services.hostAndPort(), m_services.hostAndPort()) + proxySection);
    }

    // Opens a new dialog and returns a copy of its state, which shows what was really stored or
    // applied and not what an earlier dialog had in its boxes.
    DialogState openAndRead()
    {
        DialogState state;
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) { state = StateOf(dialog); });
        return state;
    }

    // Fills the dialog like a user and expects OK to close it. The password box is left as the
    // dialog loaded it, so this works without a keyring as long as no password is stored.
    void fillAndPressOk(bool isProxy, bool isIeProxy, const QString& server, const QString& port,
                        const QString& userName)
    {
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            auto& ui = dialog.controls();
            // The check boxes are set before the texts: ticking the system proxy box can fill in
            // server and port, and the values set afterwards have to win.
            ui.cb_IsProxy->setChecked(isProxy);
            ui.cb_IsIeProxy->setChecked(isIeProxy);
            ui.edt_Server->setText(server);
            ui.edt_Port->setText(port);
            ui.edt_username->setText(userName);
            QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
            // A failing QVERIFY returns from the lambda only. The test is marked as failed, but
            // the code after WithProxyDialog still runs.
            QVERIFY(!dialog.isVisible());
        });
    }

    // The path is worked out at each call, so the result follows a change of XDG_CONFIG_HOME made
    // during a test.
    QByteArray settingsFile() const { return ReadBytes(SettingsFilePath()); }

private Q_SLOTS:
    // Environment variables and the machine file setting last for the whole process, so what one
    // row sets would reach the next. Both spellings of the variable are removed and the machine
    // file is pointed at a missing path, which keeps the proxy of the computer running the tests
    // out of the results.
    void init()
    {
        MessageBoxes::setCapturing(true);
        QFile::remove(SettingsFilePath());
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        SetMachineEnvironmentFile(m_scratch.filePath(QStringLiteral("no-such-environment")));
    }
    void cleanup()
    {
        // Every dialog is deleted once it is closed.
        if (m_window)
            QCOMPARE(m_window->findChildren<TFrm_ProxySetting*>().size(), 0);
        m_window.reset();
        // Tests have to take the boxes they expect; one left over here is an unexpected message
        // and fails the test. The window is released first, so a box raised while it is being
        // destroyed counts too.
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    // --- the settings file -------------------------------------------------------------

    void integerConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "8080" << 8080;
        QTest::newRow("leading spaces and sign") << "   -42" << -42;
        QTest::newRow("plus sign") << "+7" << 7;
        // 1F90 is 1*4096 + 15*256 + 9*16 + 0 = 8080. The prefixes 0x, 0X, $ and a bare x all
        // select base 16, and a sign goes in front of the prefix, so "-$10" gives -16.
        QTest::newRow("0x") << "0x1F90" << 8080;
        QTest::newRow("0X lower digits") << "0X1f90" << 8080;
        QTest::newRow("dollar") << "$1F90" << 8080;
        QTest::newRow("x alone") << "x10" << 16;
        QTest::newRow("negative hex") << "-$10" << -16;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // The literal is a long long because 2147483648 does not fit an int before the minus is
        // applied; the result itself is the smallest int.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
        // One above the largest int. An out-of-range number gives the fallback; it is neither
        // clamped to 2147483647 nor wrapped to a negative value.
        QTest::newRow("too large") << "2147483648" << -1;
        QTest::newRow("hex beyond 32-bit signed") << "$FFFFFFFF" << -1;
        QTest::newRow("hex too long") << "0x1FFFFFFFF" << -1;
        QTest::newRow("word") << "abc" << -1;
        QTest::newRow("true is not a number") << "true" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("prefix without digits") << "0x" << -1;
        QTest::newRow("sign alone") << "-" << -1;
        // Spaces are skipped in front only. After the number the text has to end, so one trailing
        // space or letter rejects all of it; the leading 80 is not used.
        QTest::newRow("trailing space") << "80 " << -1;
        QTest::newRow("trailing letters") << "80ab" << -1;
        QTest::newRow("hex digit in decimal") << "8A" << -1;
        QTest::newRow("space after sign") << "- 5" << -1;
        QTest::newRow("tab is not a space") << "\t5" << -1;
    }
    void integerConversion()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // The -1 is the fallback handed to the parser, which is why the rejected texts expect -1.
        // The port and flag readers show 0 for the same kind of text.
        QCOMPARE(ParseProfileInt(text, -1), expected);
    }

    // Changing a value replaces one line and leaves the others byte for byte, including comments,
    // blank lines and lines that are no key at all.
    void writingKeepsEveryOtherLine()
    {
        const QString original = QStringLiteral("; my notes\r\n[Services]\r\nJsonServiceHost=127.0.0.1:9\r\n\r\n"
                                                "[proxyinfo]\r\nPROXYSERVER = old.example ; kept\r\nodd line\r\n"
                                                "isproxy=0\r\n\r\n[Other]\r\nkey=value\r\n");
        // Section and key are found regardless of letter case. The header keeps the file's
        // spelling, while a replaced line is written anew: "PROXYSERVER = old.example ; kept"
        // becomes "ProxyServer=new.example", losing its spacing and trailing remark. ProxyPort is
        // new and goes behind the section's last filled line, before the blank line that separates
        // it from [Other].
        IniFile ini(original);
        ini.setValue(section, QStringLiteral("IsProxy"), QStringLiteral("1"));
        ini.setValue(section, QStringLiteral("ProxyServer"), QStringLiteral("new.example"));
        ini.setValue(section, QStringLiteral("ProxyPort"), QStringLiteral("3128"));
        QCOMPARE(ini.text(), QStringLiteral("; my notes\r\n[Services]\r\nJsonServiceHost=127.0.0.1:9\r\n\r\n"
                                            "[proxyinfo]\r\nProxyServer=new.example\r\nodd line\r\n"
                                            "IsProxy=1\r\nProxyPort=3128\r\n\r\n[Other]\r\nkey=value\r\n"));

        IniFile fresh(QStringLiteral("[Services]\nWebFormHost=x\n"));
        ProxyInput input{true, false, QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("u"), QString()};
        const QString path = m_scratch.filePath(QStringLiteral("order/System.ini"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteBytes(path, "[Services]\nWebFormHost=x\n");
        WriteProxySettings(path, input);
        // This file ends its lines with LF, and the appended section does the same, where the text
        // above kept CRLF. The missing section goes to the end with its keys in a fixed order. An
        // empty password is written as "proxyPwd=" and needs no keyring.
        QCOMPARE(ReadBytes(path), QByteArray("[Services]\nWebFormHost=x\n[ProxyInfo]\nIsProxy=1\nIsIEProxy=0\n"
                                             "ProxyServer=h\nProxyPort=1\nProxyUserName=u\nproxyPwd=\n"));
    }

    void readingTheSection_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isProxy");
        QTest::addColumn<bool>("isIeProxy");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        // A missing file is represented by empty text, so this row also fixes the defaults: both
        // flags off, no server, port 0.
        QTest::newRow("no file") << QByteArray() << false << false << "" << 0 << "";
        QTest::newRow("other letter case") << QByteArray("[PROXYINFO]\nisproxy=1\nIsIEProxy=1\nproxyserver=h\n"
                                                         "PROXYPORT=3128\nPROXYPWD=clear")
                                           << true << true << "h" << 3128 << "clear";
        // Flags are read as integers: "true" is not a number and falls back to 0, hence false,
        // while 2 is non-zero and counts as true.
        QTest::newRow("true reads as false, 2 as true")
            << QByteArray("[ProxyInfo]\nIsProxy=true\nIsIEProxy=2\n") << false << true << "" << 0 << "";
        QTest::newRow("0x1F90") << QByteArray("[ProxyInfo]\nProxyPort=0x1F90\n") << false << false << "" << 8080 << "";
        QTest::newRow("$1F90") << QByteArray("[ProxyInfo]\nProxyPort=$1F90\n") << false << false << "" << 8080 << "";
        QTest::newRow("abc") << QByteArray("[ProxyInfo]\nProxyPort=abc\n") << false << false << "" << 0 << "";
        QTest::newRow("empty") << QByteArray("[ProxyInfo]\nProxyPort=\nIsProxy=\n") << false << false << "" << 0 << "";
        QTest::newRow("other section only")
            << QByteArray("[Other]\nIsProxy=1\nProxyPort=1\n") << false << false << "" << 0 << "";
        // A value is cut to its first 2047 characters; the remaining 953 of the 3000 are dropped
        // without an error.
        QTest::newRow("3000 characters") << "[ProxyInfo]\nProxyServer=" + QByteArray(3000, 'a') + "\n"
                                         << false << false << QString(2047, u'a') << 0 << "";
    }
    void readingTheSection()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, isProxy);
        QFETCH(bool, isIeProxy);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, password);
        const StoredProxy stored = ReadProxySection(IniFile(QString::fromUtf8(content)));
        QCOMPARE(stored.isProxy, isProxy);
        QCOMPARE(stored.isIeProxy, isIeProxy);
        QCOMPARE(stored.server, server);
        QCOMPARE(stored.port, port);
        QCOMPARE(stored.clearPassword, password);
        QVERIFY(!stored.keyringEntry);

        // The password line holds either clear text or a marker naming a keyring entry. A marker
        // fills keyringEntry and leaves clearPassword empty, so it can't be mistaken for the
        // password itself. Reading the section only reports the entry name.
        const StoredProxy marked =
            ReadProxySection(IniFile(QStringLiteral("[ProxyInfo]\nproxyPwd=%1\n").arg(KeyringMarker(u"e"_qs))));
        QCOMPARE(marked.keyringEntry, std::optional<QString>(QStringLiteral("e")));
        QCOMPARE(marked.clearPassword, QString());
    }

    // The folder does not exist beforehand: save has to create it, and both folder and file must
    // be closed to other users.
    void savingIsAtomicAndPrivate()
    {
        const QString folder = m_scratch.filePath(QStringLiteral("private/tramlex"));
        const QString path = folder + QStringLiteral("/System.ini");
        IniFile ini;
        ini.setValue(section, QStringLiteral("IsProxy"), QStringLiteral("1"));
        QVERIFY(ini.save(path));
        // The mask keeps Qt's owner, group and other bits and drops the 0x0700 bits, with which Qt
        // repeats the rights of the current user. What remains must be exactly read, write and
        // enter for the owner, so any group or other bit fails the comparison.
        QCOMPARE(QFile::permissions(folder) & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // An existing file readable by others becomes the owner's alone.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QVERIFY(ini.save(path));
        QCOMPARE(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Hidden files are listed as well, so a temporary file left behind by either save would
        // show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("System.ini")});

        // A path through a regular file cannot be written: false, and nothing else changes.
        const QString blocked = path + QStringLiteral("/System.ini");
        QString why;
        // System.ini is a regular file, so it can't act as a folder. That fails whatever rights
        // the user has, which a read-only folder would not do for root.
        QVERIFY(!ini.save(blocked, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(ReadBytes(path), QByteArray("[ProxyInfo]\nIsProxy=1\n"));
    }

    // --- the system's proxy ------------------------------------------------------------

    void systemProxyText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::newRow("host:port") << "proxy.example:3128"
                                   << "proxy.example"
                                   << "3128";
        // The credentials end at the last @, not the first, because the password "p@ss" contains
        // one. The scheme in front and the path behind are removed as well.
        QTest::newRow("scheme, credentials, path") << "http://user:p@ss@proxy.example:8080/path"
                                                   << "proxy.example"
                                                   << "8080";
        // The port is kept as text and cut to 20 characters, so the 21st digit, the final 1, is
        // lost. It is not checked for being a usable number at this point.
        QTest::newRow("21 characters of port") << "h:123456789012345678901"
                                               << "h"
                                               << "12345678901234567890";
        QTest::newRow("only the first colon splits") << "h:1:2"
                                                     << "h"
                                                     << "1:2";
        QTest::newRow("host alone") << "http://proxy.example/"
                                    << "proxy.example"
                                    << "";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
    }
    void systemProxyText()
    {
        QFETCH(QString, value);
        QFETCH(QString, server);
        QFETCH(QString, port);
        // Two steps: the address is first reduced to host and port, then split at the first colon.
        // Splitting the raw value would stop at the colon of "http:".
        const ServerAndPort parts = SplitSystemProxy(ReduceProxyAddress(value));
        QCOMPARE(parts.server, server);
        QCOMPARE(parts.port, port);
    }

    void machineWideProxy()
    {
        const QString file = m_scratch.filePath(QStringLiteral("environment"));
        // Lines of this file may carry "export", quotes, a scheme and a trailing slash, and all of
        // them have to be gone from the result. Other variables such as PATH are passed over.
        WriteBytes(file, "PATH=\"/usr/bin\"\nexport http_proxy=\"http://wide.example:8000/\"\n");
        QCOMPARE(MachineSystemProxy(file), QStringLiteral("wide.example:8000"));
        WriteBytes(file, "HTTP_PROXY=upper.example:81\n");
        QCOMPARE(MachineSystemProxy(file), QStringLiteral("upper.example:81"));
        // A file that can't be found means no proxy, not an error.
        QCOMPARE(MachineSystemProxy(m_scratch.filePath(QStringLiteral("missing"))), QString());
    }

    // --- the web-form client's proxy -------------------------------------------------

    void clientProxy_data()
    {
        QTest::addColumn<bool>("isProxy");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("clientPort");
        QTest::newRow("on") << true << "p.example" << 3128 << int(QNetworkProxy::HttpProxy) << 3128;
        QTest::newRow("off with a server") << false << "p.example" << 3128 << int(QNetworkProxy::NoProxy) << 0;
        QTest::newRow("on without server") << true << "" << 3128 << int(QNetworkProxy::NoProxy) << 0;
        // A port of 0 does not switch the proxy off; only the flag and an empty server do that.
        QTest::newRow("port 0 stays 0") << true << "p.example" << 0 << int(QNetworkProxy::HttpProxy) << 0;
        // 65536 + 3128 = 68664. Squeezed into the 16 bits of a network port it would become 3128
        // and look valid, so an out-of-range port has to end up as 0.
        QTest::newRow("port beyond 65535 is not wrapped")
            << true << "p.example" << 65536 + 3128 << int(QNetworkProxy::HttpProxy) << 0;
    }
    void clientProxy()
    {
        QFETCH(bool, isProxy);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(int, type);
        QFETCH(int, clientPort);
        const QNetworkProxy proxy = NetworkProxyFor(ProxyFor(isProxy, server, port, u"user"_qs, u"pw"_qs));
        QCOMPARE(int(proxy.type()), type);
        QCOMPARE(int(proxy.port()), clientPort);
        if (type == QNetworkProxy::HttpProxy) {
            QCOMPARE(proxy.hostName(), server);
            QCOMPARE(proxy.user(), u"user"_qs);
            QCOMPARE(proxy.password(), u"pw"_qs);
        } else {
            // User name and password were passed in for this row too; they must not travel along
            // with a proxy that is off.
            QCOMPARE(proxy.user(), QString());
            QCOMPARE(proxy.password(), QString());
        }
    }

    // --- no keyring --------------------------------------------------------------------

    void withoutKeyringNothingIsStoredInClear()
    {
        // The old file differs from the input in more than the password, so a write that stored
        // the other keys before failing on the keyring would be noticed.
        const QByteArray before = "[ProxyInfo]\nIsProxy=0\nproxyPwd=old\n";
        WriteSettingsFile(before);
        const ProxyInput input{true, false, u"h"_qs, u"1"_qs, u"u"_qs, u"Secret-123"_qs};
        try {
            WriteProxySettings(SettingsFilePath(), input);
            // QFAIL records the failure and returns; it is not the exception caught below.
            QFAIL("a password must not be stored when no keyring answers");
        } catch (const TramlexError& e) {
            QVERIFY2(e.message().contains(u"could not be stored securely"_qs), qPrintable(e.message()));
        }
        QCOMPARE(settingsFile(), before);
        // Looks through the configuration files as well as the settings file, so a copy of the
        // password in some other file there would be found.
        QCOMPARE(ConfigFilesContaining("Secret-123"), QStringList());
        // A protected value whose keyring cannot be reached is an empty password.
        QCOMPARE(Keyring::Read(u"ProxyInfo/proxyPwd-1"_qs), std::nullopt);
    }

    void dialogWithoutKeyring()
    {
        startWindow("[ProxyInfo]\nIsProxy=1\nProxyServer=old.example\nProxyPort=1\n");
        const QByteArray before = settingsFile();
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            dialog.controls().edt_Server->setText(u"new.example"_qs);
            dialog.controls().edt_pwd->setText(u"Secret-456"_qs);
            QCOMPARE(dialog.controls().edt_pwd->echoMode(), QLineEdit::Password); // not shown as typed
            dialog.controls().btn_ok->click();
            // When saving fails the dialog stays open, so what was typed is not lost. The error
            // box is taken inside the lambda, which also leaves the list empty for cleanup.
            QVERIFY(dialog.isVisible());
            const auto boxes = MessageBoxes::takeCaptured();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
            QVERIFY2(boxes.first().text.contains(u"无法将密码安全地保存到桌面密钥环"_qs),
                     qPrintable(boxes.first().text));
        });
        QCOMPARE(settingsFile(), before);
        QCOMPARE(ConfigFilesContaining("Secret-456"), QStringList());
        // A failed OK must not be half applied: the running client still uses the stored server,
        // and a new dialog shows it too, not the one typed before.
        QCOMPARE(WebFormProxy(*m_window).hostName(), u"old.example"_qs);
        QCOMPARE(openAndRead().server, u"old.example"_qs);
    }

    // The translation services dialog too: OK says why and stores nothing.
    void servicesDialogWithoutKeyring()
    {
        startWindow("; mine\n[Services]\nRequestTimeoutMs=9000\n");
        const QByteArray before = settingsFile();
        // The first function opens the dialog by its button in the main window, the second runs
        // while that dialog is open.
        DriveModal<TranslationServicesDialog>([this] { m_window->controls().btn_services->click(); },
                                              [&](TranslationServicesDialog& dialog) {
                                                  dialog.controls().rb_DeepL->click();
                                                  dialog.controls().edt_DeepLKey->setText(u"dl-Secret-789"_qs);
                                                  dialog.controls().btn_ok->click();
                                                  QVERIFY(dialog.isVisible());
                                                  const auto boxes = MessageBoxes::takeCaptured();
                                                  QCOMPARE(boxes.size(), 1);
                                                  QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
                                                  QVERIFY2(boxes.first().text.contains(u"密钥环"_qs),
                                                           qPrintable(boxes.first().text));
                                              });
        QCOMPARE(settingsFile(), before);
        QCOMPARE(ConfigFilesContaining("dl-Secret-789"), QStringList());
    }

    // --- the dialog ------------------------------------------------------------------

    void firstOpeningWithoutFile()
    {
        startWindow();
        QCOMPARE(WebFormProxy(*m_window).type(), QNetworkProxy::NoProxy);
        const DialogState state = openAndRead();
        QVERIFY(!state.isProxy);
        QVERIFY(!state.isIeProxy);
        // The system proxy box is usable only while the proxy box is ticked.
        QVERIFY(!state.isIeProxyEnabled);
        QCOMPARE(state.server, QString());
        // The port is held as a number, so a missing one is shown as "0", unlike the empty server
        // box.
        QCOMPARE(state.port, u"0"_qs);
        QCOMPARE(state.userName, QString());
        QCOMPARE(state.password, QString());
    }

    // Centred on the whole screen at every opening, also after it was moved during an
    // earlier one.
    void centredAtEveryOpening()
    {
        startWindow();
        for (int opening = 0; opening < 2; ++opening) {
            WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
                // The geometry of the whole screen, not the part left free by panels, is the
                // reference for centring.
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                // The window system may report the frame a moment after the dialog appears.
                QTRY_COMPARE(dialog.frameGeometry().topLeft(),
                             screen.topLeft() + CentredTopLeft(screen.size(), dialog.frameGeometry().size()));
                // Moves the dialog off centre, so the second round passes only if the position is
                // worked out again.
                dialog.move(3, 5);
            });
        }
    }

    void systemProxyBox_data()
    {
        QTest::addColumn<QByteArray>("userValue");
        QTest::addColumn<QByteArray>("machineFile");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::newRow("per user") << QByteArray("http://user:pw@proxy.example:3128/") << QByteArray() << "proxy.example"
                                  << "3128";
        QTest::newRow("21+ characters of port")
            << QByteArray("h.example:1234567890123456789012345") << QByteArray() << "h.example"
            << "12345678901234567890";
        // The user's variable wins outright; the machine file counts only when the user has none.
        QTest::newRow("per user before machine-wide")
            << QByteArray("user.example:1") << QByteArray("http_proxy=http://wide.example:2/\n") << "user.example"
            << "1";
        QTest::newRow("machine-wide") << QByteArray() << QByteArray("http_proxy=http://wide.example:2/\n")
                                      << "wide.example"
                                      << "2";
        // With no system proxy, ticking the box still replaces what was typed: "typed.example" and
        // 9 both become empty.
        QTest::newRow("neither") << QByteArray() << QByteArray() << ""
                                 << "";
    }
    void systemProxyBox()
    {
        QFETCH(QByteArray, userValue);
        QFETCH(QByteArray, machineFile);
        QFETCH(QString, server);
        QFETCH(QString, port);
        if (!userValue.isEmpty())
            qputenv("http_proxy", userValue);
        if (!machineFile.isEmpty()) {
            const QString file = m_scratch.filePath(QStringLiteral("environment"));
            WriteBytes(file, machineFile);
            SetMachineEnvironmentFile(file);
        }
        // The stored values differ from every expected result, so server and port must really have
        // been replaced. The user name is not part of the system's proxy and has to survive.
        startWindow("[ProxyInfo]\nIsProxy=1\nProxyServer=typed.example\nProxyPort=9\nProxyUserName=me\n");
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            auto& ui = dialog.controls();
            ui.cb_IsIeProxy->click();
            QVERIFY(ui.cb_IsIeProxy->isChecked());
            QCOMPARE(ui.edt_Server->text(), server);
            QCOMPARE(ui.edt_Port->text(), port);
            QCOMPARE(ui.edt_username->text(), u"me"_qs);
            // Unchecking leaves the boxes as they are.
            ui.edt_Server->setText(u"kept"_qs);
            ui.cb_IsIeProxy->click();
            QCOMPARE(ui.edt_Server->text(), u"kept"_qs);
        });
    }

    void disabledButCheckedSystemProxyBox()
    {
        qputenv("http_proxy", "sys.example:8000");
        startWindow();
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            auto& ui = dialog.controls();
            // The order of clicks matters: a click on a disabled button does nothing, so the proxy
            // box has to be ticked before the system proxy box. Unticking it again then disables
            // the second box without clearing its tick, which is the state wanted here.
            ui.cb_IsProxy->click();
            QVERIFY(ui.cb_IsIeProxy->isEnabled());
            ui.cb_IsIeProxy->click();
            ui.cb_IsProxy->click();
            QVERIFY(!ui.cb_IsIeProxy->isEnabled());
            QVERIFY(ui.cb_IsIeProxy->isChecked());
            QVERIFY(ui.edt_Server->isEnabled() && ui.edt_pwd->isEnabled());
            ui.btn_ok->click();
        });
        QCOMPARE(MessageBoxes::takeCaptured().size(), 1);
        // Both flags are stored independently, so the tick of the disabled box survives as
        // IsIEProxy=1 beside IsProxy=0. The server and port it filled in are stored as if they had
        // been typed.
        QVERIFY(settingsFile().contains("\nIsProxy=0\nIsIEProxy=1\nProxyServer=sys.example\nProxyPort=8000\n"));
        const DialogState state = openAndRead();
        QVERIFY(!state.isProxy);
        QVERIFY(state.isIeProxy);
        QVERIFY(!state.isIeProxyEnabled);
        QCOMPARE(state.server, u"sys.example"_qs);
    }

    void okStoresConfirmsAndApplies_data()
    {
        QTest::addColumn<bool>("isProxy");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("filePort");
        QTest::addColumn<int>("clientPort");
        QTest::addColumn<QString>("shownPort");
        QTest::newRow("proxy on") << true << "3128" << QByteArray("3128") << 3128 << "3128";
        QTest::newRow("proxy off") << false << "3128" << QByteArray("3128") << 0 << "3128";
        // The file keeps the text as typed, and the number is derived when it is used: "abc" is
        // stored, but the client and a new dialog get 0.
        QTest::newRow("port abc") << true << "abc" << QByteArray("abc") << 0 << "0";
        // Surrounding spaces go before storing, and the hexadecimal form stays in the file; client
        // and dialog use the parsed number, so the box shows 8080 at the next opening.
        QTest::newRow("port as hexadecimal") << true << " 0x1F90 " << QByteArray("0x1F90") << 8080 << "8080";
    }
    void okStoresConfirmsAndApplies()
    {
        QFETCH(bool, isProxy);
        QFETCH(QString, port);
        QFETCH(QByteArray, filePort);
        QFETCH(int, clientPort);
        QFETCH(QString, shownPort);
        startWindow();
        // Spaces, the tab and the control character \x01 around the server must be trimmed, and
        // the spaces around the user name as well.
        fillAndPressOk(isProxy, false, u" \t proxy.example\x01 "_qs, port, u"  me  "_qs);

        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Information);
        QCOMPARE(boxes.first().title, u"提示"_qs);
        QCOMPARE(boxes.first().text, u"设置成功"_qs);
        QCOMPARE(m_window->findChildren<TFrm_ProxySetting*>().size(), 0);

        const QByteArray expected = "[ProxyInfo]\nIsProxy=" + QByteArray(isProxy ? "1" : "0") +
                                    "\nIsIEProxy=0\nProxyServer=proxy.example\nProxyPort=" + filePort +
                                    "\nProxyUserName=me\nproxyPwd=\n";
        // Only the end is compared, because the services section written by startWindow comes
        // first.
        QVERIFY2(settingsFile().endsWith(expected), settingsFile().constData());
        const QNetworkProxy proxy = WebFormProxy(*m_window);
        QCOMPARE(proxy.type(), isProxy ? QNetworkProxy::HttpProxy : QNetworkProxy::NoProxy);
        // With the proxy off the client gets no host at all, although the file and the dialog keep
        // the server for later.
        QCOMPARE(proxy.hostName(), isProxy ? u"proxy.example"_qs : QString());
        QCOMPARE(int(proxy.port()), clientPort);
        QCOMPARE(proxy.user(), isProxy ? u"me"_qs : QString());

        const DialogState state = openAndRead();
        QCOMPARE(state.isProxy, isProxy);
        QCOMPARE(state.server, u"proxy.example"_qs);
        QCOMPARE(state.port, shownPort);
        QCOMPARE(state.userName, u"me"_qs);

        // The next start reads the same state back.
        m_window.reset();
        // Built directly and not through startWindow, which brings its own settings text; this
        // window has to find what the dialog wrote.
        m_window = std::make_unique<TFrm_Main>();
        QCOMPARE(WebFormProxy(*m_window).type(), proxy.type());
        QCOMPARE(int(WebFormProxy(*m_window).port()), clientPort);
    }

    void closeAndEnterChangeNothing()
    {
        startWindow("[ProxyInfo]\nIsProxy=1\nProxyServer=stored.example\nProxyPort=1\n");
        const QByteArray before = settingsFile();
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            auto& ui = dialog.controls();
            ui.edt_Server->setText(u"edited.example"_qs);
            ui.edt_Server->setFocus();
            // Return and the keypad's Enter are separate keys in Qt, and in a dialog either would
            // normally press a default button. Here neither may store or close anything.
            QTest::keyClick(ui.edt_Server, Qt::Key_Return);
            QTest::keyClick(ui.edt_Server, Qt::Key_Enter);
            QVERIFY(dialog.isVisible());
            ui.cb_IsProxy->click();
            QTest::mouseClick(ui.btn_close, Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        });
        QCOMPARE(settingsFile(), before);
        QCOMPARE(WebFormProxy(*m_window).hostName(), u"stored.example"_qs);
        const DialogState state = openAndRead();
        QVERIFY(state.isProxy);
        QCOMPARE(state.server, u"stored.example"_qs);
    }

    void textsFollowTheInterfaceLanguage()
    {
        startWindow();
        // A dialog open while the language changes follows it.
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            QCOMPARE(TextsOf(dialog), kChineseTexts);
            m_window->ApplyInterfaceLanguage(true);
            // The new texts may arrive through the event loop, so the comparison is repeated until
            // they match or the time runs out.
            QTRY_COMPARE(TextsOf(dialog), kEnglishTexts);
        });
        // Dialogs created after the switch have to start in English too, and so does the
        // confirmation. Two rounds show that this is not limited to the first opening.
        for (int opening = 0; opening < 2; ++opening) {
            WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
                QCOMPARE(TextsOf(dialog), kEnglishTexts);
                dialog.controls().btn_ok->click();
            });
            const auto boxes = MessageBoxes::takeCaptured();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().title, u"Information"_qs);
            QCOMPARE(boxes.first().text, u"Setting successfully"_qs);
        }
        m_window->ApplyInterfaceLanguage(false);
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) { QCOMPARE(TextsOf(dialog), kChineseTexts); });
    }

    void unwritableSettingsFile()
    {
        startWindow("[ProxyInfo]\nIsProxy=1\nProxyServer=stored.example\nProxyPort=1\n");
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        const QString blocker = m_scratch.filePath(QStringLiteral("a-file"));
        WriteBytes(blocker, "not a folder");
        // Makes the settings path run through a regular file, so neither the folder nor the file
        // can be created. The window has already read its settings, and only the saving is
        // affected.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
        // Asked for after the variable was changed, because the error message has to name the path
        // that could not be written.
        const QString unwritable = SettingsFilePath();
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            dialog.controls().edt_Server->setText(u"new.example"_qs);
            dialog.controls().btn_ok->click();
            QVERIFY(dialog.isVisible());
            const auto boxes = MessageBoxes::takeCaptured();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
            QCOMPARE(boxes.first().text, u"无法写入 "_qs + unwritable); // in the interface language
            QCOMPARE(boxes.first().title, m_window->windowTitle());
        });
        // Put back before the dialog is opened again, so that it reads the original file, and so
        // that later tests find their folder.
        qputenv("XDG_CONFIG_HOME", configHome);
        QCOMPARE(WebFormProxy(*m_window).hostName(), u"stored.example"_qs);
        QCOMPARE(openAndRead().server, u"stored.example"_qs);
    }
};

// Creates the application, runs initMain before that, and then runs the slots. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestProxySettings)
#include "tst_proxysettings.moc"
