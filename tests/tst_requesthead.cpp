// The built-in service's request heads: what is taken, what is refused and in which order.
#include "service/requesthead.h"
#include "service/servicewire.h"

#include <QTest>

namespace {

// Compared with regard to letter case: the table has "secreT" refused.
constexpr char kToken[] = "secret";
const QByteArray kTokenLine = QByteArray(kServiceTokenHeader) + ": " + kToken + "\r\n";
// The most bytes of the request line, of the header part and of the body, in this order. Each
// limit is inclusive, as the rows for 64 and 65, 128 and 129, 1000 and 1001 show.
const HeadLimits kLimits{64, 128, 1000};

// A head with the token: the request line, then the header lines (each with its line end).
QByteArray withToken(const QByteArray& requestLine, const QByteArray& headers = {})
{
    // The token line comes before the given headers, so a second token line passed in headers is
    // the later of the two. The last line end makes the blank line that closes the head.
    return requestLine + "\r\n" + kTokenLine + headers + "\r\n";
}

// A GET whose request line has exactly that many bytes.
QByteArray requestLineOf(qsizetype bytes)
{
    // These 14 bytes are the least the function can give, so bytes must not be below 14. For 64 it
    // adds 50 letters: 5 for "GET /", 50, and 9 for " HTTP/1.1". The line end is not counted.
    const QByteArray shortest = "GET / HTTP/1.1";
    return withToken("GET /" + QByteArray(bytes - shortest.size(), 'a') + " HTTP/1.1");
}

// A GET whose header part (from the request line's end to the blank line, with both) has
// exactly that many bytes.
QByteArray headerPartOf(qsizetype bytes)
{
    // An empty request line leaves just the header part: its leading line end, the token line, the
    // filler line without a value and the blank line. Measuring it keeps the sum right if the
    // token line changes; bytes must be at least this much.
    const qsizetype fixed = withToken({}, "X-Filler: \r\n").size();
    return withToken("GET / HTTP/1.1", "X-Filler: " + QByteArray(bytes - fixed, 'b') + "\r\n");
}

// The parse in one line: "status reason" for a refusal, "403 token path" for a request
// without the token, else the request and what was said of its connection and body.
QByteArray summary(const RequestHead& head)
{
    // The verdict decides which fields are read: a refusal prints no path, a token refusal prints
    // the path but not the reason. Only an accepted head goes on to the rest.
    switch (head.verdict) {
    case RequestHead::Verdict::Refused:
        return QByteArray::number(head.status) + ' ' + head.reason;
    case RequestHead::Verdict::TokenRefused:
        return QByteArray::number(head.status) + " token " + head.path.toUtf8();
    case RequestHead::Verdict::Accepted:
        break;
    }
    QByteArray line = head.method + ' ' + head.path.toUtf8();
    // Tests for null and not for empty, so that a query that is present but empty would still
    // print its "?".
    if (!head.query.isNull())
        line += " ?" + head.query;
    if (head.http10)
        line += " HTTP/1.0";
    if (head.lastRequest)
        line += " last";
    // A body of zero bytes prints nothing, so a row cannot tell "Content-Length: 0" from no length
    // at all.
    if (head.bodyBytes != 0)
        line += " body=" + QByteArray::number(head.bodyBytes);
    if (head.expectsContinue)
        line += " continue";
    return line;
}

} // namespace

