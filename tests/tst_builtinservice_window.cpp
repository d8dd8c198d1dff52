// The program with no service named in its settings: it starts its built-in service
// and detects and converts from the window, offline.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "networkmodule/serviceaccess.h"
#include "service/builtinservice.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "translation/serviceconnection.h"
#include "translation/serviceprocess.h"
#include "translation/translationsession.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {
// Entries of the lists by catalogue row.
constexpr int kRowChineseSimplified = 3;
constexpr int kRowChineseTraditional = 4;
constexpr int kRowChinese = 2;
constexpr int kRowEnglish = 10;
constexpr int kRowGerman = 14;
constexpr int kRowRussian = 28;
int sourceEntry(int row)
{
    return row + kFirstSourceLanguage;
}
ServiceSettings settingsOf(const QByteArray& content)
{
    WriteSettingsFile(content);
    return LoadServiceSettings(IniFile::load(SettingsFilePath()));
}
} // namespace

class TestBuiltInServiceWindow : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<TFrm_Main> m_window;

    Ui::TFrm_Main& ui() { return m_window->controls(); }

    void startWindow(const QByteArray& settings) { StartMainWindow(m_window, settings); }

    void pickSource(int entry)
    {
        ui().CB_Source->setCurrentIndex(entry);
        Q_EMIT ui().CB_Source->activated(entry);
    }

    void translate(const QString& text, int sourceRow, int targetRow)
    {
        ui().CB_Source->setCurrentIndex(sourceEntry(sourceRow));
        ui().CB_Des->setCurrentIndex(targetRow);
        ui().mm_Source->setPlainText(text);
        ui().btn_Translate->click();
    }

