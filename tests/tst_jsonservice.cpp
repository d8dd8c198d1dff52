// The JSON service's client against a real HTTP server on 127.0.0.1.
#include "fakehttpserver.h"
#include "testenv.h"

#include "core/errors.h"
#include "networkmodule/jsonservice.h"
#include "networkmodule/urlencode.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

// Runs the JSON translation client against a scripted HTTP server on the loopback interface and
// checks the request it sends and the text or error message it makes of the reply. A test sets the
// server's reply first, then makes one blocking call through translate() or TranslateByApi().
// Where a failure is expected, errorOf() wraps the call and turns the exception into its message.
// The network manager is shared by all the tests, while a server is local to its test and ends
// with it.
class TestJsonService : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it creates the application object, so the user folders are already
    // redirected when anything looks them up.
    static void initMain() { IsolateUserFolders(); }

private:
    // Only the text is percent-encoded here, because TranslateByApi() takes it ready for the
    // address; the language codes go in as they are. Tests of the time-out pass a shorter limit
    // than the default.
    QString translate(FakeHttpServer& server, const QString& text, const QString& src, const QString& dst,
                      int timeoutMs = 3000)
    {
        return TranslateByApi(m_http, server.hostAndPort(), UrlEncode(text), src, dst, timeoutMs);
    }

    // An empty result means that f threw nothing, so a test expecting an error fails on its first
    // check of the message. Other exception types pass through to Qt Test, which reports them as
    // failures.
    static QString errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const TramlexError& e) {
            return e.message();
        }
        return {};
    }

    QNetworkAccessManager m_http;