class TestRequestHead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("parsed");
        const QByteArray get = "GET / HTTP/1.1";
        const QByteArray post = "POST / HTTP/1.1";

        // The query is handed on undecoded: "+" and "%26" stay, since decoding here would turn an
        // encoded "&" into a separator.
        QTest::newRow("GET with a query")
            << withToken("GET /ajax/services/language/detect?v=1.0&q=a+b%26 HTTP/1.1", "Host: 127.0.0.1\r\n")
            << QByteArray("GET /ajax/services/language/detect ?v=1.0&q=a+b%26");
        QTest::newRow("POST with a body") << withToken(post, "Content-Length: 12\r\n") << QByteArray("POST / body=12");
        // The path is decoded as UTF-8, three escaped bytes giving one character, while the "%20"
        // in the query stays as sent.
        QTest::newRow("percent-encoded path")
            << withToken("GET /a%20b/%E4%B8%AD?q=%20 HTTP/1.1") << QByteArray("GET /a b/中 ?q=%20");
        QTest::newRow("Expect: 100-continue")
            << withToken(post, "Expect: 100-Continue\r\nContent-Length: 3\r\n") << QByteArray("POST / body=3 continue");
        QTest::newRow("HTTP/1.0 ends after its reply")
            << withToken("GET / HTTP/1.0") << QByteArray("GET / HTTP/1.0 last");
        // Keep-Alive takes back the default of the row above, so "last" is absent; Expect is
        // ignored under HTTP/1.0, so "continue" is absent too.
        QTest::newRow("HTTP/1.0 keep-alive, no 100-continue")
            << withToken("POST / HTTP/1.0", "Connection: Keep-Alive\r\nExpect: 100-continue\r\nContent-Length: 3\r\n")
            << QByteArray("POST / HTTP/1.0 body=3");
        // Several Connection lines count together, each a comma-separated list, and "Close" is
        // found whatever its letter case.
        QTest::newRow("Connection: close among options")
            << withToken(get, "Connection: upgrade\r\nconnection: foo, Close\r\n") << QByteArray("GET / last");
        // chopped(2) takes the CR LF off the token line so that every line of this head ends in a
        // bare LF.
        QTest::newRow("bare line feeds") << "GET /x HTTP/1.1\n" + kTokenLine.chopped(2) + "\nHost: a\n\n"
                                         << QByteArray("GET /x");
        // Scheme, host and port are dropped, and what remains is treated like an ordinary target;
        // with nothing after the port the path becomes "/".
        QTest::newRow("absolute-form target")
            << withToken("GET http://127.0.0.1:8080/ajax/x?q=1 HTTP/1.1") << QByteArray("GET /ajax/x ?q=1");
        QTest::newRow("absolute-form without a path")
            << withToken("GET https://127.0.0.1:8080 HTTP/1.1") << QByteArray("GET /");
        QTest::newRow("asterisk") << withToken("OPTIONS * HTTP/1.1") << QByteArray("OPTIONS *");
        QTest::newRow("relative target") << withToken("GET ajax HTTP/1.1") << QByteArray("400 Bad Request");
        QTest::newRow("no version") << withToken("GET /") << QByteArray("400 Bad Request");
        // A well-formed version other than 1.0 and 1.1 gives 505, while a version that is absent
        // or in lower case is a malformed request line and gives 400.
        QTest::newRow("HTTP/0.9") << withToken("GET / HTTP/0.9") << QByteArray("505 HTTP Version Not Supported");
        QTest::newRow("HTTP/2.0") << withToken("GET / HTTP/2.0") << QByteArray("505 HTTP Version Not Supported");
        QTest::newRow("garbage version") << withToken("GET / http/1.1") << QByteArray("400 Bad Request");

        // The values are compared after the blanks around them are dropped; repeated lengths pass
        // only when they agree.
        QTest::newRow("equal lengths twice")
            << withToken(post, "Content-Length: 5\r\nContent-Length:  5\r\n") << QByteArray("POST / body=5");
        QTest::newRow("two different lengths")
            << withToken(post, "Content-Length: 5\r\nContent-Length: 6\r\n") << QByteArray("400 Bad Request");
        // Only plain digits count as a length, though common number parsers would take the sign.
        QTest::newRow("length with a sign")
            << withToken(post, "Content-Length: +5\r\n") << QByteArray("400 Bad Request");
        QTest::newRow("length with letters")
            << withToken(post, "Content-Length: 5a\r\n") << QByteArray("400 Bad Request");
        QTest::newRow("empty length") << withToken(post, "Content-Length:\r\n") << QByteArray("400 Bad Request");
        QTest::newRow("length at its limit")
            << withToken(post, "Content-Length: 1000\r\n") << QByteArray("POST / body=1000");
        QTest::newRow("length over its limit")
            << withToken(post, "Content-Length: 1001\r\n") << QByteArray("413 Content Too Large");
        // The Transfer-Encoding wins over the valid length: taking five bytes as the body would
        // leave the rest of the chunks to be read as the next request.
        QTest::newRow("length and Transfer-Encoding")
            << withToken(post, "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n")
            << QByteArray("411 Length Required");

        QTest::newRow("folded line") << withToken(get, "X-A: 1\r\n 2\r\n") << QByteArray("400 Bad Request");
        QTest::newRow("blank before the colon") << withToken(get, "Host : a\r\n") << QByteArray("400 Bad Request");
        QTest::newRow("line without a colon") << withToken(get, "Host\r\n") << QByteArray("400 Bad Request");
        // The expected path is the slash and the 50 letters that fill the line up to 64 bytes.
        QTest::newRow("request line at its limit") << requestLineOf(64) << "GET /" + QByteArray(50, 'a');
        QTest::newRow("request line over its limit") << requestLineOf(65) << QByteArray("414 URI Too Long");
        QTest::newRow("headers at their limit") << headerPartOf(128) << QByteArray("GET /");
        QTest::newRow("headers over their limit")
            << headerPartOf(129) << QByteArray("431 Request Header Fields Too Large");

        // The token: only a malformed head is refused before it is looked at.
        QTest::newRow("no token") << QByteArray("GET /x HTTP/1.1\r\n\r\n") << QByteArray("403 token /x");
        QTest::newRow("wrong token") << "GET / HTTP/1.1\r\n" + QByteArray(kServiceTokenHeader) + ": secreT\r\n\r\n"
                                     << QByteArray("403 token /");
        // Written out in lower case instead of using the constant, since the constant would not
        // show that the name's letter case is ignored.
        QTest::newRow("token's name in other letter case")
            << QByteArray("GET / HTTP/1.1\r\nx-tramlex-token: secret\r\n\r\n") << QByteArray("GET /");
        // Only the first token line counts: a wrong one after it does no harm, and in the next row
        // a right one after an empty one does not help.
        QTest::newRow("first of two tokens right")
            << withToken(get, QByteArray(kServiceTokenHeader) + ": other\r\n") << QByteArray("GET /");
        QTest::newRow("first of two tokens empty")
            << "GET / HTTP/1.1\r\n" + QByteArray(kServiceTokenHeader) + ":\r\n" + kTokenLine + "\r\n"
            << QByteArray("403 token /");
        // With the token a chunked body gives 411; without it the answer is 403, so the token is
        // checked before the encoding is judged.
        QTest::newRow("no token, chunked")
            << QByteArray("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << QByteArray("403 token /a");
        // Conflicting lengths count as a malformed head and come before the token. A sign or too
        // large a number is judged after it: the next two rows give 403, where the same faults
        // with a token give 400 and 413.
        QTest::newRow("no token, conflicting lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            << QByteArray("400 Bad Request");
        QTest::newRow("no token, length with a sign")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\n") << QByteArray("403 token /");
        QTest::newRow("no token, length too large")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999\r\n\r\n") << QByteArray("403 token /");
        QTest::newRow("no token, malformed header")
            << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << QByteArray("400 Bad Request");
        QTest::newRow("no token, other version")
            << QByteArray("GET / HTTP/2.0\r\n\r\n") << QByteArray("505 HTTP Version Not Supported");
    }
    void parse()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, parsed);
        // Comparing one line of text makes a failure print the whole parse and not just the first
        // field that differs.
        QCOMPARE(summary(ParseRequestHead(head, kLimits, kToken)), parsed);
    }

    void withoutAServiceTokenEveryRequestIsRefused()
    {
        // The empty header value equals the empty service token, so a plain comparison would let
        // this request in; an empty service token has to refuse by itself.
        QCOMPARE(summary(ParseRequestHead("GET / HTTP/1.1\r\n" + QByteArray(kServiceTokenHeader) + ":\r\n\r\n", kLimits,
                                          QByteArrayView())),
                 QByteArray("403 token /"));
    }

    // A query that is most of the head is the head's own bytes, not a copy of them.
    void longQueryKeepsTheHeadsMemory()
    {
        QByteArray head = withToken("GET /d?" + QByteArray(100000, 'q') + " HTTP/1.1");
        // "GET /d?" is 7 bytes, so the query starts at index 7. The pointer is taken before the
        // move, which hands the same buffer on to the parser.
        const char* query = head.constData() + 7;
        // The request line has 100016 bytes, far over kLimits, so this test brings its own limit.
        // Passing a copy instead of moving would keep a second owner of the buffer.
        const RequestHead parsed = ParseRequestHead(std::move(head), {200000, 128, 0}, kToken);
        QCOMPARE(parsed.query.size(), 100000);
        // QCOMPARE compares the characters behind two char pointers and would pass for a copy as
        // well; only == compares the addresses.
        QVERIFY(parsed.query.constData() == query);
    }

    void headEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("end");
        // The end is the index just after the blank line: 14 + 2 for the request line, 4 + 2 for
        // the header, 2 for the blank line, so 24, where "body" begins.
        QTest::newRow("CR LF") << QByteArray("GET / HTTP/1.1\r\nA: b\r\n\r\nbody") << 0 << 24;
        QTest::newRow("bare LF") << QByteArray("GET / HTTP/1.1\nA: b\n\nbody") << 0 << 21;
        QTest::newRow("LF, then CR LF") << QByteArray("GET / HTTP/1.1\n\r\nbody") << 0 << 17;
        // The last line feed has yet to come, so the result is -1 and the caller has to read on.
        QTest::newRow("not yet whole") << QByteArray("GET / HTTP/1.1\r\nA: b\r\n\r") << 0 << -1;
        // The first blank line ends at 5, where the search starts, so the second one is found. The
        // result counts from the start of the bytes, not from the offset.
        QTest::newRow("searched from an offset") << QByteArray("a\r\n\r\nb\r\n\r\n") << 5 << 10;
    }
    void headEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, from);
        QFETCH(int, end);
        // The column holds int, and QCOMPARE wants both sides of one type.
        QCOMPARE(HeadEnd(bytes, from), qsizetype(end));
    }
};

// The parser needs no windows, so this test runs with a core application and without a display.
QTEST_GUILESS_MAIN(TestRequestHead)
#include "tst_requesthead.moc"