private Q_SLOTS:
    void init() { MessageBoxes::setCapturing(true); }
    void cleanup()
    {
        m_window.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    void unnamedServicesAreTheBuiltInOne()
    {
        ServiceConnection none(settingsOf("[Services]\n"));
        QVERIFY(none.builtInService());
        QVERIFY(none.settings().jsonServiceHost.isEmpty());
        QVERIFY(none.builtInService()->ready(20000).startsWith(QLatin1String("127.0.0.1:")));

        ServiceConnection one(settingsOf("[Services]\nJsonServiceHost=127.0.0.1:9\n"));
        QVERIFY(one.builtInService());
        QCOMPARE(one.settings().jsonServiceHost, QStringLiteral("127.0.0.1:9"));

        ServiceConnection both(settingsOf("[Services]\nJsonServiceHost=a.example:1\nWebFormHost=b.example:2\n"));
        QCOMPARE(both.builtInService(), nullptr);
        QCOMPARE(both.settings().webFormHost, QStringLiteral("b.example:2"));
    }

    // The service starts once the window is painted, in a process of its own; killed
    // between two translations, the next one starts it again, works, and the status bar
    // says so once.
    void serviceStartsAfterThePaintAndAgainAfterItDied()
    {
        WriteSettingsFile("[Services]\n");
        m_window = std::make_unique<TFrm_Main>();
        TranslationSession& session = *m_window->findChild<TranslationSession*>();
        ServiceProcess& service = *session.services().builtInService();
        QSignalSpy notices(&session, &TranslationSession::notice);
        QCOMPARE(service.starts(), 0);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_COMPARE(service.starts(), 1);
        QTRY_VERIFY(service.isReady());

        translate(u"汉语"_s, kRowChineseSimplified, kRowChineseTraditional);
        QCOMPARE(ui().mm_des->toPlainText(), u"漢語\n"_s);
        ::kill(pid_t(service.processId()), SIGKILL);
        QTRY_VERIFY(!service.isReady());
        translate(u"汉语"_s, kRowChineseSimplified, kRowChineseTraditional);
        QCOMPARE(ui().mm_des->toPlainText(), u"漢語\n"_s);
        QCOMPARE(service.starts(), 2);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(m_window->statusPanelText(1),
                 m_window->texts().TxtTranslateDone + u' ' + notices.first().first().toString());
        translate(u"汉语"_s, kRowChineseSimplified, kRowChineseTraditional);
        QCOMPARE(m_window->statusPanelText(1), m_window->texts().TxtTranslateDone);
    }

    void detectionSelectsTheEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::newRow("English") << QStringLiteral("The weather is fine today.") << kRowEnglish;
        QTest::newRow("Russian") << QStringLiteral("Сегодня хорошая погода.") << kRowRussian;
        QTest::newRow("Chinese") << QStringLiteral("软件和鼠标") << kRowChineseSimplified;
        QTest::newRow("Traditional Chinese") << QStringLiteral("軟體和滑鼠") << kRowChineseTraditional;
    }
    void detectionSelectsTheEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        startWindow("[Services]\n");
        ui().mm_Source->setPlainText(text);
        pickSource(kDetectEntry);
        QCOMPARE(ui().CB_Source->currentIndex(), sourceEntry(row));
    }

    void detectionOfNothingSaysSo()
    {
        startWindow("");
        pickSource(kDetectEntry);
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, m_window->texts().TxtDetectFailed);
        QCOMPARE(ui().CB_Source->currentIndex(), kDetectEntry);
    }

    void simplifiedToTraditionalFromTheWindow_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::newRow("short") << 1;
        QTest::newRow("long, through the web form") << 200;
    }
    void simplifiedToTraditionalFromTheWindow()
    {
        QFETCH(int, repeat);
        startWindow("");
        translate(QStringLiteral("软件和鼠标? 好\n第二行").repeated(repeat), kRowChineseSimplified,
                  kRowChineseTraditional);
        // Added to the pane as a line.
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("軟體和滑鼠? 好\n第二行").repeated(repeat) + u'\n');
        QCOMPARE(m_window->statusPanelText(1), m_window->texts().TxtTranslateDone);
    }

    // As a new user finds it, with no settings and no network: a word or a phrase gets its
    // dictionary entry, whose first line is what the user copies (a sentence gets a gloss, below).
    void wordsFromTheDictionaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sourceRow");
        QTest::addColumn<int>("targetRow");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("你好") << u"你好"_s << kRowChinese << kRowEnglish << u"hello; hi"_s;
        QTest::newRow("翻譯, Traditional") << u"翻譯"_s << kRowChineseTraditional << kRowEnglish << u"to translate"_s;
        QTest::newRow("打, many senses") << u"打"_s << kRowChinese << kRowEnglish << u"to hit; to strike"_s;
        QTest::newRow("apple") << u"apple"_s << kRowEnglish << kRowChineseSimplified << u"苹果"_s;
        QTest::newRow("went, folded to go") << u"went"_s << kRowEnglish << kRowChineseSimplified << u"去"_s;
        QTest::newRow("give up, a phrase") << u"give up"_s << kRowEnglish << kRowChineseSimplified << u"放弃"_s;
        QTest::newRow("Haus, FreeDict") << u"Haus"_s << kRowGerman << kRowEnglish << u"house"_s;
    }
    void wordsFromTheDictionaries()
    {
        QFETCH(QString, text);
        QFETCH(int, sourceRow);
        QFETCH(int, targetRow);
        QFETCH(QString, firstLine);
        startWindow("");
        translate(text, sourceRow, targetRow);
        const QStringList lines = ui().mm_des->toPlainText().split(u'\n');
        QCOMPARE(lines.first(), firstLine);
        QVERIFY2(lines.size() > 2, qPrintable(ui().mm_des->toPlainText())); // a reading or senses follow
        QCOMPARE(m_window->statusPanelText(1), m_window->texts().TxtTranslateDone);
    }

    // A first start finds each text's language: an English word and a Chinese one go to
    // each other without touching a list, the status bar names the direction and the
    // history keeps it. A source chosen by hand that the text contradicts is refused with
    // that cause, and the box's button translates it with Auto-detect.
    void firstStartTranslatesEitherWay()
    {
        startWindow("");
        QCOMPARE(ui().CB_Source->currentIndex(), kAutoDetectEntry);
        QCOMPARE(ui().CB_Source->currentText(), m_window->texts().autoDetect);
        QCOMPARE(ui().CB_Des->currentIndex(), kRowChinese);
        for (const auto& [text, expected, direction] :
             {std::tuple(u"apple"_s, u"苹果"_s, u"英语 \u2192 中文"_s),
              std::tuple(u"电脑"_s, u"computer"_s, u"简体中文 \u2192 英语"_s)}) {
            ui().mm_Source->setPlainText(text);
            ui().btn_Translate->click();
            QVERIFY2(ui().mm_des->toPlainText().startsWith(expected), qPrintable(ui().mm_des->toPlainText()));
            QVERIFY2(m_window->statusPanelText(1).startsWith(direction), qPrintable(m_window->statusPanelText(1)));
            QCOMPARE(ui().CB_Source->currentIndex(), kAutoDetectEntry);
        }

        ui().CB_Source->setCurrentIndex(sourceEntry(kRowChineseSimplified));
        ui().CB_Des->setCurrentIndex(kRowEnglish);
        ui().mm_Source->setPlainText(u"apple"_s);
        MessageBoxes::setCapturedAnswer(true);
        ui().btn_Translate->click();
        MessageBoxes::setCapturedAnswer(false);
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.startsWith(u"这段文本似乎是英语"_s), qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().action, u"使用自动检测"_s);
        QTRY_VERIFY(ui().mm_des->toPlainText().startsWith(u"苹果"_s));
        QCOMPARE(ui().CB_Source->currentIndex(), kAutoDetectEntry);
    }

    // A Chinese sentence, which no installed engine translates, gets a word-by-word gloss,
    // labelled as one in the pane, with the way to a translation in the status bar.
    void chineseSentenceGetsAGloss()
    {
        startWindow("");
        translate(u"我们明天去公园散步。"_s, kRowChinese, kRowEnglish);
        QVERIFY(MessageBoxes::takeCaptured().isEmpty());
        QVERIFY2(ui().mm_des->toPlainText().startsWith(u"逐词释义（不是翻译）：\n"_s),
                 qPrintable(ui().mm_des->toPlainText()));
        QVERIFY2(ui().mm_des->toPlainText().contains(u"公园  gōng yuán  park\n"_s),
                 qPrintable(ui().mm_des->toPlainText()));
        QCOMPARE(m_window->statusPanelText(1), u"逐词释义；要整句翻译，请点“翻译服务”。"_s);
    }

    void uncoveredDirectionIsExplained_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Hello, how are you?");
        QTest::newRow("long, through the web form") << QStringLiteral("Hello, world. ").repeated(300);
    }
    void uncoveredDirectionIsExplained()
    {
        QFETCH(QString, text);
        startWindow("");
        translate(text, kRowEnglish, kRowGerman);
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
        // The same sentence by either path, without the status of the reply.
        QVERIFY2(boxes.first().text.startsWith(u"已安装的引擎只能把英语的单词和短语译成德语，不能翻译整段文本；"_s),
                 qPrintable(boxes.first().text));
        QVERIFY2(!boxes.first().text.contains(QLatin1String("400")), qPrintable(boxes.first().text));
    }

    // The program's proxy (here one on 127.0.0.1 that accepts nothing) never carries the
    // built-in service's requests, and still carries those to any other host, loopback
    // or not.
    void proxyAppliesToOtherHostsOnly()
    {
        const quint16 deadPort = ClosedLoopbackPort();
        const QByteArray proxy =
            "[ProxyInfo]\nIsProxy=1\nIsIEProxy=0\nProxyServer=127.0.0.1\nProxyPort=" + QByteArray::number(deadPort) +
            "\n";
        const QString longText = QStringLiteral("软件和鼠标\n").repeated(300);

        startWindow(proxy);
        translate(longText, kRowChineseSimplified, kRowChineseTraditional);
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("軟體和滑鼠\n").repeated(300) + u'\n');
        m_window.reset();

        FakeHttpServer other;
        startWindow(proxy + "[Services]\nWebFormHost=" + other.hostAndPort().toUtf8() + "\n");
        translate(longText, kRowChineseSimplified, kRowChineseTraditional);
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("127.0.0.1:%1").arg(deadPort)),
                 qPrintable(boxes.first().text));
        QCOMPARE(other.requests().size(), 0);
    }

    // A service named in the settings is used as it stands: it gets no token, even on
    // 127.0.0.1, while the unnamed one is still the built-in service.
    void namedServiceGetsNoToken()
    {
        FakeHttpServer named;
        named.setReply(FakeHttpServer::json(
            "{\"responseData\":{\"language\":\"en\",\"isReliable\":true,\"confidence\":1},\"responseStatus\":200}"));
        startWindow("[Services]\nJsonServiceHost=" + named.hostAndPort().toUtf8() + "\n");
        ui().mm_Source->setPlainText(QStringLiteral("软件和鼠标"));
        pickSource(kDetectEntry);
        QCOMPARE(named.requests().size(), 1);
        QVERIFY(named.requests().first().header(BuiltInService::kTokenHeader).isNull());
        QCOMPARE(ui().CB_Source->currentIndex(), sourceEntry(kRowEnglish));
    }
};

QTEST_MAIN(TestBuiltInServiceWindow)
#include "tst_builtinservice_window.moc"
