// The proxy password in a real keyring, and web-form requests through a real proxy:
// run by tests/support/with-keyring-and-proxy.sh, which starts a private session bus
// with an unlocked keyring and tinyproxy with Basic authentication on 127.0.0.1.
#include "fakehttpserver.h"
#include "proxydialogdriver.h"
#include "testenv.h"
#include "testwindow.h"

#include "core/errors.h"
#include "networkmodule/httpexchange.h"
#include "settings/inifile.h"
#include "settings/keyring.h"
#include "settings/proxysettings.h"
#include "settings/settingsfile.h"
#include "shell/messageboxes.h"
#include "ui_mainwindow.h"

#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace {

constexpr int kRowChineseSimplified = 3;
constexpr int kRowEnglish = 10;

const QByteArray kOk =
    R"({"responseData":{"translatedText":"translated"},"responseDetails":null,"responseStatus":200})";

std::optional<QString> StoredEntry()
{
    return ReadProxySection(IniFile::load(SettingsFilePath())).keyringEntry;
}

} // namespace

class TestProxyKeyring : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private:
    FakeHttpServer m_json;
    FakeHttpServer m_form;
    std::unique_ptr<TFrm_Main> m_window;
    QString m_proxyHost;
    int m_proxyPort = 0;
    QString m_proxyUser;
    QString m_proxyPassword;
    QString m_proxyLog;

    void startWindow(const QByteArray& proxySection = {})
    {
        StartMainWindow(m_window, ServicesSection(m_json.hostAndPort(), m_form.hostAndPort(), 5000) + proxySection);
    }

    // A new start with the settings file as it is.
    void restartWindow() { StartMainWindow(m_window); }

    QByteArray proxySection(const QString& password) const
    {
        return "[ProxyInfo]\nIsProxy=1\nProxyServer=" + m_proxyHost.toUtf8() +
               "\nProxyPort=" + QByteArray::number(m_proxyPort) + "\nProxyUserName=" + m_proxyUser.toUtf8() +
               "\nproxyPwd=" + password.toUtf8() + "\n";
    }

    void pressOkWith(const QString& password)
    {
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            auto& ui = dialog.controls();
            if (!ui.cb_IsProxy->isChecked())
                ui.cb_IsProxy->click();
            ui.edt_Server->setText(m_proxyHost);
            ui.edt_Port->setText(QString::number(m_proxyPort));
            ui.edt_username->setText(m_proxyUser);
            ui.edt_pwd->setText(password);
            ui.btn_ok->click();
            QVERIFY(!dialog.isVisible());
        });
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Information);
    }

    QString shownPassword()
    {
        QString shown;
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) { shown = dialog.controls().edt_pwd->text(); });
        return shown;
    }

    HttpReply postThrough(QNetworkAccessManager& client, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1/").arg(m_form.hostAndPort())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return ExchangeModal(client, request, "POST", body, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString proxy = qEnvironmentVariable("TRAMLEX_TEST_PROXY");
        QVERIFY2(!proxy.isEmpty(), "run me through tests/support/with-keyring-and-proxy.sh");
        m_proxyHost = proxy.section(u':', 0, 0);
        m_proxyPort = proxy.section(u':', 1).toInt();
        m_proxyUser = qEnvironmentVariable("TRAMLEX_TEST_PROXY_USER");
        m_proxyPassword = qEnvironmentVariable("TRAMLEX_TEST_PROXY_PASSWORD");
        m_proxyLog = qEnvironmentVariable("TRAMLEX_TEST_PROXY_LOG");
        m_json.setReply(FakeHttpServer::json(kOk));
        m_form.setReply({200,
                         "OK",
                         {{"Content-Type", "text/html; charset=utf-8"}},
                         "<html><body><div id=gt-text-top><span id=result_box class=long_text><span>through the "
                         "proxy</span></span></div><div id=gt-res-tools></div></body></html>"});
    }
    void init()
    {
        MessageBoxes::setCapturing(true);
        m_json.clearRequests();
        m_form.clearRequests();
    }
    void cleanup()
    {
        m_window.reset();
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    void passwordLivesInTheKeyringOnly()
    {
        startWindow();
        pressOkWith(u"  First-Secret-1 "_qs);
        const std::optional<QString> first = StoredEntry();
        QVERIFY(first);
        QVERIFY2(ReadBytes(SettingsFilePath()).contains("\nproxyPwd=keyring:"),
                 ReadBytes(SettingsFilePath()).constData());
        QCOMPARE(ConfigFilesContaining("First-Secret"), QStringList());
        QCOMPARE(Keyring::Read(*first), std::optional<QString>(u"First-Secret-1"_qs));
        QCOMPARE(WebFormProxy(*m_window).password(), u"First-Secret-1"_qs);

        // A new start reads it back without holding start-up up, and shows it again.
        restartWindow();
        QCOMPARE(WebFormProxy(*m_window).password(), QString()); // not yet
        QTRY_COMPARE(WebFormProxy(*m_window).password(), u"First-Secret-1"_qs);
        QCOMPARE(shownPassword(), u"First-Secret-1"_qs);
        restartWindow();
        QCOMPARE(shownPassword(), u"First-Secret-1"_qs); // the dialog waits for the keyring

        // A new password replaces the entry; the old one is gone.
        pressOkWith(u"Second-Secret-2"_qs);
        const std::optional<QString> second = StoredEntry();
        QVERIFY(second && *second != *first);
        QCOMPARE(Keyring::Read(*second), std::optional<QString>(u"Second-Secret-2"_qs));
        QCOMPARE(Keyring::Read(*first), std::nullopt);
        QCOMPARE(ConfigFilesContaining("Second-Secret"), QStringList());

        // Clearing the password deletes its entry.
        pressOkWith(QString());
        QVERIFY(ReadBytes(SettingsFilePath()).endsWith("\nproxyPwd=\n"));
        QCOMPARE(Keyring::Read(*second), std::nullopt);
        QCOMPARE(WebFormProxy(*m_window).password(), QString());
    }

    void olderAndDamagedPasswordValues()
    {
        // A password in clear from an older file is used, and protected at the next OK.
        startWindow(proxySection(u"Clear-Secret-3"_qs));
        QCOMPARE(WebFormProxy(*m_window).password(), u"Clear-Secret-3"_qs);
        QCOMPARE(shownPassword(), u"Clear-Secret-3"_qs);
        pressOkWith(u"Clear-Secret-3"_qs);
        QCOMPARE(ConfigFilesContaining("Clear-Secret"), QStringList());
        QVERIFY(StoredEntry());

        // A marker whose entry is missing counts as an empty password.
        startWindow(proxySection(KeyringMarker(u"ProxyInfo/no-such-entry"_qs)));
        QCOMPARE(shownPassword(), QString());
        QCOMPARE(WebFormProxy(*m_window).password(), QString());
        QCOMPARE(WebFormProxy(*m_window).hostName(), m_proxyHost);
    }

    void failedFileWriteLeavesTheStoredPassword()
    {
        startWindow();
        pressOkWith(u"Kept-Secret-4"_qs);
        const std::optional<QString> kept = StoredEntry();
        QVERIFY(kept);
        const QByteArray before = ReadBytes(SettingsFilePath());
        // The settings file is a folder now: it can be neither read nor replaced.
        QVERIFY(QFile::rename(SettingsFilePath(), SettingsFilePath() + u".saved"_qs));
        QVERIFY(QDir().mkdir(SettingsFilePath()));
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            dialog.controls().edt_pwd->setText(u"Other-Secret-5"_qs);
            dialog.controls().btn_ok->click();
            QVERIFY(dialog.isVisible());
        });
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, u"无法写入 "_qs + SettingsFilePath()); // in the interface language
        QVERIFY(QDir().rmdir(SettingsFilePath()));
        QVERIFY(QFile::rename(SettingsFilePath() + u".saved"_qs, SettingsFilePath()));
        QCOMPARE(ReadBytes(SettingsFilePath()), before);
        QCOMPARE(Keyring::Read(*kept), std::optional<QString>(u"Kept-Secret-4"_qs));
        QCOMPARE(WebFormProxy(*m_window).password(), u"Kept-Secret-4"_qs);
        QCOMPARE(ConfigFilesContaining("Other-Secret"), QStringList());
    }

    // A secret stored for a file that is then not written (the change failed, or found
    // nothing to do) is taken out of the keyring again, which keeps the entry the file
    // names; once written, the new entry replaces the old one.
    void unwrittenFileTakesNoNewSecret()
    {
        const QString path = SettingsFilePath();
        const QString section = u"Test"_qs;
        const QString key = u"Secret"_qs;
        const std::array<QString, 2> entries{u"Test/secret-1"_qs, u"Test/secret-2"_qs};
        const auto storing = [&](const QString& secret, const std::function<void(SettingsEdit&)>& then) {
            return [&, secret, then](SettingsEdit& edit) {
                edit.setSecret(section, key, entries, secret);
                then(edit);
            };
        };
        WriteSettingsFile("[Test]\nOther=1\n");
        EditSettingsFile(path, storing(u"First-6"_qs, [](SettingsEdit&) {}));
        const QByteArray written = ReadBytes(path);
        QCOMPARE(written, QByteArray("[Test]\nOther=1\nSecret=keyring:tramlex/Test/secret-1\n"));

        QVERIFY_THROWS_EXCEPTION(TramlexError, EditSettingsFile(path, storing(u"Second-7"_qs, [](SettingsEdit&) {
                                                                    throw TramlexError(u"refused"_qs);
                                                                })));
        EditSettingsFile(path, storing(u"Third-8"_qs, [](SettingsEdit& edit) { edit.discard(); }));
        QCOMPARE(ReadBytes(path), written);
        QCOMPARE(Keyring::Read(entries[0]), std::optional<QString>(u"First-6"_qs));
        QCOMPARE(Keyring::Read(entries[1]), std::nullopt);

        EditSettingsFile(path, storing(u"Fourth-9"_qs, [](SettingsEdit&) {}));
        QVERIFY2(ReadBytes(path).endsWith("\nSecret=keyring:tramlex/Test/secret-2\n"), ReadBytes(path).constData());
        QCOMPARE(Keyring::Read(entries[1]), std::optional<QString>(u"Fourth-9"_qs));
        QCOMPARE(Keyring::Read(entries[0]), std::nullopt);
        EditSettingsFile(path, storing(QString(), [](SettingsEdit&) {}));
        QCOMPARE(Keyring::Read(entries[1]), std::nullopt);
    }

    void longTextsGoThroughTheProxy()
    {
        startWindow();
        pressOkWith(m_proxyPassword);
        // From a fresh start: the state comes from the file and the keyring.
        restartWindow();
        QTRY_COMPARE(WebFormProxy(*m_window).password(), m_proxyPassword);

        auto& ui = m_window->controls();
        ui.mm_Source->setPlainText(QString(601, u'a'));
        ui.btn_Translate->click();
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
        QCOMPARE(ui.mm_des->toPlainText(), u"through the proxy\n"_qs);
        QCOMPARE(m_form.requests().size(), 1);
        const QByteArray sentText = "&text=" + QByteArray(601, 'a').replace('a', "%61");
        QVERIFY(m_form.requests().first().body.endsWith(sentText));
        QCOMPARE(m_form.requests().first().header("Proxy-Authorization"), QByteArray()); // not passed on
        const QByteArray formRequest = "POST http://" + m_form.hostAndPort().toUtf8() + "/";
        QTRY_VERIFY2(ReadBytes(m_proxyLog).contains(formRequest), ReadBytes(m_proxyLog).right(2000).constData());

        // A short text goes to the JSON service directly, not through the program's proxy.
        ui.mm_Source->setPlainText(u"short"_qs);
        ui.btn_Translate->click();
        QCOMPARE(ui.mm_des->toPlainText(), u"translated\n"_qs);
        QCOMPARE(m_json.requests().size(), 1);
        QVERIFY(!ReadBytes(m_proxyLog).contains(m_json.hostAndPort().toUtf8()));
    }

    // The built-in service's online server is off the machine: its requests take the
    // program's proxy, with the password that comes from the keyring after start-up.
    void onlineServerGoesThroughTheProxy()
    {
        FakeHttpServer online;
        online.enqueue(FakeHttpServer::json(R"([{"code":"en","name":"English","targets":["en","zh"]},)"
                                            R"({"code":"zh","name":"Chinese","targets":["en","zh"]}])"));
        online.enqueue(FakeHttpServer::json(R"({"charLimit":-1})"));
        online.enqueue(FakeHttpServer::json(R"({"translatedText":"Mouse"})"));
        startWindow();
        pressOkWith(m_proxyPassword);
        IniFile settings = IniFile::load(SettingsFilePath());
        settings.setValue(u"Services"_qs, u"JsonServiceHost"_qs, QString()); // the built-in service
        settings.setValue(u"Services"_qs, u"WebFormHost"_qs, QString());
        settings.setValue(u"Services"_qs, u"UpstreamUrl"_qs, u"http://"_qs + online.hostAndPort());
        QVERIFY(settings.save(SettingsFilePath()));
        restartWindow();
        QTRY_COMPARE(WebFormProxy(*m_window).password(), m_proxyPassword);

        auto& ui = m_window->controls();
        ui.CB_Source->setCurrentIndex(kRowChineseSimplified + kFirstSourceLanguage);
        ui.CB_Des->setCurrentIndex(kRowEnglish);
        ui.mm_Source->setPlainText(u"我的鼠标坏了"_qs);
        ui.btn_Translate->click();
        QCOMPARE(ui.mm_des->toPlainText(), u"Mouse\n"_qs);
        QCOMPARE(online.requests().size(), 3);
        QCOMPARE(online.requests().last().header("Proxy-Authorization"), QByteArray()); // not passed on
        const QByteArray translateRequest = "POST http://" + online.hostAndPort().toUtf8() + "/translate";
        QTRY_VERIFY2(ReadBytes(m_proxyLog).contains(translateRequest), ReadBytes(m_proxyLog).right(2000).constData());
    }

    void proxyFailuresNameTheProxy_data()
    {
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << false << "wrong"
                                        << "The proxy %1 rejected the user name or password.";
        QTest::newRow("no password") << false << ""
                                     << "The proxy %1 rejected the user name or password.";
        QTest::newRow("nothing listens") << true << ""
                                         << "The proxy %1 refused the connection.";
    }
    void proxyFailuresNameTheProxy()
    {
        QFETCH(bool, closedPort);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const int port = closedPort ? ClosedLoopbackPort() : m_proxyPort;
        QNetworkAccessManager client;
        client.setProxy(NetworkProxyFor(ProxyFor(true, m_proxyHost, port, m_proxyUser, password)));
        try {
            postThrough(client, "text=x");
            QFAIL("the request must fail");
        } catch (const TramlexError& e) {
            const QString proxy = QStringLiteral("%1:%2").arg(m_proxyHost).arg(port);
            QCOMPARE(e.message(), QCoreApplication::translate("Network", qPrintable(message)).arg(proxy));
        }
        QCOMPARE(m_form.requests().size(), 0);
    }
};

QTEST_MAIN(TestProxyKeyring)
#include "tst_proxykeyring.moc"
