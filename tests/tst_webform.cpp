// The web-form post over real HTTP on 127.0.0.1: the bytes on the wire, cookies, status
// lines and the decoding of the reply by its charset.
#include "fakehttpserver.h"
#include "testenv.h"

#include "core/errors.h"
#include "networkmodule/httpexchange.h"
#include "networkmodule/replycharset.h"
#include "networkmodule/translationclient.h"
#include "networkmodule/webform.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Runs the web-form client, ExchangeModal and DecodeReplyBody under Qt Test. For each test and
// each data row, init() starts a new FakeHttpServer and points a new client at its port. A test
// then sets the replies, makes the call and checks the returned text, the TramlexError or the
// requests the server recorded. EndlessReplyServer takes the fake server's place where a body must
// have no end. The managers and the client share one test's state, cookies included, until
// cleanup() drops them. In kPage the translation 你好 sits as UTF-8 bytes in a span nested inside
// result_box.
const QByteArray kPage = "<html><body><span id=result_box class=x><span>\xe4\xbd\xa0\xe5\xa5\xbd</span></span>"
                         "</div><div id=gt-res-tools></div></body></html>";

// A server whose reply never ends: a header without Content-Length, then text for as
// long as the client reads.
class EndlessReplyServer final
{
public:
    EndlessReplyServer()
    {
        // Port 0 lets the system pick a free port, so hostAndPort() has a usable number only after
        // this call.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal may stand for several waiting clients, so the queue is
            // emptied until it returns null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                // With no Content-Length, the body lasts until the connection closes, so the
                // client cannot know the size beforehand. Writing this header also starts the
                // stream: its bytesWritten signal brings the first block of text.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                    // Tops up only while less than 64 KiB waits, so memory stays bounded when the
                    // client reads slowly. With 65535 bytes waiting, one more block makes 81919;
                    // at 65536 nothing is added until some have gone out.
                    if (socket->bytesToWrite() < 65536)
                        socket->write(QByteArray(16384, 'x'));
                });
            }
        });
    }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

} // namespace

class TestWebForm : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain() before it creates the application object, so the folders are set
    // before Qt code in the application can look them up.
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<FakeHttpServer> m_form;
    std::unique_ptr<QNetworkAccessManager> m_json;
    std::unique_ptr<QNetworkAccessManager> m_http;
    // Built from references to both managers, so it is declared after them and goes first on
    // destruction.
    std::unique_ptr<TranslationClient> m_client;

    // Set up as the main window sets up its web-form client.
    void makeClient(int timeoutMs = 1500)
    {
        m_json = std::make_unique<QNetworkAccessManager>();
        m_http = std::make_unique<QNetworkAccessManager>();
        // The jar is a child of the manager and goes with it. A new jar for each test means no
        // cookie carries over from an earlier one.
        m_http->setCookieJar(new QNetworkCookieJar(m_http.get()));
        // Qt 6 follows redirects by default; with the manual policy a 302 comes back as the reply
        // itself, which statusOutsideSuccessIsTheError() relies on.
        m_http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Keeps a proxy set on the machine from coming between the client and the loopback server.
        m_http->setProxy(QNetworkProxy::NoProxy);
        ServiceSettings settings;
        // Not the fake server's address, so whatever m_form records cannot have come from the JSON
        // service's side.
        settings.jsonServiceHost = QStringLiteral("127.0.0.1:1");
        settings.webFormHost = m_form->hostAndPort();
        settings.requestTimeoutMs = timeoutMs;
        m_client = std::make_unique<TranslationClient>(*m_json, *m_http, settings);
    }

