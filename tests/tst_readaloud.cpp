// Reading a pane aloud: the voice's language chosen from the pane's list, through a
// recording speaker; the answers said in words; and the system's speech engine itself, on a
// speech-dispatcher of the test's own that plays into ALSA's null device, and on a speech
// server that never answers.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/speaker.h"
#include "ui_mainwindow.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QScopeGuard>

#include <chrono>
#include <csignal>

namespace {

using namespace std::chrono_literals;

// What the window asked to be spoken, and in which language; no voice for the languages
// it is told, and the answers it is told for the others.
class RecordingSpeaker final : public Speaker
{
public:
    struct Said
    {
        QString text;
        QLocale language;
    };
    QList<Said>* said;
    QList<QLocale::Language> voiceless;
    QList<SpeechAnswer::Outcome> answers{SpeechAnswer::Speaking};
    int* stops;

    RecordingSpeaker(QList<Said>& spoken, int& stopCount) : said(&spoken), stops(&stopCount) {}
    void say(const QString& text, const QLocale& language, Reply reply) override
    {
        if (voiceless.contains(language.language())) {
            reply({SpeechAnswer::NoVoice, {}});
            return;
        }
        said->append({text, language});
        for (const SpeechAnswer::Outcome outcome : answers)
            reply({outcome, {}});
    }
    void stop() override { ++*stops; }
};

// What a speaker answered, in order.
struct Answers
{
    QList<SpeechAnswer> list;
    Speaker::Reply reply()
    {
        return [this](const SpeechAnswer& answer) { list.append(answer); };
    }
};

} // namespace

class TestReadAloud : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        IsolateUserFolders();
        // speech-dispatcher started by the engine keeps its socket and process id here.
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

