// The model server engine against a fake of the chat completions API on 127.0.0.1: the
// request it sends, the answer read as it streams in and handed out in parts, what it
// leaves out of the answer, how a broken answer is refused, and the models it lists.
// What every online engine must do is in tst_onlineengines.
#include "fakeonlineengines.h"
#include "testenv.h"

#include "networkmodule/servermodels.h"
#include "service/chatcompletion.h"
#include "service/modelserverengine.h"
#include "translation/onlineenginechoice.h"
#include "translation/onlinesetup.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FakeHttpServer::Reply)
Q_DECLARE_METATYPE(RefusalReason)

namespace {

// A translation with its parts as they were handed out.
struct Translated
{
    QString translation;
    QStringList parts;
};

Translated translateInParts(const OnlineEngineSettings& settings, const QString& text, const QString& source = u"en"_s,
                            const QString& target = u"de"_s)
{
    Translated done;
    ModelServerEngine engine(settings);
    done.translation =
        engine.translate(text, source, target, [&done](const QString& part) { done.parts.append(part); });
    return done;
}

// The events of a stream, read from its bytes cut into pieces of the given size.
QList<QByteArray> eventsOf(const QByteArray& stream, qsizetype pieceSize)
{
    EventStreamReader reader;
    QList<QByteArray> events;
    for (qsizetype at = 0; at < stream.size(); at += pieceSize)
        events += reader.add(QByteArrayView(stream).sliced(at, std::min(pieceSize, stream.size() - at)));
    if (const std::optional<QByteArray> last = reader.finish())
        events.append(*last);
    return events;
}

} // namespace

