// Refusals from a service that tells why in words a program reads, as the main window
// shows them: one sentence in the interface language, by either path.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "service/refusal.h"
#include "shell/messageboxes.h"
#include "translation/refusalwording.h"
#include "ui_mainwindow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Both arguments go into the JSON as they are: outcome has to be a whole JSON object, and details
// must hold no quote or backslash, since nothing escapes them. The status stays 400 whatever the
// outcome.
QByteArray refusalReply(const QByteArray& outcome, const QByteArray& details)
{
    return R"({"responseData":null,"responseDetails":")" + details + R"(","responseStatus":400,"outcome":)" + outcome +
           "}";
}

} // namespace

// Each test sets the replies of the two local servers first and then calls refusalShown(), which
// starts a window set up with their addresses, translates and hands back the error box's text.
// Text length alone decides which server is asked.
class TestRefusals : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it creates the application object, so the user folders are already
    // isolated when the application and the first window start.
    static void initMain() { IsolateUserFolders(); }

private:
    // Answers the short texts with JSON, where the outcome is a member of the body; m_form answers
    // the long ones and carries the outcome in a header.
    std::unique_ptr<FakeHttpServer> m_json;
    std::unique_ptr<FakeHttpServer> m_form;
    std::unique_ptr<TFrm_Main> m_window;

    // Valid only once refusalShown() has started a window, since init() leaves m_window empty.
    Ui::TFrm_Main& ui() { return m_window->controls(); }

    // Translates the text from the default direction, Chinese to English, and returns
    // the one error box's text.
    QString refusalShown(bool english, const QString& text)
    {
        // The settings name the addresses the servers have now, so init() must have made both. A
        // test may call this repeatedly: the next start goes through the same m_window.
        StartMainWindow(m_window, ServicesSection(m_json->hostAndPort(), m_form->hostAndPort()));
        // The window comes up in Chinese, as the expected texts of the calls with false show, so
        // only English needs a switch after the start.
        if (english) {
            m_window->ApplyInterfaceLanguage(true);
            m_window->LoadLanguages(true);
        }
        ui().mm_Source->setPlainText(text);
        // Nothing waits between the click and the reading of the boxes, so the click has to carry
        // the request through to its error box before it returns.
        ui().btn_Translate->click();
        const auto boxes = MessageBoxes::takeCaptured();
        // QCOMPARE cannot be used in a function that returns a value, so a wrong number or kind of
        // boxes comes back as a text that equals none of the sentences in the table, and the
        // caller's comparison fails and prints it.
        if (boxes.size() != 1 || boxes.first().kind != MessageBoxes::Kind::Error)
            return QStringLiteral("<not one error box>");
        return boxes.first().text;
    }