private Q_SLOTS:
    void requestAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("Hello");
        QTest::newRow("chinese") << QStringLiteral("你好，世界");
        // The outer blanks and the final line break belong to the text: trimming it or turning CR
        // LF into LF on the way would fail the comparison after decoding.
        QTest::newRow("blanks and line breaks") << QStringLiteral("  a b\r\nc d  \r\n");
        // Left unescaped, '&' would end the q item early and '#' would cut off the rest of the
        // address; a literal '%' has to travel as %25.
        QTest::newRow("reserved characters") << QStringLiteral("a&b=c?d#e%f+g/h|i");
    }
    void requestAddress()
    {
        QFETCH(QString, text);
        FakeHttpServer server;
        server.setReply(FakeHttpServer::json(R"({"responseData":{"translatedText":"x"}})"));
        QCOMPARE(translate(server, text, QStringLiteral("en"), QStringLiteral("zh-CN")), QStringLiteral("x"));
        QCOMPARE(server.requests().size(), 1);
        const FakeHttpServer::Request& r = server.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path(), QByteArray("/ajax/services/language/translate"));
        // The two checks pin the order of the items: v first, then q, and langpair last. The '|'
        // between the codes must be escaped, so en and zh-CN give en%7Czh-CN.
        QVERIFY2(r.target.startsWith("/ajax/services/language/translate?v=1.0&q="), r.target.constData());
        QVERIFY2(r.target.endsWith("&langpair=en%7Czh-CN"), r.target.constData());
        // Qt sends the escapes of letters, digits and -._~ as the characters themselves
        // (equivalent by RFC 3986); every other byte must arrive escaped.
        const QByteArray q = r.queryItem("q");
        // Decoding yields UTF-8 bytes, not characters: 你 travels as %E4%BD%A0 and is whole again
        // only after fromUtf8().
        QCOMPARE(QString::fromUtf8(PercentDecoded(q)), text);
        // The round trip above can't tell an escaped byte from a raw one, so the characters are
        // checked too. '%' is allowed because it opens each escape; a raw '/' or '|' fails here.
        for (const char c : q)
            QVERIFY2(QByteArrayView("%-._~").contains(c) || QChar::fromLatin1(c).isLetterOrNumber(), q.constData());
        QCOMPARE(r.body, QByteArray());
    }

    void translationText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("translation");
        // Quotes, apostrophes and ampersands are decoded, but &lt; and &gt; must stay as they
        // came, so the expected text still holds &lt;B&gt;.
        QTest::newRow("references")
            << QByteArray("{\"responseData\":{\"translatedText\":\"It&#39;s &quot;A&quot; &amp; &lt;B&gt;\"}}") << 200
            << QStringLiteral("It's \"A\" & &lt;B&gt;");
        QTest::newRow("json escapes") << QByteArray(R"({"responseData":{"translatedText":"\u4f60\u597d"}})") << 200
                                      << QStringLiteral("你好");
        // A translated text in the body counts even under an HTTP error status.
        QTest::newRow("error status with the path")
            << QByteArray(R"({"responseData":{"translatedText":"ok"}})") << 500 << QStringLiteral("ok");
        // A path that is present but empty is a valid result, unlike a missing one, which
        // replyWithoutTranslation() expects to be an error.
        QTest::newRow("empty translation")
            << QByteArray(R"({"responseData":{"translatedText":""}})") << 200 << QString();
    }
    void translationText()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, translation);
        FakeHttpServer server;
        server.setReply(FakeHttpServer::json(body, status));
        QCOMPARE(translate(server, QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("de")), translation);
    }

    void replyWithoutTranslation_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mentions");
        // The HTTP status is 200 here; the refusal shows only in the null responseData, and the
        // message must pass on the server's own responseDetails.
        QTest::newRow("refusal")
            << QByteArray(
                   R"({"responseData": null, "responseDetails": "invalid translation language pair", "responseStatus": 400})")
            << 200 << QStringLiteral("invalid translation language pair");
        QTest::newRow("no responseData") << QByteArray(R"({"x":1})") << 200 << QStringLiteral("no translated text");
        QTest::newRow("html page") << QByteArray("<html>proxy error</html>") << 200 << QStringLiteral("not a JSON");
        // The body is no more JSON than in the row above, yet here the message must name the
        // status.
        QTest::newRow("http error") << QByteArray("<html>gone</html>") << 503 << QStringLiteral("503");
    }
    void replyWithoutTranslation()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, mentions);
        FakeHttpServer server;
        server.setReply(FakeHttpServer::json(body, status));
        const QString error =
            errorOf([&] { translate(server, QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("xx")); });
        QVERIFY2(error.contains(QStringLiteral("gave no translation")), qPrintable(error));
        QVERIFY2(error.contains(mentions), qPrintable(error));
    }

    // A compression bomb, stopped where it unpacks too far, is said as such, not taken for
    // an empty reply.
    void compressionBombSaidAsSuch()
    {
        FakeHttpServer server;
        FakeHttpServer::Reply bomb = FakeHttpServer::json({});
        // qCompress() puts four bytes with the unpacked length before the zlib stream. HTTP's
        // deflate encoding is the bare zlib stream, so those bytes are cut off.
        bomb.body = qCompress(QByteArray(20 << 20, 'x'), 9).sliced(4); // 20 MiB in some 20 KB
        // Without this header the client would not unpack the body and would read the compressed
        // bytes as the reply itself.
        bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        server.setReply(bomb);
        const QString error =
            errorOf([&] { translate(server, QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("de")); });
        QCOMPARE(error,
                 QStringLiteral("The server %1 sent a compressed reply that could not be unpacked: it is damaged "
                                "or would unpack to far more than a reply may hold.")
                     .arg(server.hostAndPort()));
    }

    // Calls TranslateByApi() directly, since translate() needs a running server to take the
    // address from.
    void refusedConnectionNamesTheServer()
    {
        const QString host = ClosedLoopbackHostAndPort();
        const QString error = errorOf([&] {
            TranslateByApi(m_http, host, UrlEncode(QStringLiteral("x")), QStringLiteral("en"), QStringLiteral("de"),
                           3000);
        });
        QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
        QVERIFY2(error.contains(host), qPrintable(error));
    }

    void silentServerTimesOut()
    {
        FakeHttpServer server;
        FakeHttpServer::Reply hang;
        hang.hang = true;
        server.setReply(hang);
        const QString error =
            errorOf([&] { translate(server, QStringLiteral("x"), QStringLiteral("en"), QStringLiteral("de"), 300); });
        // The limit of 300 ms keeps the test short; the message must tell a silent server from one
        // that refused the connection.
        QVERIFY2(error.contains(QStringLiteral("did not answer")), qPrintable(error));
        QVERIFY2(error.contains(server.hostAndPort()), qPrintable(error));
    }

    void slowTrickleHitsTheDeadline()
    {
        // A server that keeps sending, slowly, never trips a transfer time-out: the
        // overall deadline must end the wait all the same.
        QTcpServer trickle;
        // No port is given, so the system picks a free one, which serverPort() reads back below.
        QVERIFY(trickle.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> sockets;
        QTimer drip;
        // The sockets belong to the server, so the list only borrows them. The timer is declared
        // last and is therefore destroyed first, before the list its slot walks through.
        connect(&trickle, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = trickle.nextPendingConnection();
            // At one byte every 50 ms the promised 100000 bytes would take 5000 seconds; about ten
            // have arrived when the 500 ms deadline passes.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            sockets.append(s);
        });
        connect(&drip, &QTimer::timeout, this, [&] {
            for (QTcpSocket* s : sockets)
                s->write("x");
        });
        // The timer and the server live in this thread, so they work only because the client runs
        // an event loop while it waits.
        drip.start(50);
        const QString host = QStringLiteral("127.0.0.1:%1").arg(trickle.serverPort());
        const QString error = errorOf([&] {
            TranslateByApi(m_http, host, UrlEncode(QStringLiteral("x")), QStringLiteral("en"), QStringLiteral("de"),
                           500);
        });
        QVERIFY2(error.contains(QStringLiteral("did not answer")), qPrintable(error));
    }

    void invalidHostIsRefusedBeforeSending()
    {
        const QString error = errorOf([&] {
            TranslateByApi(m_http, QStringLiteral("bad host/with space"), QString(), QStringLiteral("en"),
                           QStringLiteral("de"), 1000);
        });
        // The wording is left open: the test asks only that the call throws a TramlexError with a
        // message.
        QVERIFY2(!error.isEmpty(), "an unusable address must be an error");
    }
};

QTEST_GUILESS_MAIN(TestJsonService)
#include "tst_jsonservice.moc"