private:
    std::unique_ptr<FakeHttpServer> m_json;
    std::unique_ptr<TFrm_Main> m_window;
    QList<RecordingSpeaker::Said> m_said;
    int m_stops = 0;

    Ui::TFrm_Main& ui() { return m_window->controls(); }

    static void select(QComboBox& list, const QString& text)
    {
        const int entry = list.findText(text, Qt::MatchFixedString);
        QVERIFY2(entry >= 0, qPrintable(text));
        list.setCurrentIndex(entry);
    }

    void startWindow()
    {
        m_json = std::make_unique<FakeHttpServer>();
        StartMainWindow(m_window, ServicesSection(m_json->hostAndPort(), m_json->hostAndPort()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test's speech-dispatcher plays into ALSA's null device: a machine without
        // sound (CI, a container) would otherwise leave it hanging on its first text.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/speech-dispatcher");
        QVERIFY(QDir().mkpath(config));
        WriteBytes(config + QStringLiteral("/speechd.conf"), "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n");
    }
    void cleanupTestCase()
    {
        m_window.reset();
        // The speech-dispatcher the engine started, by the process id it wrote.
        const QByteArray pid =
            ReadBytes(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/speech-dispatcher/pid")).trimmed();
        if (const int id = pid.toInt(); id > 0)
            ::kill(id, SIGTERM);
    }
    void cleanup()
    {
        m_window.reset();
        m_json.reset();
        m_said.clear();
        m_stops = 0;
    }

    void voiceLanguage_data()
    {
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language"); // the locale's name
        QTest::newRow("source: English") << true << "英语"
                                         << "Good morning."
                                         << "en_US";
        QTest::newRow("target: Chinese") << false << "中文"
                                         << "早上好。"
                                         << "zh_CN";
        QTest::newRow("source: English to Chinese entry") << true << "英文-->中文"
                                                          << "Hello"
                                                          << "en_US";
        QTest::newRow("source: Chinese to English entry") << true << "中文-->英文"
                                                          << "你好"
                                                          << "zh_CN";
        QTest::newRow("target: traditional Chinese") << false << "中文-中文繁体"
                                                     << "早安"
                                                     << "zh_TW";
        QTest::newRow("target: Hebrew by its old code") << false << "希伯来语"
                                                        << "שלום"
                                                        << "he_IL";
        QTest::newRow("target: Filipino by its old code") << false << "菲律宾语"
                                                          << "Kumusta"
                                                          << "fil_PH";
        QTest::newRow("source: Norwegian") << true << "挪威语"
                                           << "God morgen"
                                           << "nb_NO";
    }
    void voiceLanguage()
    {
        QFETCH(bool, fromSource);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        startWindow();
        m_window->setSpeaker(std::make_unique<RecordingSpeaker>(m_said, m_stops));
        select(fromSource ? *ui().CB_Source : *ui().CB_Des, entry);
        (fromSource ? ui().mm_Source : ui().mm_des)->setPlainText(text);
        (fromSource ? ui().mm_des : ui().mm_Source)->setPlainText(QStringLiteral("the other pane"));
        (fromSource ? ui().ReadAloud1 : ui().ReadAloud2)->trigger();
        QCOMPARE(m_said.size(), 1);
        QCOMPARE(m_said.first().text, text);
        QTEST(m_said.first().language.name(), "language");
        (fromSource ? ui().StopReading1 : ui().StopReading2)->trigger();
        QCOMPARE(m_stops, 1);
    }

    // A language without a voice is said in status panel 1, in the interface language; an
    // empty pane is not read.
    void noVoiceOrNoText()
    {
        startWindow();
        auto speaker = std::make_unique<RecordingSpeaker>(m_said, m_stops);
        speaker->voiceless = {QLocale::Italian};
        m_window->setSpeaker(std::move(speaker));
        select(*ui().CB_Des, QStringLiteral("意大利语"));
        ui().mm_des->setPlainText(QStringLiteral("Buongiorno"));
        ui().ReadAloud2->trigger();
        QCOMPARE(m_said.size(), 0);
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("没有可朗读意大利语的语音"));
        ui().English1->trigger();
        select(*ui().CB_Des, QStringLiteral("Italian"));
        ui().ReadAloud2->trigger();
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("There is no voice to read Italian aloud"));
        QCOMPARE(ui().ReadAloud2->text(), QStringLiteral("Read aloud"));
        QCOMPARE(ui().StopReading2->text(), QStringLiteral("Stop reading"));
        ui().N1->trigger();
        QCOMPARE(ui().ReadAloud1->text(), QStringLiteral("朗读"));
        QCOMPARE(ui().StopReading1->text(), QStringLiteral("停止朗读"));

        ui().mm_Source->setPlainText(QStringLiteral(" \n "));
        ui().ReadAloud1->trigger();
        QCOMPARE(m_said.size(), 0);
    }

    // A source of no known language (the detect entry, the unknown one) is detected first,
    // and the lists stay as they are; a detection that fails is said in status panel 1.
    void sourceDetectedFirst_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QByteArray>("detected");
        QTest::addColumn<QString>("language"); // empty: nothing is read
        QTest::newRow("detect entry: French") << int(kDetectEntry) << QByteArray("fr") << "fr_FR";
        QTest::newRow("unknown: German") << -1 << QByteArray("de") << "de_DE";
        QTest::newRow("detect entry: nothing detected") << int(kDetectEntry) << QByteArray("") << "";
    }
    void sourceDetectedFirst()
    {
        QFETCH(int, entry);
        QFETCH(QByteArray, detected);
        QFETCH(QString, language);
        startWindow();
        m_json->setReply(FakeHttpServer::json("{\"responseData\":{\"language\":\"" + detected +
                                              "\",\"isReliable\":true,\"confidence\":0.9},"
                                              "\"responseDetails\":null,\"responseStatus\":200}"));
        m_window->setSpeaker(std::make_unique<RecordingSpeaker>(m_said, m_stops));
        if (entry < 0)
            select(*ui().CB_Source, QStringLiteral("未知"));
        else
            ui().CB_Source->setCurrentIndex(entry);
        const int chosen = ui().CB_Source->currentIndex();
        ui().mm_Source->setPlainText(QStringLiteral("Bonjour"));
        ui().ReadAloud1->trigger();
        QCOMPARE(ui().CB_Source->currentIndex(), chosen);
        if (language.isEmpty()) {
            QCOMPARE(m_said.size(), 0);
            QCOMPARE(m_window->statusPanelText(1), QStringLiteral("检测语言失败"));
            return;
        }
        QCOMPARE(m_said.size(), 1);
        QCOMPARE(m_said.first().language.name(), language);
        QCOMPARE(m_json->requests().size(), 1);
    }

    // The best voice for a language among those an engine lists.
    void chooseVoice_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("expected");
        QTest::newRow("the same territory first") << "en_GB" << 1;
        QTest::newRow("then the language") << "en_AU" << 0;
        QTest::newRow("Mandarin, base voice, by its name") << "zh_CN" << 4;
        QTest::newRow("by name, a variant when there is no base voice") << "hy" << 6;
        QTest::newRow("a name that only starts alike") << "ms" << -1;
        QTest::newRow("no voice") << "sw" << -1;
        QTest::newRow("no language") << "C" << -1;
    }
    void chooseVoice()
    {
        QFETCH(QString, language);
        const QLocale c(QLocale::C);
        const QList<VoiceEntry> voices{
            {QStringLiteral("English (America)"), QLocale(QStringLiteral("en_US"))},
            {QStringLiteral("English (Great Britain)"), QLocale(QStringLiteral("en_GB"))},
            {QStringLiteral("Chinese (Cantonese, latin as Jyutping)"), c},
            {QStringLiteral("Chinese (Mandarin, latin as English)+Annie"), c},
            {QStringLiteral("Chinese (Mandarin, latin as English)"), c},
            {QStringLiteral("Malayalam"), c},
            {QStringLiteral("Armenian (East Armenia)+Alex"), c},
        };
        QTEST(int(ChooseVoice(voices, QLocale(language))), "expected");
    }

    // What the speaker answers is said in status panel 1 in the interface language; a text
    // being read clears it.
    void answersInWords_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QList<SpeechAnswer::Outcome>>("answers");
        QTest::addColumn<QString>("status");
        using A = SpeechAnswer;
        QTest::newRow("starting") << false << QList{A::Starting} << "正在启动语音服务…";
        QTest::newRow("started and reading") << false << QList{A::Starting, A::Speaking} << "";
        QTest::newRow("not answering") << false << QList{A::Starting, A::NotAnswering}
                                       << "语音服务没有回应，已放弃朗读";
        QTest::newRow("no sound device") << false << QList{A::PlaybackFailed}
                                         << "语音服务无法播放声音：是否有声音设备？";
        QTest::newRow("refused voice, English")
            << true << QList{A::SettingsRefused} << "The speech server refused the voice for English";
        QTest::newRow("still not answering, English")
            << true << QList{A::StillNotAnswering} << "The speech server still does not answer: nothing was read aloud";
    }
    void answersInWords()
    {
        QFETCH(bool, english);
        QFETCH(QList<SpeechAnswer::Outcome>, answers);
        startWindow();
        auto speaker = std::make_unique<RecordingSpeaker>(m_said, m_stops);
        speaker->answers = answers;
        m_window->setSpeaker(std::move(speaker));
        if (english)
            ui().English1->trigger();
        m_window->setStatusPanelText(1, QStringLiteral("an earlier message"));
        select(*ui().CB_Source, english ? QStringLiteral("English") : QStringLiteral("英语"));
        ui().mm_Source->setPlainText(QStringLiteral("Good morning."));
        ui().ReadAloud1->trigger();
        QTEST(m_window->statusPanelText(1), "status");
    }

    // A button under each pane and a key for each, from anywhere in the window; the panes'
    // menus show the keys.
    void buttonsAndKeys()
    {
        startWindow();
        m_window->setSpeaker(std::make_unique<RecordingSpeaker>(m_said, m_stops));
        select(*ui().CB_Source, QStringLiteral("英语"));
        select(*ui().CB_Des, QStringLiteral("中文"));
        ui().mm_Source->setPlainText(QStringLiteral("Good morning."));
        ui().mm_des->setPlainText(QStringLiteral("早上好。"));

        auto* readSource = m_window->findChild<QToolButton*>(QStringLiteral("btn_readSource"));
        auto* readTranslation = m_window->findChild<QToolButton*>(QStringLiteral("btn_readTranslation"));
        QVERIFY(readSource && readTranslation);
        QVERIFY(ui().GroupBox1->isAncestorOf(readSource));
        QVERIFY(ui().GroupBox2->isAncestorOf(readTranslation));
        QCOMPARE(readSource->text(), QStringLiteral("朗读"));
        QCOMPARE(readSource->focusPolicy(), Qt::StrongFocus);
        QTest::mouseClick(readTranslation, Qt::LeftButton);
        QCOMPARE(m_said.size(), 1);
        QCOMPARE(m_said.last().text, QStringLiteral("早上好。"));

        ui().mm_des->setFocus();
        QTest::keyClick(ui().mm_des, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(m_said.size(), 2);
        QCOMPARE(m_said.last().text, QStringLiteral("Good morning."));
        ui().mm_Source->setFocus();
        QTest::keyClick(ui().mm_Source, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_said.size(), 3);
        QCOMPARE(m_said.last().text, QStringLiteral("早上好。"));
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("Good morning.")); // no key went into it

        ui().English1->trigger();
        QCOMPARE(readTranslation->text(), QStringLiteral("Read aloud"));
        QCOMPARE(QAccessible::queryAccessibleInterface(readTranslation)->text(QAccessible::Name),
                 QStringLiteral("Read aloud"));
        QCOMPARE(ui().ReadAloud1->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    }

    // The system's engine on the test's speech-dispatcher: a Mandarin voice reads Chinese,
    // an English one English.
    void systemEngine()
    {
        SystemSpeaker speaker(SystemSpeaker::Deadlines{60s, 10s});
        Answers answers;
        speaker.say(QStringLiteral("你好"), QLocale(QStringLiteral("zh_CN")), answers.reply());
        QCOMPARE(answers.list.size(), 1);
        QCOMPARE(answers.list.first().outcome, SpeechAnswer::Starting);
        QTRY_COMPARE_WITH_TIMEOUT(answers.list.size(), 2, 60000);
        QCOMPARE(answers.list.last().outcome, SpeechAnswer::Speaking);
        QVERIFY2(answers.list.last().voice.startsWith(QStringLiteral("Chinese (Mandarin")),
                 qPrintable(answers.list.last().voice));

        speaker.say(QStringLiteral("Hello"), QLocale(QStringLiteral("en_US")), answers.reply());
        QTRY_COMPARE_WITH_TIMEOUT(answers.list.size(), 3, 10000); // no Starting now
        QCOMPARE(answers.list.last().outcome, SpeechAnswer::Speaking);
        QVERIFY2(answers.list.last().voice.startsWith(QStringLiteral("English")),
                 qPrintable(answers.list.last().voice));
        speaker.stop();
    }

    // A speech server that takes the connection and never answers, as one that lost its
    // sound device does: 朗读 is answered in words three times in a row, none of the texts
    // waiting behind another, and the window goes on; the window closes while the server
    // still holds its speech thread.
    void silentServer()
    {
        QTemporaryDir folder;
        QLocalServer server;
        QVERIFY(server.listen(folder.filePath(QStringLiteral("speechd.sock"))));
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(server.fullServerName()));
        const auto restore = qScopeGuard([] { qunsetenv("SPEECHD_ADDRESS"); });
        startWindow();
        m_window->setSpeaker(std::make_unique<SystemSpeaker>(SystemSpeaker::Deadlines{200ms, 200ms}));
        select(*ui().CB_Des, QStringLiteral("中文"));
        ui().mm_des->setPlainText(QStringLiteral("你好"));

        ui().ReadAloud2->trigger();
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("正在启动语音服务…"));
        QTRY_COMPARE(m_window->statusPanelText(1), QStringLiteral("语音服务没有回应，已放弃朗读"));
        QVERIFY(server.hasPendingConnections() || server.findChild<QLocalSocket*>());
        for (int press = 2; press <= 3; ++press) {
            m_window->setStatusPanelText(1, QString());
            ui().ReadAloud2->trigger();
            QCOMPARE(m_window->statusPanelText(1), QStringLiteral("语音服务仍然没有回应，未朗读"));
        }
        ui().StopReading2->trigger(); // does not wait for the server either
        ui().mm_Source->setPlainText(QStringLiteral("the window goes on"));
        m_window.reset();
    }
};

QTEST_MAIN(TestReadAloud)
#include "tst_readaloud.moc"