private Q_SLOTS:
    void init()
    {
        // Capturing starts before any window exists, so that error boxes are there for
        // takeCaptured() to return.
        MessageBoxes::setCapturing(true);
        m_json = std::make_unique<FakeHttpServer>();
        m_form = std::make_unique<FakeHttpServer>();
    }
    void cleanup()
    {
        // The window goes first, while the servers it was set up with still exist.
        m_window.reset();
        m_json.reset();
        m_form.reset();
        // Drops boxes that a failed row left behind; otherwise the next row would count them and
        // no longer find exactly one.
        MessageBoxes::takeCaptured();
    }

    void wordedInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<bool>("offersSetup");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The window's target is English, and "en" is among the word targets, so the sentence
        // offers single words and phrases. The offline targets are named in the order in which the
        // outcome lists them.
        QTest::newRow("uncovered, other targets and words")
            << QByteArray(R"({"refusal":"uncovered-direction","offlineTargets":["zh-CN","zh-TW"],)"
                          R"("wordTargets":["en","de"]})")
            << true
            << "No installed engine translates texts from Chinese into English, only single words and phrases; texts "
               "in Chinese can be translated offline into Simplified Chinese, Traditional Chinese."
            << "已安装的引擎只能把中文的单词和短语译成英语，不能翻译整段文本；中文文本可以离线译成简体中文、繁体中文"
               "。";
        // Word targets without "en" do not help this direction, so the sentence says nothing of
        // words: "de" shows up only as an offline target.
        QTest::newRow("uncovered, other targets")
            << QByteArray(R"({"refusal":"uncovered-direction","offlineTargets":["de"],"wordTargets":["de"]})") << true
            << "No installed engine translates texts from Chinese into English; texts in Chinese can be "
               "translated offline into German."
            << "已安装的引擎都不能把中文文本译成英语；中文文本可以离线译成德语。";
        // An empty offline list turns the second half into "none translates Chinese offline",
        // while "en" among the word targets still earns the remark about looking up words.
        QTest::newRow("uncovered, words only")
            << QByteArray(R"({"refusal":"uncovered-direction","offlineTargets":[],"wordTargets":["en"]})") << true
            << "No installed engine translates texts from Chinese into English, and none translates Chinese "
               "offline; single words and phrases can be looked up."
            << "已安装的引擎都不能把中文文本译成英语，也没有引擎能离线翻译中文；只能查单词和短语。";
        QTest::newRow("uncovered, nothing")
            << QByteArray(R"({"refusal":"uncovered-direction","offlineTargets":[],"wordTargets":[]})") << true
            << "No installed engine translates texts from Chinese into English, and none translates Chinese offline."
            << "已安装的引擎都不能把中文文本译成英语，也没有引擎能离线翻译中文。";
        QTest::newRow("unknown source")
            << QByteArray(R"({"refusal":"unknown-source"})") << false
            << "The source language is unknown: choose the language the text is in, or choose Auto-detect."
            << "源语言是未知：请选择文本所用的语言，或选择自动检测。";
        // The detected language is named twice, as the finding and as the advice; the language it
        // is set against comes from the window's chosen source.
        QTest::newRow("mismatch")
            << QByteArray(R"({"refusal":"language-mismatch","detectedLanguage":"ru"})") << false
            << "The text seems to be in Russian, not in Chinese: choose Russian as the source language, or choose "
               "Auto-detect."
            << "这段文本似乎是俄语，而不是中文：请选择俄语作为源语言，或选择自动检测。";
        QTest::newRow("mismatch, Arabic")
            << QByteArray(R"({"refusal":"language-mismatch","detectedLanguage":"ar"})") << false
            << "The text seems to be in Arabic, not in Chinese: choose Arabic as the source language, or choose "
               "Auto-detect."
            << "这段文本似乎是阿拉伯语，而不是中文：请选择阿拉伯语作为源语言，或选择自动检测。";
        // For this engine the sentence names the server by engineName, as one server differs from
        // another.
        QTest::newRow("invalid key")
            << QByteArray(R"({"refusal":"invalid-key","engine":"libretranslate","engineName":"127.0.0.1:5000"})")
            << true << "The translation server 127.0.0.1:5000 did not accept the API key."
            << "翻译服务器 127.0.0.1:5000不接受所用的 API 密钥。";
        // Here engineName is "x" and must not appear: this engine has a fixed display name that
        // goes before the one in the outcome.
        QTest::newRow("quota") << QByteArray(R"({"refusal":"quota-exhausted","engine":"deepl","engineName":"x"})")
                               << true << "The quota of DeepL API is used up."
                               << "DeepL API的额度已用完。";
        QTest::newRow("rate limit") << QByteArray(R"({"refusal":"rate-limited","engine":"mymemory"})") << false
                                    << "MyMemory has had too many requests for now; try again in a moment."
                                    << "MyMemory目前收到的请求过多，请稍后再试。";
        // The outcome names no languages, so both have to come from the direction set in the
        // window.
        QTest::newRow("pair") << QByteArray(R"({"refusal":"pair-unsupported","engine":"baidu"})") << true
                              << "Baidu Translate does not translate from Chinese into English."
                              << "百度翻译不支持从中文译成英语。";
        QTest::newRow("too long") << QByteArray(R"({"refusal":"text-too-long","engine":"deepl"})") << false
                                  << "The text is too long for DeepL API; translate it in parts."
                                  << "文本太长，DeepL API无法翻译，请分段翻译。";
        QTest::newRow("unreachable")
            << QByteArray(R"({"refusal":"engine-unreachable","engine":"libretranslate","engineName":"tr.lan"})")
            << false << "The translation server tr.lan cannot be reached; check the network connection and the proxy."
            << "无法连接翻译服务器 tr.lan，请检查网络连接和代理。";
        QTest::newRow("silent") << QByteArray(R"({"refusal":"engine-silent","engine":"mymemory"})") << false
                                << "MyMemory did not answer in time."
                                << "MyMemory未能及时应答。";
        QTest::newRow("engine failed") << QByteArray(R"({"refusal":"engine-failed","engine":"baidu"})") << false
                                       << "Baidu Translate could not translate the text."
                                       << "百度翻译未能翻译这段文本。";
        // The service's own sentence is quoted untranslated from responseDetails; only the frame
        // around it, down to the form of the brackets, follows the interface language.
        QTest::newRow("other reason: the service's sentence")
            << QByteArray(R"({"refusal":"failed"})") << false
            << "The translation service gave no translation (Service sentence)."
            << "翻译服务没有给出译文（Service sentence）。";
        // A reason the program has no wording for gets the same text as "failed", so a service
        // with newer reasons still yields a readable message.
        QTest::newRow("a reason still unknown here")
            << QByteArray(R"({"refusal":"some-new-reason"})") << false
            << "The translation service gave no translation (Service sentence)."
            << "翻译服务没有给出译文（Service sentence）。";
    }
    void wordedInTheInterfaceLanguage()
    {
        QFETCH(QByteArray, outcome);
        QFETCH(bool, offersSetup);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        m_json->setReply(FakeHttpServer::json(refusalReply(outcome, "Service sentence")));
        QCOMPARE(refusalShown(true, QStringLiteral("你好")), english);
        QCOMPARE(refusalShown(false, QStringLiteral("你好")), chinese);
        // Looks at the window of the last call, which is the Chinese one; the English window is
        // gone by then.
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("翻译失败"));
        // Asked of the parsed outcome directly, without the window: true for the uncovered
        // directions, the refused key, the used-up quota and the unsupported pair, false for the
        // other rows.
        QCOMPARE(OffersOnlineSetup(ServiceOutcome::fromJson(QJsonDocument::fromJson(outcome).object())), offersSetup);
    }

    // A long text goes to the web form, whose refusal carries the outcome in a header:
    // the same sentence as the short path's, without the status line.
    void webFormGivesTheSameSentence_data()
    {
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("mismatch") << QByteArray(R"({"refusal":"language-mismatch","detectedLanguage":"ru"})");
        QTest::newRow("uncovered") << QByteArray(R"({"refusal":"uncovered-direction","offlineTargets":["de"]})");
    }
    void webFormGivesTheSameSentence()
    {
        QFETCH(QByteArray, outcome);
        m_json->setReply(FakeHttpServer::json(refusalReply(outcome, "Service sentence")));
        // The header value is made from the same outcome JSON as the short path's body, so a
        // difference between the two sentences can only come from the path.
        m_form->setReply(FakeHttpServer::status(
            400, "Service sentence",
            {{kOutcomeHeader, ServiceOutcome::fromJson(QJsonDocument::fromJson(outcome).object()).toHeader()}}));
        for (const bool english : {true, false}) {
            // Starts the counts anew for each language; without this the second round would find
            // two requests at each server instead of one.
            m_json->clearRequests();
            m_form->clearRequests();
            const QString shortPath = refusalShown(english, QStringLiteral("你好"));
            // Long enough to go to the web form. The counts below prove that each text reached its
            // own server once, so the comparison is not of one path with itself.
            const QString longPath = refusalShown(english, QString(400, u'中'));
            QCOMPARE(m_json->requests().size(), 1);
            QCOMPARE(m_form->requests().size(), 1);
            QCOMPARE(longPath, shortPath);
            // Looks for the status code of the form's reply, which has nothing to do with the 400
            // characters of the text.
            QVERIFY2(!longPath.contains(QLatin1String("400")), qPrintable(longPath));
        }
    }

    // A service of someone else's tells no outcome: its own words are quoted, as before.
    void thirdPartyServiceQuoted()
    {
        // Neither reply holds an outcome: the JSON has no such member and the form's reply no such
        // header. The short path is checked only for the quoted words and the status, the long one
        // for its exact status line.
        m_json->setReply(FakeHttpServer::json(
            R"({"responseData":null,"responseDetails":"Daily limit reached","responseStatus":403})"));
        m_form->setReply(FakeHttpServer::status(503, "Service Unavailable"));
        const QString shortPath = refusalShown(true, QStringLiteral("你好"));
        QVERIFY2(shortPath.contains(QLatin1String("Daily limit reached")) && shortPath.contains(QLatin1String("403")),
                 qPrintable(shortPath));
        QCOMPARE(refusalShown(true, QString(400, u'中')), QStringLiteral("HTTP/1.1 503 Service Unavailable"));
    }
};

QTEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