class TestModelServer : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    // The chat completion as the API documents it: the model, a system instruction naming
    // both languages in English, the text alone as the user's message, temperature 0, a
    // stream; the key as a Bearer token only when there is one.
    void request_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("hosted, with a key") << true;
        QTest::newRow("on this computer, without one") << false;
    }
    void request()
    {
        QFETCH(bool, withKey);
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        OnlineEngineSettings settings = fake.settings();
        if (!withKey)
            settings.secret.clear();
        ModelServerEngine(settings).translate(u"  我的鼠标坏了。\n"_s, u"zh-CN"_s, u"en"_s);

        const FakeHttpServer::Request& request = fake.server().requests().last();
        QCOMPARE(request.method + ' ' + request.path(), QByteArray("POST /v1/chat/completions"));
        QVERIFY(request.header("Content-Type").startsWith("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.headerValues("Authorization"),
                 withKey ? QList<QByteArray>{"Bearer " + fake.secret().toUtf8()} : QList<QByteArray>{});
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value(u"model"_s).toString(), FakeOnlineEngine::Model());
        QCOMPARE(body.value(u"temperature"_s).toDouble(-1), 0.0);
        QCOMPARE(body.value(u"stream"_s).toBool(), true);
        const QJsonArray messages = body.value(u"messages"_s).toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toObject().value(u"role"_s).toString(), u"system"_s);
        QCOMPARE(messages.at(1).toObject().value(u"role"_s).toString(), u"user"_s);
        QCOMPARE(messages.at(1).toObject().value(u"content"_s).toString(), u"我的鼠标坏了。"_s);
        QCOMPARE(messages.at(0).toObject().value(u"content"_s).toString(),
                 ModelServerEngine::SystemInstruction(u"Chinese (Simplified)"_s, u"English"_s));
        QCOMPARE(fake.lastSource(), u"Chinese (Simplified)"_s);
        QCOMPARE(fake.lastTarget(), u"English"_s);
    }

    // However the server answers, the parts come in order, none empty, and join to the
    // translation: the text's own blanks around the model's answer, without the blanks and
    // the reasoning the model put around it.
    void answers_data()
    {
        QTest::addColumn<FakeHttpServer::Reply>("reply");
        QTest::addColumn<QString>("translation");
        QTest::newRow("streamed") << ModelStreamReply({u"<Hal"_s, u"lo>"_s, u" "_s, u"<Welt>"_s})
                                  << u"<Hallo> <Welt>"_s;
        QTest::newRow("reasoning first") << ModelStreamReply({u"<th"_s, u"ink>\nThe user wants German: Hallo</th"_s,
                                                              u"ink>\n\n"_s, u"Hallo"_s, u" Welt\n"_s})
                                         << u"Hallo Welt"_s;
        QTest::newRow("blanks around and within")
            << ModelStreamReply({u"\n\n  "_s, u"Hallo"_s, u"  \n"_s, u"Welt"_s, u" \n"_s}) << u"Hallo  \nWelt"_s;
        QTest::newRow("a tag that is the translation's")
            << ModelStreamReply({u"<b>"_s, u"Hallo</b>"_s}) << u"<b>Hallo</b>"_s;
        QTest::newRow("finish_reason without [DONE]") << ModelStreamReply({u"Hallo"_s}, u"stop"_s, false) << u"Hallo"_s;
        QTest::newRow("whole, from a server that does not stream")
            << ModelCompletionReply(u"<think>\nok\n</think>\n\nHallo Welt\n"_s) << u"Hallo Welt"_s;
        FakeHttpServer::Reply lines = FakeHttpServer::page("", "text/event-stream");
        lines.chunks = {": keep-alive\r\n\r\ndata: {\"choices\":[{\"delta\":{\"content\":\"Hal\"}}]}\r",
                        "\n\r\ndata:{\"choices\":[{\"delta\":{\"content\":\"lo\"},\"finish_reason\":null}]}\r\rdata",
                        ": [DONE]"};
        QTest::newRow("CR LF and CR line ends, comments, no last blank line") << lines << u"Hallo"_s;
    }
    void answers()
    {
        QFETCH(FakeHttpServer::Reply, reply);
        QFETCH(QString, translation);
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        fake.refuseWith(reply);
        const QString text = u" Hello world\n"_s;
        Translated done;
        try {
            done = translateInParts(fake.settings(), text);
        } catch (const EngineError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(done.translation, u' ' + translation + u'\n');
        QCOMPARE(done.parts.join(QString()), done.translation);
        QVERIFY(!done.parts.contains(QString()));
        QCOMPARE(done.parts.first(), u" "_s); // the text's own blank, before anything came
    }

    // A part goes out as soon as it is read: the rest of the stream comes only once the
    // first part is out, so an engine that waited for the whole answer would wait in vain.
    void partsGoOutAsTheyArrive()
    {
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        FakeHttpServer::Reply reply = ModelStreamReply({u"<Hal"_s, u"lo>"_s});
        reply.heldAfter = 2; // the role's chunk and the first piece
        fake.refuseWith(reply);
        OnlineEngineSettings settings = fake.settings();
        settings.timeoutMs = 5000; // an engine that waits for the whole answer fails here
        QStringList parts;
        QString translation;
        try {
            translation = ModelServerEngine(settings).translate(u"Hello"_s, u"en"_s, u"de"_s, [&](const QString& part) {
                if (parts.isEmpty())
                    fake.server().releaseHeld();
                parts.append(part);
            });
        } catch (const EngineError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(parts, (QStringList{u"<Hal"_s, u"lo>"_s}));
        QCOMPARE(translation, u"<Hallo>"_s);
    }

    // A long text goes in pieces within the limit, cut at paragraph ends, and its parts
    // still join to the translation.
    void longTextInPieces()
    {
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        QStringList paragraphs;
        for (int i = 1; i <= 30; ++i)
            paragraphs.append(
                u"Paragraph %1 holds a sentence. And a second one, a little longer than that.\n"_s.arg(i));
        const QString text = paragraphs.join(u'\n');
        const Translated done = translateInParts(fake.settings(), text);
        QCOMPARE(done.translation, FakeOnlineEngine::FakeTranslation(text));
        QCOMPARE(done.parts.join(QString()), done.translation);
        QVERIFY(fake.texts().size() >= 2);
        for (const QString& piece : fake.texts())
            QVERIFY(piece.size() <= kModelServerPieceChars);
    }

    // An answer that is no whole translation is refused, and says what happened; parts
    // that went out before stay out.
    void brokenAnswers_data()
    {
        QTest::addColumn<FakeHttpServer::Reply>("reply");
        QTest::addColumn<RefusalReason>("reason");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("partsOut"); // before the refusal
        FakeHttpServer::Reply cut = ModelStreamReply({u"Hal"_s, u"lo"_s}, QString(), false);
        cut.cutShort = true;
        QTest::newRow("connection closed midway") << cut << RefusalReason::EngineFailed << u"cut short"_s << true;
        QTest::newRow("length limit") << ModelStreamReply({u"Hal"_s}, u"length"_s) << RefusalReason::EngineFailed
                                      << u"length limit"_s << true;
        QTest::newRow("only reasoning") << ModelStreamReply({u"<think>Let me think"_s}, u"stop"_s)
                                        << RefusalReason::EngineFailed << u"reasoning"_s << false;
        FakeHttpServer::Reply stalls = ModelStreamReply({u"Hal"_s, u"lo"_s});
        stalls.heldAfter = 2;
        QTest::newRow("stalls midway") << stalls << RefusalReason::EngineSilent << u"did not finish"_s << true;
        FakeHttpServer::Reply error = FakeHttpServer::page("", "text/event-stream");
        error.chunks = {"data: {\"choices\":[{\"delta\":{\"content\":\"Hal\"}}]}\n\n",
                        "data: {\"error\":{\"message\":\"Rate limit reached\",\"type\":\"requests\","
                        "\"code\":\"rate_limit_exceeded\"}}\n\n"};
        QTest::newRow("error amid the stream")
            << error << RefusalReason::RateLimited << u"Rate limit reached"_s << true;
    }
    void brokenAnswers()
    {
        QFETCH(FakeHttpServer::Reply, reply);
        QFETCH(RefusalReason, reason);
        QFETCH(QString, said);
        QFETCH(bool, partsOut);
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        fake.refuseWith(reply);
        OnlineEngineSettings settings = fake.settings();
        settings.timeoutMs = 1500;
        QStringList parts;
        try {
            ModelServerEngine(settings).translate(u"Hello"_s, u"en"_s, u"de"_s,
                                                  [&parts](const QString& part) { parts.append(part); });
            QFAIL("translated");
        } catch (const EngineError& e) {
            QCOMPARE(e.reason(), reason);
            QVERIFY2(e.message().contains(said), qPrintable(e.message()));
            QVERIFY2(e.message().contains(settings.address.toString()), qPrintable(e.message()));
        }
        QCOMPARE(!parts.isEmpty(), partsOut);
    }

    // A model the server lacks is named; the missing model is said before anything is sent.
    void modelNamed()
    {
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        OnlineEngineSettings settings = fake.settings();
        settings.model = u"qwen9:1000b"_s;
        try {
            ModelServerEngine(settings).translate(u"Hello"_s, u"en"_s, u"de"_s);
            QFAIL("translated");
        } catch (const EngineError& e) {
            QCOMPARE(e.reason(), RefusalReason::Failed);
            QVERIFY2(e.message().contains(u"\"qwen9:1000b\""_s), qPrintable(e.message()));
        }
        settings.model.clear();
        QVERIFY_THROWS_EXCEPTION(EngineError, ModelServerEngine(settings).translate(u"Hello"_s, u"en"_s, u"de"_s));
        QCOMPARE(fake.server().requests().size(), 1);
    }

    // GET /models, with the key when there is one; a refusal worded as a translation's is.
    void listsModels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<int>("reason");
        const QStringList both{u"qwen2.5:7b-instruct"_s, u"llama3.2:3b"_s};
        QTest::newRow("with its key") << u"sk-model-0451"_s << u"/v1"_s << both << -1;
        QTest::newRow("without a key") << QString() << u"/v1"_s << both << -1;
        QTest::newRow("a wrong key") << u"sk-wrong"_s << u"/v1"_s << QStringList() << int(RefusalReason::InvalidKey);
        QTest::newRow("not the API's address") << QString() << u"/"_s << QStringList() << int(RefusalReason::Failed);
    }
    void listsModels()
    {
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(QStringList, models);
        QFETCH(int, reason);
        FakeOnlineEngine fake(OnlineEngineKind::ModelServer);
        OnlineEngineSettings settings = fake.settings();
        settings.secret = key;
        settings.address.setPath(path);
        try {
            QCOMPARE(ModelServerEngine(settings).listModels(), models);
            QCOMPARE(reason, -1);
        } catch (const EngineError& e) {
            QCOMPARE(int(e.reason()), reason);
            QVERIFY2(!key.isEmpty() || e.message().contains(u"/v1"_s), qPrintable(e.message()));
        }
        const FakeHttpServer::Request& request = fake.server().requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Authorization"), key.isEmpty() ? QByteArray() : "Bearer " + key.toUtf8());
    }

    // Only places on loopback are asked, each straight for its models; a server found comes
    // with the first model it lists that can chat. 0.0.0.0 would reach this computer too,
    // but it is no loopback address: it is never asked.
    void findsServersOnThisComputerOnly()
    {
        for (const LocalModelServer& place : KnownLocalModelServers())
            QVERIFY2(IsLoopbackAddress(place.address), qPrintable(place.address));
        const auto listing = [](const QByteArray& ids) {
            return FakeHttpServer::json(R"({"object":"list","data":[)" + ids + "]}");
        };
        FakeHttpServer embeddingFirst;
        embeddingFirst.setReply(listing(R"({"id":"nomic-embed-text:latest"},{"id":"gemma3:4b"})"));
        FakeHttpServer embeddingOnly;
        embeddingOnly.setReply(listing(R"({"id":"bge-m3-embedding"})"));
        FakeHttpServer notModels;
        notModels.setReply(FakeHttpServer::page("<html>It works!</html>"));
        const auto at = [](const QString& host, quint16 port) { return u"http://%1:%2/v1"_s.arg(host).arg(port); };
        const QList<LocalModelServer> places{
            {u"A"_s, at(u"127.0.0.1"_s, ClosedLoopbackPort()), {}},
            {u"B"_s, at(u"0.0.0.0"_s, embeddingFirst.port()), {}},
            {u"C"_s, at(u"127.0.0.1"_s, embeddingOnly.port()), {}},
            {u"D"_s, at(u"127.0.0.1"_s, notModels.port()), {}},
            {u"E"_s, at(u"127.0.0.1"_s, embeddingFirst.port()), {}},
        };
        const QFuture<QList<LocalModelServer>> finding = FindLocalModelServers(places, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(finding.isFinished(), 30000);
        const QList<LocalModelServer> found = finding.result();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().name, u"E"_s);
        QCOMPARE(found.first().address, places.last().address);
        QCOMPARE(found.first().model, u"gemma3:4b"_s);
        QCOMPARE(embeddingFirst.requests().size(), 1); // E's, not B's
        QCOMPARE(embeddingFirst.requests().first().path(), QByteArray("/v1/models"));
        QVERIFY(embeddingFirst.requests().first().header("Authorization").isEmpty());
    }

    // Events come out the same however the bytes are cut.
    void eventStream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::newRow("LF") << QByteArray("data: a\n\ndata: b\n\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("data: a\r\n\r\ndata: b\r\n\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("CR") << QByteArray("data: a\r\rdata: b\r\r") << QList<QByteArray>{"a", "b"};
        QTest::newRow("lines of one event")
            << QByteArray("data: a\ndata:b\ndata:  c\n\n") << QList<QByteArray>{"a\nb\n c"};
        QTest::newRow("comments and other fields")
            << QByteArray(": ping\n\nevent: chunk\nid: 7\ndata: a\nretry: 10\n\n") << QList<QByteArray>{"a"};
        QTest::newRow("blank lines alone") << QByteArray("\n\n\r\n") << QList<QByteArray>{};
        QTest::newRow("last event without its blank line")
            << QByteArray("data: a\n\ndata: [DONE]") << QList<QByteArray>{"a", "[DONE]"};
        QTest::newRow("an empty data line") << QByteArray("data\n\n") << QList<QByteArray>{""};
    }
    void eventStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QByteArray>, events);
        for (qsizetype pieceSize : {qsizetype(1), qsizetype(2), qsizetype(7), stream.size() + 1})
            QCOMPARE(eventsOf(stream, pieceSize), events);
    }

    // The instruction names languages as English speakers do, the variant of Chinese too.
    void languageNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << u"en"_s << u"English"_s;
        QTest::newRow("Chinese") << u"zh"_s << u"Chinese"_s;
        QTest::newRow("Simplified Chinese") << u"zh-CN"_s << u"Chinese (Simplified)"_s;
        QTest::newRow("Traditional Chinese") << u"zh-TW"_s << u"Chinese (Traditional)"_s;
        QTest::newRow("Hebrew, by its old code") << u"iw"_s << u"Hebrew"_s;
        QTest::newRow("Arabic, the first row") << u"ar"_s << u"Arabic"_s;
        QTest::newRow("outside the catalogue") << u"xx"_s << QString();
        QTest::newRow("unknown") << QString() << QString();
    }
    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(ModelServerEngine::EnglishLanguageName(code), name);
    }

    // The consent sentence says that texts stay on this computer exactly when the server
    // runs on it.
    void whereTextsGo_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("here");
        QTest::newRow("Ollama") << u"http://127.0.0.1:11434/v1"_s << true;
        QTest::newRow("localhost") << u"http://LocalHost:8080/v1"_s << true;
        QTest::newRow("127/8") << u"http://127.45.0.3:1234/v1"_s << true;
        QTest::newRow("IPv6") << u"http://[::1]:8000/v1"_s << true;
        QTest::newRow("IPv6, long") << u"http://[0:0:0:0:0:0:0:1]/v1"_s << true;
        QTest::newRow("IPv4 in IPv6") << u"http://[::ffff:127.0.0.1]/v1"_s << true;
        QTest::newRow("IPv4, short") << u"http://127.1:8000/v1"_s << true;
        QTest::newRow("without a scheme") << u"localhost:11434/v1"_s << true;
        QTest::newRow("DeepSeek") << u"https://api.deepseek.com"_s << false;
        QTest::newRow("the network") << u"http://192.168.1.20:11434/v1"_s << false;
        QTest::newRow("a name that starts like it") << u"http://127.0.0.1.example.org/v1"_s << false;
        QTest::newRow("localhost as a subdomain") << u"http://localhost.example.org/v1"_s << false;
    }
    void whereTextsGo()
    {
        QFETCH(QString, address);
        QFETCH(bool, here);
        QCOMPARE(IsLoopbackAddress(address), here);
        OnlineEngineChoice choice;
        choice.engine = u"modelserver"_s;
        choice.address = address;
        choice.model = FakeOnlineEngine::Model();
        const QString where = WhereTextsGo(choice, QString(), true);
        QVERIFY2(where.contains(u"runs on this computer"_s) == here, qPrintable(where));
        QVERIFY2(where.contains(u"the model server"_s), qPrintable(where));
    }
};

QTEST_GUILESS_MAIN(TestModelServer)
#include "tst_modelserver.moc"
