// The plain channel between the program and its built-in service: how its answers are
// read, which texts take it, and what goes over the wire. A real HTTP server on
// 127.0.0.1 stands in for the service.
#include "fakehttpserver.h"
#include "testenv.h"

#include "core/errors.h"
#include "networkmodule/translationclient.h"
#include "networkmodule/urlencode.h"
#include "service/plainchannel.h"
#include "translation/refusalwording.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FakeHttpServer::Reply plainReply(const QByteArray& lines)
{
    return FakeHttpServer::page(lines, "application/x-ndjson; charset=utf-8");
}

// About 10 KB of Chinese: far past the length at which a text leaves the JSON service.
QString longChineseText()
{
    QString text;
    while (text.toUtf8().size() < 10 * 1024)
        text += u"今天天气很好，我们去公园散步吧。"_s;
    return text;
}

struct Clients
{
    Clients(const QString& jsonHost, const QString& webFormHost, const QString& builtInHost)
        : client(json, webForm, ServiceSettings{jsonHost, webFormHost, 5000, -1})
    {
        client.useBuiltInService({[builtInHost](int) { return builtInHost; }, QByteArrayLiteral("t0ken")});
    }
    QNetworkAccessManager json;
    QNetworkAccessManager webForm;
    TranslationClient client;
};

} // namespace