private Q_SLOTS:
    void init()
    {
        // The server must be there before makeClient(), which reads its port for the settings.
        m_form = std::make_unique<FakeHttpServer>();
        m_form->setReply(FakeHttpServer::page(kPage));
        makeClient();
    }
    void cleanup()
    {
        // Reverse order of creation: the client was given references to the managers, so it goes
        // before them, and the server goes last.
        m_client.reset();
        m_http.reset();
        m_json.reset();
        m_form.reset();
    }

    void postCarriesTheFormAndTheHeaders()
    {
        // The text is passed in already percent-encoded ("%48%69" is "Hi") and must reach the form
        // as it stands; encoding it again would give "%2548%2569".
        QCOMPARE(m_client->TranslateByWebForm(QStringLiteral("%48%69"), QStringLiteral("en"), QStringLiteral("zh-CN")),
                 QStringLiteral("你好"));
        QCOMPARE(m_form->requests().size(), 1);
        const FakeHttpServer::Request& request = m_form->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/"));
        QCOMPARE(request.version, QByteArray("HTTP/1.1"));
        // Compared as a whole, so the order of the fields counts too. Source and target fill sl
        // and tl. The length is 73 bytes, which the Content-Length entry below must match.
        QCOMPARE(request.body, QByteArray("js=n&prev=_t&hl=zh-CN&ie=UTF-8&layout=2&eotf=1&sl=en&tl=zh-CN&text=%48%69"));
        const QString root = QStringLiteral("http://%1/").arg(m_form->hostAndPort());
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {"Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
                       "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*"},
            {"Content-Type", "application/x-www-form-urlencoded"},
            {"Proxy-Connection", "Keep-Alive"},
            {"Host", m_form->hostAndPort().toUtf8()},
            {"Referer", root.toUtf8()},
            {"User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; EmbeddedWB 14.52 from: "
                           "http://www.example.com EmbeddedWB 14.52; Maxthon; CIBA; .NET CLR 2.0.50727)"},
            {"Accept-Language", "zh-cn"},
            {"Content-Length", "73"},
            {"Pragma", "no-cache"},
        };
        for (const auto& [name, value] : expected) {
            // Each exactly once, with the program's value.
            QCOMPARE(request.headerValues(name), QList<QByteArray>{value});
        }
        // Qt adds only its connection and compression headers (it undoes the compression
        // itself) to what the program sets.
        QCOMPARE(request.headers.size(), expected.size() + 2);
        QCOMPARE(request.headerValues("Connection"), QList<QByteArray>{"Keep-Alive"});
        // Only the count is checked, because the compressions Qt offers depend on how Qt was
        // built.
        QCOMPARE(request.headerValues("Accept-Encoding").size(), 1);
    }

    void laterPostCarriesTheCookiesOfEarlierReplies()
    {
        FakeHttpServer::Reply first = FakeHttpServer::page(kPage);
        // Only the first "=" parts name from value: the cookie PREF has the value "ID=1a2b". Path
        // is an instruction to the jar and is not sent back.
        first.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("PREF=ID=1a2b; Path=/")));
        m_form->setReply(first);
        // The queued page answers the second post, so the cookie there can come only from the jar
        // and not from a repeated Set-Cookie.
        m_form->enqueue(FakeHttpServer::page(kPage));
        m_client->TranslateByWebForm(QStringLiteral("%61"), QStringLiteral("en"), QStringLiteral("de"));
        m_client->TranslateByWebForm(QStringLiteral("%62"), QStringLiteral("en"), QStringLiteral("de"));
        QCOMPARE(m_form->requests().size(), 2);
        // An empty list means no Cookie header at all, not one with an empty value.
        QCOMPARE(m_form->requests().at(0).headerValues("Cookie"), QList<QByteArray>());
        QCOMPARE(m_form->requests().at(1).headerValues("Cookie"), QList<QByteArray>{"PREF=ID=1a2b"});
        // The form goes out the same way the second time.
        QCOMPARE(m_form->requests().at(1).header("Content-Length"), QByteArray("67"));
        QCOMPARE(m_form->requests().at(1).header("Pragma"), QByteArray("no-cache"));
    }

    void statusOutsideSuccessIsTheError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("302") << 302 << QByteArray("Found") << QStringLiteral("HTTP/1.1 302 Found");
        QTest::newRow("301") << 301 << QByteArray("Moved Permanently")
                             << QStringLiteral("HTTP/1.1 301 Moved Permanently");
        QTest::newRow("503") << 503 << QByteArray("Service Unavailable")
                             << QStringLiteral("HTTP/1.1 503 Service Unavailable");
        // Without a reason the message ends right after the code, with no trailing space.
        QTest::newRow("404 without reason") << 404 << QByteArray() << QStringLiteral("HTTP/1.1 404");
    }
    void statusOutsideSuccessIsTheError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QString, message);
        // Points back at the same server, so a followed redirect would show up among its recorded
        // requests. The 503 and 404 rows carry the header too, where it must change nothing.
        const QByteArray elsewhere = "http://" + m_form->hostAndPort().toUtf8() + "/elsewhere";
        m_form->setReply(FakeHttpServer::status(status, reason, {{"Location", elsewhere}}));
        // Were the redirect followed, this page would supply a translation and the call would
        // return instead of throwing.
        m_form->enqueue(FakeHttpServer::page(kPage));
        try {
            m_client->TranslateByWebForm(QStringLiteral("%61"), QStringLiteral("en"), QStringLiteral("de"));
            QFAIL("no error");
        } catch (const TramlexError& error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(m_form->requests().size(), 1); // a redirect is not followed
    }

    // A reply over the limit is refused as soon as it is known to be too large, whether
    // announced by its length or streamed without end; a reply at the limit is read.
    void replyOverTheLimitIsRefused_data()
    {
        QTest::addColumn<int>("bodySize"); // -1: the endless server
        QTest::addColumn<bool>("refused");
        QTest::newRow("at the limit") << 1024 << false;
        QTest::newRow("announced over it") << 1025 << true;
        QTest::newRow("never ending") << -1 << true;
    }
    void replyOverTheLimitIsRefused()
    {
        QFETCH(int, bodySize);
        QFETCH(bool, refused);
        EndlessReplyServer endless;
        // The -1 row gets an empty body here; its request goes to the endless server instead.
        m_form->setReply(FakeHttpServer::page(QByteArray(std::max(bodySize, 0), 'a')));
        const QString host = bodySize < 0 ? endless.hostAndPort() : m_form->hostAndPort();
        QNetworkRequest request(QUrl(u"http://" + host + u"/page"));
        try {
            // The last argument is the limit in bytes: a body of 1024 is read whole, one of 1025
            // is refused, and the message gives the limit as 1 KiB.
            const HttpReply reply = ExchangeModal(*m_http, request, "GET", {}, 20000, 1024);
            QVERIFY(!refused);
            QCOMPARE(reply.body.size(), bodySize);
        } catch (const TramlexError& error) {
            // An error in the row that should be read fails here and prints its message, so a
            // failed connection is not taken for a refusal.
            QVERIFY2(refused, qPrintable(error.message()));
            QCOMPARE(error.message(),
                     QStringLiteral("The server %1 sent a reply larger than 1 KiB; it was not read.").arg(host));
        }
    }

    void pageWithoutTranslationIsAnError()
    {
        // The page arrives normally but has no result_box; the client must throw rather than
        // return an empty translation.
        m_form->setReply(FakeHttpServer::page("<html><body>Sorry, try again later.</body></html>"));
        QVERIFY_THROWS_EXCEPTION(TramlexError, m_client->TranslateByWebForm(QStringLiteral("%61"), QStringLiteral("en"),
                                                                            QStringLiteral("de")));
    }

    void pageDecodedByItsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("translation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("GB2312") << QByteArray("text/html; charset=GB2312") << QByteArray("\xc4\xe3\xba\xc3")
                                << QStringLiteral("你好");
        // The second bytes of these pairs, 0x41 and 0x6E, are also the ASCII letters A and n, so a
        // decoder going byte by byte would leave stray letters.
        QTest::newRow("Big5") << QByteArray("text/html; charset=big5") << QByteArray("\xa7\x41\xa6\x6e")
                              << QStringLiteral("你好");
        // Bytes C4 E3 are 你 in GB2312, but without a charset each byte becomes one character, here
        // Ä and ã.
        QTest::newRow("no charset: ISO-8859-1")
            << QByteArray("text/html") << QByteArray("caf\xe9 \xc4\xe3") << QStringLiteral("caf\u00e9 \u00c4\u00e3");
        QTest::newRow("no Content-Type") << QByteArray() << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9");
        QTest::newRow("UTF-8, Arabic kept")
            << QByteArray("text/html; charset=UTF-8") << QByteArray("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7")
            << QStringLiteral("\u0645\u0631\u062d\u0628\u0627");
    }
    void pageDecodedByItsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, translation);
        QFETCH(QString, expected);
        // Joined as raw bytes, so the translation keeps the row's encoding; the markup is ASCII,
        // which reads the same in all these charsets.
        m_form->setReply(FakeHttpServer::page("<html><body><span id=result_box>" + translation +
                                                  "</span><div id=gt-res-tools></div></body></html>",
                                              contentType));
        QCOMPARE(m_client->TranslateByWebForm(QStringLiteral("%61"), QStringLiteral("en"), QStringLiteral("zh-CN")),
                 expected);
    }

    void decodeReplyBody_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The pair 81 40 lies outside GB2312 and exists only in its superset GBK, so the label
        // must be read as the wider set.
        QTest::newRow("GBK characters under a GB2312 label")
            << QByteArray("text/html; charset=gb2312") << QByteArray("\x81\x40\xc4\xe3") << QStringLiteral("丂你");
        // The last four bytes are one character beyond U+FFFF, which takes two UTF-16 units in a
        // QString.
        QTest::newRow("GB18030 four-byte") << QByteArray("text/html;charset=GB18030")
                                           << QByteArray("\xa2\xe3\x95\x32\x82\x36") << QStringLiteral("€𠀀");
        QTest::newRow("quoted, any letter case")
            << QByteArray("text/html; Charset=\"Utf-8\"") << QByteArray("\xe4\xb8\xad") << QStringLiteral("中");
        QTest::newRow("charset among other parameters")
            << QByteArray("text/html; q=1; charset=ISO-8859-1") << QByteArray("\xe9") << QStringLiteral("\u00e9");
        // Code pages that only the C library knows.
        QTest::newRow("VISCII through iconv")
            << QByteArray("text/html; charset=VISCII") << QByteArray("a\xd5") << QStringLiteral("a\u1ea1");
        QTest::newRow("UHC through iconv")
            << QByteArray("text/html; charset=UHC") << QByteArray("\xc7\xd1") << QStringLiteral("한");
        QTest::newRow("ARMSCII-8 through iconv")
            << QByteArray("text/html; charset=ARMSCII-8") << QByteArray("\xb2") << QStringLiteral("\u0531");
        // Each byte that cannot be decoded gives one U+FFFD: two for C7 FF, one for the lone C7 at
        // the end. The literal is split so that the hex escape does not take in the letter b.
        QTest::newRow("invalid bytes through iconv") << QByteArray("text/html; charset=UHC")
                                                     << QByteArray("a\xc7\xff"
                                                                   "b\xc7")
                                                     << QStringLiteral("a\ufffd\ufffd"
                                                                       "b\ufffd");
        QTest::newRow("invalid UTF-8") << QByteArray("text/html; charset=utf-8")
                                       << QByteArray("a\xff"
                                                     "b\xe4\xb8")
                                       << QStringLiteral("a\ufffd"
                                                         "b\ufffd\ufffd"); // the cut-off end is not dropped
        // A label no converter knows falls back to ISO-8859-1 and raises no error, so E9 becomes
        // é.
        QTest::newRow("unknown charset") << QByteArray("text/html; charset=x-no-such") << QByteArray("\xe9")
                                         << QStringLiteral("\u00e9");
        // ICU reads options after a comma in a converter name. The whole label is refused, not
        // just the option, so C3 A9 comes out as the two characters Ã© and not as é.
        QTest::newRow("converter options refused") << QByteArray("text/html; charset=utf-8,swaplfnl")
                                                   << QByteArray("\xc3\xa9") << QStringLiteral("\u00c3\u00a9");
        // iconv takes "//IGNORE" as an order to drop what it cannot convert; such a label also
        // falls back to ISO-8859-1.
        QTest::newRow("iconv suffix refused") << QByteArray("text/html; charset=UTF-8//IGNORE")
                                              << QByteArray("\xc3\xa9") << QStringLiteral("\u00c3\u00a9");
        QTest::newRow("empty charset") << QByteArray("text/html; charset=") << QByteArray("\xe9")
                                       << QStringLiteral("\u00e9");
    }
    void decodeReplyBody()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The body comes first, the reverse of the column order; both are QByteArray, so swapping
        // them would still compile.
        QCOMPARE(DecodeReplyBody(body, contentType), expected);
    }
};

// Supplies main(). The .moc file is included after it because a class with Q_OBJECT declared in a
// .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestWebForm)
#include "tst_webform.moc"