class TestPlainChannel : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    // An answer read as it comes, whole or a byte at a time: parts make the translation
    // until the last line settles it; without its last line it has not finished.
    void answerLines_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<QString>("translation");
        QTest::newRow("last line alone") << QByteArray(R"({"done":true,"translation":"你好\n世界"})"
                                                       "\n")
                                         << true << false << u"你好\n世界"_s;
        QTest::newRow("parts, then a bare last line") << QByteArray("{\"part\":\"Hel\"}\n{\"part\":\"lo\"}\n"
                                                                    "{\"done\":true}\n")
                                                      << true << false << u"Hello"_s;
        QTest::newRow("the last line settles the parts")
            << QByteArray("{\"part\":\"Hel\"}\n{\"done\":true,\"translation\":\"Hello.\"}\n") << true << false
            << u"Hello."_s;
        QTest::newRow("cut after a part") << QByteArray("{\"part\":\"Hel\"}\n") << false << false << u"Hel"_s;
        QTest::newRow("last line not ended")
            << QByteArray(R"({"done":true,"translation":"x"})") << false << false << QString();
        QTest::newRow("not JSON") << QByteArray("<html>\n") << false << true << QString();
        QTest::newRow("a line after the last")
            << QByteArray("{\"done\":true}\n{\"part\":\"x\"}\n") << true << true << QString();
    }
    void answerLines()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, done);
        QFETCH(bool, malformed);
        QFETCH(QString, translation);
        PlainAnswerReader whole;
        whole.feed(lines);
        PlainAnswerReader byteByByte;
        for (const char byte : lines)
            byteByByte.feed(QByteArrayView(&byte, 1));
        for (const PlainAnswerReader* reader : {&whole, &byteByByte}) {
            QCOMPARE(reader->answer().done, done);
            QCOMPARE(reader->malformed(), malformed);
            QCOMPARE(reader->answer().translation, translation);
        }
    }

    void requestFields_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");
        QTest::newRow("all three") << QByteArray(R"({"text":"苹果","source":"zh-CN","target":"en"})") << true;
        QTest::newRow("no source: the unknown language") << QByteArray(R"({"text":"x","target":"en"})") << true;
        QTest::newRow("not an object") << QByteArray(R"(["x"])") << false;
        QTest::newRow("not JSON") << QByteArray("q=x&langpair=en%7Czh-CN") << false;
        QTest::newRow("no text") << QByteArray(R"({"source":"en","target":"de"})") << false;
        QTest::newRow("text not a string") << QByteArray(R"({"text":1,"source":"en","target":"de"})") << false;
        QTest::newRow("code not a string") << QByteArray(R"({"text":"x","source":["en"],"target":"de"})") << false;
    }
    void requestFields()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        QString problem;
        const std::optional<PlainRequest> request = PlainRequest::fromJson(body, &problem);
        QCOMPARE(request.has_value(), read);
        QCOMPARE(problem.isEmpty(), read);
        if (request)
            QCOMPARE(PlainRequest::fromJson(request->toJson(), &problem)->text, request->text);
    }

    // Which texts take the plain channel: every text for a built-in service, whatever its
    // length; a service the settings name keeps its own protocol.
    void routes_data()
    {
        QTest::addColumn<bool>("namedJson");
        QTest::addColumn<bool>("namedWebForm");
        QTest::addColumn<bool>("longText");
        QTest::addColumn<bool>("plain");
        QTest::newRow("built-in, a word") << false << false << false << true;
        QTest::newRow("built-in, a long text") << false << false << true << true;
        QTest::newRow("named JSON service, a word") << true << false << false << false;
        QTest::newRow("named JSON service, a long text") << true << false << true << true;
        QTest::newRow("named web form, a word") << false << true << false << true;
        QTest::newRow("named web form, a long text") << false << true << true << false;
    }
    void routes()
    {
        QFETCH(bool, namedJson);
        QFETCH(bool, namedWebForm);
        QFETCH(bool, longText);
        QFETCH(bool, plain);
        FakeHttpServer builtIn;
        builtIn.setReply(plainReply(R"({"done":true,"translation":"译文","outcome":{"engine":"opencc"}})"
                                    "\n"));
        FakeHttpServer named;
        named.setHandler([](const FakeHttpServer::Request& request) {
            return request.method == "GET"
                       ? FakeHttpServer::json(R"({"responseData":{"translatedText":"译文"}})")
                       : FakeHttpServer::page("<span id=result_box>译文</span><div id=gt-res-tools></div>");
        });
        Clients clients(namedJson ? named.hostAndPort() : QString(), namedWebForm ? named.hostAndPort() : QString(),
                        builtIn.hostAndPort());
        const QString text = longText ? longChineseText() : u"苹果"_s;
        QCOMPARE(clients.client.translate(text, u"zh-CN"_s, u"zh-TW"_s), u"译文"_s);
        QCOMPARE(builtIn.requests().size(), plain ? 1 : 0);
        QCOMPARE(named.requests().size(), plain ? 0 : 1);
        if (!plain)
            return;
        // The text goes as it is, in JSON, with the token; nothing percent-encoded.
        const FakeHttpServer::Request& sent = builtIn.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QByteArray(kPlainTranslatePath));
        QCOMPARE(sent.header("X-Tramlex-Token"), QByteArray("t0ken"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value("text"_L1).toString(), text);
        QCOMPARE(body.value("source"_L1).toString(), u"zh-CN"_s);
        QCOMPARE(body.value("target"_L1).toString(), u"zh-TW"_s);
        QVERIFY(!sent.body.contains('%'));
        QCOMPARE(clients.client.lastAnswer(), u"opencc"_s);
    }

    // What the answer carries reaches the program: the entry in parts, who answered (an
    // online engine by its name), and a refusal in words the window reads; an answer cut
    // short is a failure, never an empty translation.
    void answersReachTheProgram()
    {
        FakeHttpServer builtIn;
        Clients clients(QString(), QString(), builtIn.hostAndPort());
        builtIn.setReply(plainReply(
            R"({"done":true,"translation":"苹果\n[ˈæpl]\n1. n. 苹果","outcome":{"engine":"dictionary"},)"
            R"("entry":{"headword":"apple","equivalent":"苹果","reading":"[ˈæpl]","groups":[{"senses":[{"partOfSpeech":"n.","text":"苹果"}]}]}})"
            "\n"));
        QCOMPARE(clients.client.translate(u"apple"_s, u"en"_s, u"zh-CN"_s), u"苹果\n[ˈæpl]\n1. n. 苹果"_s);
        QVERIFY(clients.client.lastEntry());
        QCOMPARE(RenderDictionaryEntry(*clients.client.lastEntry()), u"苹果\n[ˈæpl]\n1. n. 苹果"_s);
        QCOMPARE(clients.client.lastAnswer(), u"dictionary"_s);

        builtIn.setReply(
            plainReply("{\"part\":\"Good \"}\n{\"part\":\"morning\"}\n"
                       R"({"done":true,"outcome":{"engine":"deepl","engineName":"DeepL API","online":true}})"
                       "\n"));
        QCOMPARE(clients.client.translate(u"早上好"_s, u"zh-CN"_s, u"en"_s), u"Good morning"_s);
        QVERIFY(!clients.client.lastEntry());
        QCOMPARE(clients.client.lastAnswer(), u"DeepL API"_s);

        builtIn.setReply(plainReply(
            R"({"done":true,"refusal":"Translation from Chinese to English needs an online translation service",)"
            R"("outcome":{"refusal":"uncovered-direction","offlineTargets":["zh-TW"],"wordTargets":["en"]}})"
            "\n"));
        try {
            clients.client.translate(u"今天天气很好。"_s, u"zh-CN"_s, u"en"_s);
            QFAIL("a refusal was taken for a translation");
        } catch (const TranslationRefused& refused) {
            QCOMPARE(refused.reason(), RefusalReason::UncoveredDirection);
            QCOMPARE(refused.outcome().wordTargets, QStringList{u"en"_s});
        }

        for (const FakeHttpServer::Reply& cut :
             {plainReply("{\"part\":\"Good \"}\n"), FakeHttpServer::status(500, "Internal Server Error")}) {
            builtIn.setReply(cut);
            QVERIFY_THROWS_EXCEPTION(TramlexError, clients.client.translate(u"早上好"_s, u"zh-CN"_s, u"en"_s));
        }
    }

    // Detection takes the channel too: the text in a body, not in the address.
    void detection()
    {
        FakeHttpServer builtIn;
        Clients clients(QString(), QString(), builtIn.hostAndPort());
        builtIn.setReply(
            plainReply(R"({"done":true,"detection":{"language":"zh-CN","isReliable":true,"confidence":0.9}})"
                       "\n"));
        const QString text = longChineseText();
        QCOMPARE(clients.client.DetectLanguage(text), u"zh-CN"_s);
        QCOMPARE(builtIn.requests().first().target, QByteArray(kPlainDetectPath));
        QCOMPARE(QJsonDocument::fromJson(builtIn.requests().first().body).object().value("text"_L1).toString(), text);
        builtIn.setReply(plainReply(R"({"done":true,"detection":{"language":"","isReliable":false,"confidence":0}})"
                                    "\n"));
        QCOMPARE(clients.client.DetectLanguage(u"123"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestPlainChannel)
#include "tst_plainchannel.moc"
