// The built-in translation service through real HTTP on 127.0.0.1.
#include "fakehttpserver.h"
#include "testenv.h"

#include "networkmodule/jsonservice.h"
#include "networkmodule/serviceaccess.h"
#include "networkmodule/urlencode.h"
#include "service/builtinservice.h"
#include "service/cld2detector.h"
#include "service/engines.h"
#include "service/serviceprotocol.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// A copy of what the tests need from a reply, so that the reply itself can be released before the
// checks run. Without an HTTP response the status stays 0.
struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QByteArray contentType;

    // A body that is not a JSON object gives an empty object, so later lookups return default
    // values and the comparisons fail instead of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // A null or absent responseData also becomes an empty object. Tests that must tell the two
    // apart look at json() directly.
    QJsonObject data() const { return json().value(QLatin1String("responseData")).toObject(); }
};

// Turns an asynchronous reply into a plain return value by running a local event loop. It takes
// over the reply: the caller must not use the pointer afterwards.
Answer waitFor(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when this function returns
    // is dropped with the loop.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A reply may have finished while an earlier one was being waited for. Its signal is then
    // already past, and entering the loop would sit out the full 30 seconds.
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    // After a timeout the reply has no error of its own yet, so one is supplied here.
    answer.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Deletion is put off until control is back in an event loop, because the reply may still be
    // inside its own signal handling.
    reply->deleteLater();
    return answer;
}

// The web form's body as the program sends it.
QByteArray formBody(const QString& source, const QString& target, const QString& text)
{
    // Only the text is percent-encoded. Source and target go in as they are and must therefore be
    // plain language codes.
    return "js=n&prev=_t&hl=zh-CN&ie=UTF-8&layout=2&eotf=1&sl=" + source.toLatin1() + "&tl=" + target.toLatin1() +
           "&text=" + UrlEncode(text).toLatin1();
}

// The part of a result page between the markers that readers of the page cut out.
QString resultPart(const QByteArray& page)
{
    const QString text = QString::fromUtf8(page);
    // The unfinished tag is searched for, so attributes that follow the id do not matter. The cut
    // begins at the tag itself, which keeps the span whole for rendering.
    const qsizetype start = text.indexOf(QLatin1String("<span id=result_box"));
    const qsizetype end = text.indexOf(QLatin1String("<div id=gt-res-tools"), start);
    // An empty result means that a marker is missing; callers check for it or compare with a text
    // that is not empty.
    if (start < 0 || end < 0)
        return {};
    // Closing div tags before the second marker belong to containers opened ahead of the cut, so
    // they would be unmatched in the fragment.
    return text.mid(start, end - start).remove(QLatin1String("</div>"));
}

// Gives the text a reader of the page would see, so that escaping, blanks and line breaks are
// tested by their effect and not by their markup.
QString rendered(const QString& html)
{
    QTextDocument document;
    document.setHtml(QLatin1String("<html><head><title>result</title></head><body>") + html +
                     QLatin1String("</body></html>"));
    // The raw text marks a new block with U+2029 and a <br> with U+2028; both become \n. Unlike
    // toPlainText(), it leaves non-breaking spaces as they are, so a page that used them for
    // blanks would not compare equal.
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

// Adds whole sentences until the length is reached, so the result is usually longer than asked.
// The sentence is 68 ASCII characters: 2 gives one sentence, 5000 gives 74 of them, 5032
// characters.
QString englishText(qsizetype minBytes)
{
    const QString sentence = QStringLiteral("The weather is fine today and we are going to walk along the river. ");
    QString text;
    while (text.size() < minBytes)
        text += sentence;
    return text;
}

// An engine for the direction xx -> yy that records where and how often it runs.
class RecordingEngine final : public TranslationEngine
{
public:
    // The two codes belong to no real language, so no other engine is involved in the tests that
    // use them.
    bool covers(const QString& source, const QString& target) const override
    {
        return source == u"xx" && target == u"yy";
    }
    QString id() const override { return QStringLiteral("recording"); }
    // Called from several threads at once, so the shared counters are atomic and the set has a
    // lock. The start of the text steers the behaviour: "slow" and "busy" wait, and the exact text
    // "fail" throws.
    QString translate(const QString& text, const QString&, const QString&) override
    {
        const int now = ++running;
        int seen = maxRunning.load();
        // Raises the maximum without a lock. A failed exchange reloads seen: with now at 3 and
        // seen at 2, another thread storing 4 first makes seen 4, and the loop ends without
        // lowering the maximum.
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        {
            // Held for the insertion only. Keeping it during the sleep below would make the calls
            // wait for each other while they still count as running.
            QMutexLocker lock(&mutex);
            threads.insert(QThread::currentThread());
        }
        if (text.startsWith(QLatin1String("slow")))
            QThread::msleep(300);
        else if (text.startsWith(QLatin1String("busy")))
            QThread::msleep(50);
        // Stands before the throw, so a failing call does not stay counted as running.
        --running;
        if (text == u"fail")
            throw EngineError(QStringLiteral("The test engine broke"));
        return QLatin1String("[") + text + QLatin1String("]");
    }

    // The number of calls inside translate() at this moment; maxRunning keeps the highest value it
    // has reached.
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    // Guards threads, which translate() fills from several threads.
    QMutex mutex;
    // The pointers serve only to compare identities and are never dereferenced.
    QSet<QThread*> threads;
};

} // namespace

// Most tests share one service and one client that carries its token, both made in initTestCase;
// tests that need a special engine start their own service. The small helpers build a request for
// one of the three entrances, translate, detect and the web form, and wait for its Answer.
// Refusals travel differently: the JSON addresses put them in the body's responseStatus, the form
// in the HTTP status line.
class TestBuiltInService : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, so that nothing has looked up the user's folders
    // yet.
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<BuiltInService> m_service;
    // Adds the service's token to requests for its own address; a plain QNetworkAccessManager is
    // turned away, as the token tests show.
    std::unique_ptr<BuiltInServiceAccess> m_http;

    // Ends without a slash, so the paths appended to it must begin with one.
    QString base() const { return QStringLiteral("http://") + m_service->hostAndPort(); }

    Answer get(const QString& pathAndQuery)
    {
        return waitFor(m_http->get(QNetworkRequest(QUrl(base() + pathAndQuery))));
    }

    // The pair is source|target with the bar written as %7C. The codes are inserted without
    // encoding.
    Answer translate(const QString& text, const QString& source, const QString& target)
    {
        return get(QStringLiteral("/ajax/services/language/translate?v=1.0&q=") + UrlEncode(text) +
                   QStringLiteral("&langpair=") + source + QStringLiteral("%7C") + target);
    }

    Answer detect(const QString& text)
    {
        return get(QStringLiteral("/ajax/services/language/detect?v=1.0&q=") + UrlEncode(text));
    }

    // The manager is a parameter, and whether the token goes along depends on the manager that is
    // passed.
    Answer postForm(QNetworkAccessManager& http, const QByteArray& body)
    {
        QNetworkRequest request(QUrl(base() + QStringLiteral("/")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return waitFor(http.post(request, body));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<BuiltInService>();
        // A failed check here makes Qt Test skip the test functions, which could not reach a
        // service anyway.
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        QVERIFY(m_service->port() != 0);
        // Address and token exist only after a successful start, so the client has to come second.
        m_http = std::make_unique<BuiltInServiceAccess>(m_service->hostAndPort(), m_service->token());
    }
    void cleanupTestCase()
    {
        // The client goes first, so its connections are closed while the service still exists.
        m_http.reset();
        m_service.reset();
    }

    void detectorLibrary()
    {
        // The small tables are linked: the full ones carry another table date.
        QVERIFY2(Cld2Detector::libraryVersion().startsWith(QLatin1String("V2.0")),
                 qPrintable(Cld2Detector::libraryVersion()));
    }

    void translateJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("translation");
        QTest::newRow("simplified to traditional") << QStringLiteral("软件和鼠标") << QStringLiteral("zh-CN")
                                                   << QStringLiteral("zh-TW") << QStringLiteral("軟體和滑鼠");
        QTest::newRow("traditional to simplified") << QStringLiteral("軟體和滑鼠") << QStringLiteral("zh-TW")
                                                   << QStringLiteral("zh-CN") << QStringLiteral("软件和鼠标");
        QTest::newRow("chinese to traditional")
            << QStringLiteral("软件") << QStringLiteral("zh") << QStringLiteral("zh-TW") << QStringLiteral("軟體");
        QTest::newRow("traditional to chinese")
            << QStringLiteral("軟體") << QStringLiteral("zh-TW") << QStringLiteral("zh") << QStringLiteral("软件");
        // The text carries both bare markup characters and ready-made references. "&amp;" must
        // come back as "&amp;" and not as "&", and \r\n, leading blanks and the last line break
        // must survive.
        QTest::newRow("lines, blanks, quotes and references")
            << QStringLiteral("  软件\r\n\r\n\"鼠标\" & 'x' &amp; &#39; <b>\n") << QStringLiteral("zh-CN")
            << QStringLiteral("zh-TW") << QStringLiteral("  軟體\r\n\r\n\"滑鼠\" & 'x' &amp; &#39; <b>\n");
        // An empty q is a valid request with an empty answer; only a missing q is refused, as
        // jsonRefusals shows.
        QTest::newRow("empty text") << QString() << QStringLiteral("zh-CN") << QStringLiteral("zh-TW") << QString();
        // The characters after the NUL must be converted too. Handling the text as a C string
        // would stop after the first two.
        QTest::newRow("nul inside") << QStringLiteral("汉字") + QChar(0) + QStringLiteral("后面的文字")
                                    << QStringLiteral("zh-CN") << QStringLiteral("zh-TW")
                                    << QStringLiteral("漢字") + QChar(0) + QStringLiteral("後面的文字");
    }
    void translateJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, translation);
        const Answer answer = translate(text, source, target);
        QCOMPARE(answer.status, 200);
        QVERIFY2(answer.contentType.startsWith("application/json"), answer.contentType.constData());
        const QJsonObject json = answer.json();
        QCOMPARE(json.value(QLatin1String("responseStatus")).toInt(), 200);
        // A missing key would be undefined, which is not null, so this also requires that the key
        // is present.
        QVERIFY(json.value(QLatin1String("responseDetails")).isNull());
        // The client's own decoding of the three references gives back the text exactly.
        const JsonLookup lookup = LookupJsonPath(answer.body, QStringLiteral("responseData.translatedText"));
        QVERIFY(lookup.found);
        QCOMPARE(TranslationFromLookup(lookup), translation);
        const QJsonObject outcome = json.value(QLatin1String("outcome")).toObject();
        // Holds for the empty text as well: the engine is named even when there is nothing to
        // convert.
        QCOMPARE(outcome.value(QLatin1String("engine")).toString(), QStringLiteral("opencc"));
        QVERIFY(!outcome.contains(QLatin1String("refusal")));
    }

    void jsonRefusals_data()
    {
        QTest::addColumn<QString>("pathAndQuery");
        QTest::addColumn<QString>("mentions");
        const QString t = QStringLiteral("/ajax/services/language/translate");
        // The query decodes to "Hi, how are you?" and the pair to en|de. The sentence must give
        // each language by name and code.
        QTest::newRow("uncovered direction")
            << t + QStringLiteral("?v=1.0&q=Hi%2C%20how%20are%20you%3F&langpair=en%7Cde")
            << QStringLiteral("Translation from English (en) to German (de) needs an online "
                              "translation service or an offline engine that is not installed");
        // Codes without a known name must appear in the sentence as they were sent.
        QTest::newRow("unknown codes") << t + QStringLiteral("?v=1.0&q=x&langpair=qq%7Czz")
                                       << QStringLiteral("from qq to zz needs");
        QTest::newRow("missing q") << t + QStringLiteral("?v=1.0&langpair=zh-CN%7Czh-TW") << QStringLiteral("(q)");
        // The refused value is quoted in the message, which sets this case apart from the missing
        // v below.
        QTest::newRow("bad v") << t + QStringLiteral("?v=2.0&q=x&langpair=zh-CN%7Czh-TW") << QStringLiteral("\"2.0\"");
        QTest::newRow("missing v") << t + QStringLiteral("?q=x&langpair=zh-CN%7Czh-TW") << QStringLiteral("(v)");
        QTest::newRow("pair without bar")
            << t + QStringLiteral("?v=1.0&q=x&langpair=zh-CN") << QStringLiteral("langpair");
        // Here the bar is present and the part after it is empty, a different path from the pair
        // without a bar.
        QTest::newRow("pair without target")
            << t + QStringLiteral("?v=1.0&q=x&langpair=zh-CN%7C") << QStringLiteral("langpair");
        QTest::newRow("detect without q")
            << QStringLiteral("/ajax/services/language/detect?v=1.0") << QStringLiteral("(q)");
        QTest::newRow("detect with bad v")
            << QStringLiteral("/ajax/services/language/detect?v=0.9&q=x") << QStringLiteral("\"0.9\"");
    }
    void jsonRefusals()
    {
        QFETCH(QString, pathAndQuery);
        QFETCH(QString, mentions);
        const Answer answer = get(pathAndQuery);
        // The HTTP exchange itself succeeds; the 400 stands in the body's responseStatus. A client
        // that looks only at the HTTP status would miss the refusal.
        QCOMPARE(answer.status, 200);
        const QJsonObject json = answer.json();
        QVERIFY(json.contains(QLatin1String("responseData")));
        QVERIFY(json.value(QLatin1String("responseData")).isNull());
        QCOMPARE(json.value(QLatin1String("responseStatus")).toInt(), 400);
        const QString details = json.value(QLatin1String("responseDetails")).toString();
        QVERIFY2(details.contains(mentions), qPrintable(details));
    }

    // A long text goes to the web form: the same direction is refused with the same
    // sentence, in the status line.
    void formRefusalMatchesJsonRefusal_data()
    {
        QTest::addColumn<int>("length");
        // The lengths are minimums: the texts come out at 68 and 5032 characters.
        QTest::newRow("short") << 2;
        QTest::newRow("long") << 5000;
    }
    void formRefusalMatchesJsonRefusal()
    {
        QFETCH(int, length);
        const QString text = englishText(length);
        const Answer form = postForm(*m_http, formBody(QStringLiteral("en"), QStringLiteral("de"), text));
        QCOMPARE(form.status, 400);
        const QString json = translate(text, QStringLiteral("en"), QStringLiteral("de"))
                                 .json()
                                 .value(QLatin1String("responseDetails"))
                                 .toString();
        // Makes sure that there is a real sentence to compare; two empty strings would also be
        // equal in the next check.
        QVERIFY(json.contains(QLatin1String("English (en)")));
        // The reason phrase arrives as Latin-1 bytes, so this equality also requires the sentence
        // to survive that encoding.
        QCOMPARE(QString::fromLatin1(form.reason), json);
        QVERIFY2(form.body.contains("needs an online translation service"), form.body.constData());
    }

    void formTranslation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translation");
        QTest::newRow("one line") << QStringLiteral("软件和鼠标") << QStringLiteral("軟體和滑鼠");
        QString longText;
        QString longTranslation;
        for (int i = 0; i < 400; ++i) {
            // Each line has markup, a reference and two blanks in a row, which HTML would
            // interpret or collapse unless the page escapes them. The loop makes 400 lines, each
            // with its own number, so a lost or swapped line shows.
            longText += QStringLiteral("第%1行：软件和鼠标?  <a href=\"x\">&amp;</a>\r\n").arg(i);
            // The input ends its lines with \r\n, but rendered() gives \n for a line break, so \n
            // is expected.
            longTranslation += QStringLiteral("第%1行：軟體和滑鼠?  <a href=\"x\">&amp;</a>\n").arg(i);
        }
        QTest::newRow("many lines with markup, blanks and question marks") << longText << longTranslation;
        // Three line breaks in a row are two empty lines, and the page must not fold them into
        // one.
        QTest::newRow("blank lines") << QStringLiteral("软件\n\n\n鼠标") << QStringLiteral("軟體\n\n\n滑鼠");
    }
    void formTranslation()
    {
        QFETCH(QString, text);
        QFETCH(QString, translation);
        const Answer answer = postForm(*m_http, formBody(QStringLiteral("zh-CN"), QStringLiteral("zh-TW"), text));
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("text/html; charset=utf-8"));
        const QString part = resultPart(answer.body);
        // An empty part means that the markers were not found. It is checked first so that the
        // cause is plain.
        QVERIFY(!part.isEmpty());
        // Every line break is followed at once by the end of its span: a reader that
        // rewrites what stands between a "<br>" and the next "</span>" changes nothing.
        for (qsizetype at = part.indexOf(QLatin1String("<br")); at >= 0;
             at = part.indexOf(QLatin1String("<br"), at + 1))
            QCOMPARE(part.mid(at, 11), QStringLiteral("<br></span>"));
        QCOMPARE(rendered(part), translation);
    }

    void formRefusals_data()
    {
        // The bodies are written by hand because formBody() always supplies all three fields.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("no text") << QByteArray("sl=zh-CN&tl=zh-TW") << QStringLiteral("text");
        QTest::newRow("no source") << QByteArray("tl=zh-TW&text=x") << QStringLiteral("sl");
        // A field that is present but empty is refused like a missing one.
        QTest::newRow("empty target") << QByteArray("sl=zh-CN&tl=&text=x") << QStringLiteral("tl");
    }
    void formRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, mentions);
        const Answer answer = postForm(*m_http, body);
        QCOMPARE(answer.status, 400);
        // The form reports its refusal in the status line, so the name of the field is looked for
        // in the reason phrase.
        QVERIFY2(QString::fromLatin1(answer.reason).contains(QLatin1String("field ") + mentions),
                 answer.reason.constData());
    }

    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("Hello, how are you today? The weather is fine.")
                                 << QStringLiteral("en");
        // A single short word gives a detector little to go on, but the answer must still be
        // definite.
        QTest::newRow("English, one word") << QStringLiteral("hello") << QStringLiteral("en");
        QTest::newRow("Russian") << QStringLiteral("Привет, как дела? Сегодня хорошая погода.") << QStringLiteral("ru");
        QTest::newRow("Russian, short") << QStringLiteral("Привет, как дела?") << QStringLiteral("ru");
        QTest::newRow("Simplified Chinese") << QStringLiteral("软件和鼠标") << QStringLiteral("zh-CN");
        // Both characters are the same in the two scripts, so the text does not decide between
        // them; zh-CN is the answer then.
        QTest::newRow("Chinese in either script") << QStringLiteral("你好") << QStringLiteral("zh-CN");
        QTest::newRow("Traditional Chinese") << QStringLiteral("軟體和滑鼠") << QStringLiteral("zh-TW");
        // One line is 23 characters, so the text has 46,000. The script must be told apart in a
        // long text just as in a short one.
        QTest::newRow("long Traditional Chinese")
            << QStringLiteral("我們今天在公園裡散步，軟體和滑鼠都在桌子上。\n").repeated(2000)
            << QStringLiteral("zh-TW");
        QTest::newRow("Japanese") << QStringLiteral("今日は良い天気ですね") << QStringLiteral("ja");
        QTest::newRow("German") << QStringLiteral("Das ist ein kleiner Test für die Erkennung.")
                                << QStringLiteral("de");
        // The expected code is "iw", the older code for Hebrew, not "he". Clients that compare
        // codes depend on this spelling.
        QTest::newRow("Hebrew") << QStringLiteral("שלום, מה שלומך היום?") << QStringLiteral("iw");
        QTest::newRow("Norwegian") << QStringLiteral("Hei, hvordan har du det i dag? Jeg har det bra.")
                                   << QStringLiteral("no");
        QTest::newRow("Filipino") << QStringLiteral("Kumusta ka? Ako ay mabuti, salamat.") << QStringLiteral("tl");
        QTest::newRow("Arabic") << QStringLiteral("مرحبا كيف حالك") << QStringLiteral("ar");
        QTest::newRow("Ukrainian") << QStringLiteral("Добрий день, як справи?") << QStringLiteral("uk");
        QTest::newRow("Croatian") << QStringLiteral("Dobar dan, kako ste danas?") << QStringLiteral("hr");
        QTest::newRow("Vietnamese") << QStringLiteral("Xin chào, bạn khỏe không?") << QStringLiteral("vi");
        QTest::newRow("several lines") << QStringLiteral("Bonjour à tous.\r\nComment allez-vous aujourd'hui ?\r\n")
                                       << QStringLiteral("fr");
    }
    void detect()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        const Answer answer = detect(text);
        QCOMPARE(answer.status, 200);
        const QJsonObject data = answer.data();
        QCOMPARE(data.value(QLatin1String("language")).toString(), language);
        // Only the type is checked, since short texts may honestly be reported as unreliable. A
        // missing key fails too.
        QVERIFY(data.value(QLatin1String("isReliable")).isBool());
        const double confidence = data.value(QLatin1String("confidence")).toDouble();
        // A missing confidence reads as 0 and fails the lower bound.
        QVERIFY2(confidence > 0 && confidence <= 1, qPrintable(QString::number(confidence)));
        QCOMPARE(answer.json().value(QLatin1String("responseStatus")).toInt(), 200);
    }

    // Texts without a single letter: there is no language to find, and the service must say so
    // rather than pick one.
    void detectNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("digits") << QStringLiteral("12345 678");
        QTest::newRow("punctuation and blanks") << QStringLiteral(" ... !!! \r\n ");
    }
    void detectNothing()
    {
        QFETCH(QString, text);
        const Answer answer = detect(text);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json().contains(QLatin1String("responseData")));
        QVERIFY(answer.json().value(QLatin1String("responseData")).isNull());
        // The null result must come with an explanation; its wording is left open.
        QVERIFY(!answer.json().value(QLatin1String("responseDetails")).toString().isEmpty());
    }

    void detectOneMebibyteAddress()
    {
        // A sentence has 42 Cyrillic letters, each six characters long as percent-encoded UTF-8.
        // Over 7000 sentences the letters alone make 1,764,000 characters, well past the 1,048,576
        // checked below.
        const QString text = QStringLiteral("Сегодня хорошая погода, и мы идём гулять вдоль реки. ").repeated(7000);
        const QString pathAndQuery = QStringLiteral("/ajax/services/language/detect?v=1.0&q=") + UrlEncode(text);
        // Keeps the test honest: with a shorter sentence or fewer repeats it would no longer try
        // an address of this size.
        QVERIFY(pathAndQuery.size() > (1 << 20));
        const Answer answer = get(pathAndQuery);
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.data().value(QLatin1String("language")).toString(), QStringLiteral("ru"));
        QVERIFY(answer.data().value(QLatin1String("isReliable")).toBool());
    }

    void otherAddressesAndMethods()
    {
        QCOMPARE(get(QStringLiteral("/nothing")).status, 404);
        // The address "/" exists but takes only the form's POST, so a GET is a wrong method, 405,
        // and not an unknown address, 404.
        QCOMPARE(get(QStringLiteral("/")).status, 405);
        QNetworkRequest post(QUrl(base() + QStringLiteral("/ajax/services/language/detect?v=1.0&q=x")));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        // The reverse case: a detect address, which is read with GET, called with POST.
        QCOMPARE(waitFor(m_http->post(post, QByteArray())).status, 405);
    }

    void requestsWithoutTheTokenAreRefused_data()
    {
        QTest::addColumn<QByteArray>("token");
        // A null array means that no header is sent; the last row's empty but non-null array sends
        // the header without a value. The two must stay distinct.
        QTest::newRow("no token") << QByteArray();
        QTest::newRow("wrong token") << QByteArray("0123456789abcdef");
        QTest::newRow("empty token") << QByteArray("");
    }
    void requestsWithoutTheTokenAreRefused()
    {
        QFETCH(QByteArray, token);
        // A plain manager, which knows nothing of the token and adds none by itself.
        QNetworkAccessManager stranger;
        stranger.setProxy(QNetworkProxy::NoProxy);
        auto request = [&](const QString& pathAndQuery) {
            QNetworkRequest r(QUrl(base() + pathAndQuery));
            r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
            // isNull() and not isEmpty(), since otherwise the empty token would be left out and
            // its row would repeat the first one.
            if (!token.isNull())
                r.setRawHeader(BuiltInService::kTokenHeader, token);
            return r;
        };
        // The query is the character 软, whose Traditional form 軟 is E8 BB 9F in UTF-8. Those bytes
        // are searched for below, so a translation hidden in the refusal would be noticed.
        const Answer translateAnswer = waitFor(stranger.get(
            request(QStringLiteral("/ajax/services/language/translate?v=1.0&q=%E8%BD%AF&langpair=zh-CN%7Czh-TW"))));
        QCOMPARE(translateAnswer.status, 403);
        QVERIFY(translateAnswer.json().value(QLatin1String("responseData")).isNull());
        QVERIFY(!translateAnswer.body.contains("\xE8\xBB\x9F")); // no translation
        QCOMPARE(waitFor(stranger.get(request(QStringLiteral("/ajax/services/language/detect?v=1.0&q=hello")))).status,
                 403);
        // The same three kinds of request are tried for each token, because each entrance could
        // let a request through on its own.
        const Answer form =
            waitFor(stranger.post(request(QStringLiteral("/")),
                                  formBody(QStringLiteral("zh-CN"), QStringLiteral("zh-TW"), QStringLiteral("软件"))));
        QCOMPARE(form.status, 403);
        QVERIFY(form.reason.contains("only the program that started it"));
    }

    void tokenGoesToNoOtherHost()
    {
        FakeHttpServer other;
        other.setReply(FakeHttpServer::json(R"({"responseData":null})"));
        // The answer is of no interest; waiting only ensures that the other server has received
        // the request.
        waitFor(
            m_http->get(QNetworkRequest(QUrl(QStringLiteral("http://") + other.hostAndPort() + QStringLiteral("/x")))));
        // Must come before first(), which needs a list that is not empty.
        QCOMPARE(other.requests().size(), 1);
        QVERIFY(other.requests().first().header(BuiltInService::kTokenHeader).isNull());
        QVERIFY(m_http->isBuiltInService(m_service->hostAndPort()));
        QVERIFY(!m_http->isBuiltInService(other.hostAndPort()));
        // The comparison goes by the address as written: "localhost" with the right port does not
        // count as the service, although the name usually leads to the same machine.
        QVERIFY(!m_http->isBuiltInService(QStringLiteral("localhost:%1").arg(m_service->port())));
    }

    void serviceIsReachedPastAnyProxy()
    {
        // A proxy that accepts nothing: the built-in service must still answer.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1));
        const Answer answer = translate(QStringLiteral("软件"), QStringLiteral("zh-CN"), QStringLiteral("zh-TW"));
        // Reset before the checks, because a failing QCOMPARE leaves the function at once and the
        // proxy would then remain for the tests that follow.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.data().value(QLatin1String("translatedText")).toString(), QStringLiteral("軟體"));
    }

    void concurrentClientsAllAnswered()
    {
        // Several clients, each with requests of all three kinds in flight at once.
        struct Expected
        {
            QNetworkReply* reply;
            QString kind;
            // The number is also part of the text sent, so an answer delivered to the wrong client
            // shows: client 2 sends 软件2 and must get 軟體2.
            int client;
        };
        // The clients must outlive the loop that creates them, since a network manager takes its
        // replies with it when it is destroyed. A std::vector is used because QList cannot hold
        // move-only pointers.
        std::vector<std::unique_ptr<BuiltInServiceAccess>> clients;
        QList<Expected> pending;
        // Four clients with three rounds of three requests each put 36 requests under way before
        // the first wait.
        for (int c = 0; c < 4; ++c) {
            clients.push_back(std::make_unique<BuiltInServiceAccess>(m_service->hostAndPort(), m_service->token()));
            BuiltInServiceAccess& http = *clients.back();
            for (int i = 0; i < 3; ++i) {
                pending.append(
                    {http.get(QNetworkRequest(
                         QUrl(base() + QStringLiteral("/ajax/services/language/translate?v=1.0&q=") +
                              UrlEncode(QStringLiteral("软件%1").arg(c)) + QStringLiteral("&langpair=zh-CN%7Czh-TW")))),
                     QStringLiteral("translate"), c});
                pending.append(
                    {http.get(QNetworkRequest(QUrl(base() + QStringLiteral("/ajax/services/language/detect?v=1.0&q=") +
                                                   UrlEncode(QStringLiteral("Привет, как дела? Клиент %1").arg(c))))),
                     QStringLiteral("detect"), c});
                QNetworkRequest form(QUrl(base() + QStringLiteral("/")));
                form.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
                // The form asks for the opposite direction, so both conversions run side by side.
                pending.append({http.post(form, formBody(QStringLiteral("zh-TW"), QStringLiteral("zh-CN"),
                                                         QStringLiteral("滑鼠%1").arg(c))),
                                QStringLiteral("form"), c});
            }
        }
        // Waiting for one reply lets the others progress too, so many are finished before their
        // turn; waitFor() copes with that.
        for (const Expected& e : pending) {
            const Answer answer = waitFor(e.reply);
            QCOMPARE(answer.status, 200);
            if (e.kind == u"translate")
                QCOMPARE(answer.data().value(QLatin1String("translatedText")).toString(),
                         QStringLiteral("軟體%1").arg(e.client));
            else if (e.kind == u"detect")
                QCOMPARE(answer.data().value(QLatin1String("language")).toString(), QStringLiteral("ru"));
            else
                QCOMPARE(rendered(resultPart(answer.body)), QStringLiteral("鼠标%1").arg(e.client));
        }
    }

    void engineWorkIsBoundedAndOffTheCallersThread()
    {
        auto engines = std::make_unique<ServiceEngines>();
        auto recorder = std::make_unique<RecordingEngine>();
        // The reference is taken before the pointer is moved. Moving a unique_ptr does not move
        // the engine itself, so the reference holds as long as the service keeps its engines.
        RecordingEngine& engine = *recorder;
        engines->addTranslationEngine(std::move(recorder));
        BuiltInService service(std::move(engines));
        QVERIFY(service.start());
        std::vector<std::unique_ptr<BuiltInServiceAccess>> clients;
        QList<QNetworkReply*> replies;
        for (int c = 0; c < 6; ++c) {
            clients.push_back(std::make_unique<BuiltInServiceAccess>(service.hostAndPort(), service.token()));
            for (int i = 0; i < 3; ++i) {
                // The three arg() calls replace %1, %2 and %3, lowest number first. The %7 of the
                // encoded bar looks like a place marker too and survives only because there is no
                // fourth call.
                replies.append(clients.back()->get(QNetworkRequest(
                    QUrl(QStringLiteral("http://%1/ajax/services/language/translate?v=1.0&q=busy%2-%3&langpair=xx%7Cyy")
                             .arg(service.hostAndPort())
                             .arg(c)
                             .arg(i)))));
            }
        }
        for (qsizetype n = 0; n < replies.size(); ++n) {
            const Answer answer = waitFor(replies[n]);
            // The replies were appended client by client, three each, so the position gives both
            // numbers: n = 7 is client 2, request 1, and expects [busy2-1].
            QCOMPARE(answer.data().value(QLatin1String("translatedText")).toString(),
                     QStringLiteral("[busy%1-%2]").arg(n / 3).arg(n % 3));
        }
        // Shows that the engine really ran and counted; otherwise the upper limit below would hold
        // for nothing. All answers are in by now, so no call is still adding to the set of
        // threads.
        QVERIFY(engine.maxRunning >= 1);
        QVERIFY2(engine.maxRunning <= service.maxWorkers(), qPrintable(QString::number(engine.maxRunning)));
        // The current thread runs the test's event loop. Engine work on it would block the
        // clients' own traffic while it lasts.
        QVERIFY(!engine.threads.contains(QThread::currentThread()));
    }

    void engineFailureIsReported()
    {
        auto engines = std::make_unique<ServiceEngines>();
        // Only a translation engine is added and no detector, which the last check of this test
        // relies on.
        engines->addTranslationEngine(std::make_unique<RecordingEngine>());
        BuiltInService service(std::move(engines));
        QVERIFY(service.start());
        BuiltInServiceAccess http(service.hostAndPort(), service.token());
        const Answer json = waitFor(http.get(QNetworkRequest(
            QUrl(QStringLiteral("http://%1/ajax/services/language/translate?v=1.0&q=fail&langpair=xx%7Cyy")
                     .arg(service.hostAndPort())))));
        QCOMPARE(json.json().value(QLatin1String("responseStatus")).toInt(), 500);
        // The engine's own message must reach the client unchanged, not a general phrase.
        QCOMPARE(json.json().value(QLatin1String("responseDetails")).toString(),
                 QStringLiteral("The test engine broke"));
        QNetworkRequest form(QUrl(QStringLiteral("http://%1/").arg(service.hostAndPort())));
        form.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        const Answer page = waitFor(http.post(form, QByteArray("sl=xx&tl=yy&text=fail")));
        // The form puts the same failure in the HTTP status, while the JSON answer above carries
        // it in the body.
        QCOMPARE(page.status, 500);
        QCOMPARE(page.reason, QByteArray("The test engine broke"));
        // Without a detector, detection is refused rather than guessed.
        const Answer detection = waitFor(http.get(QNetworkRequest(
            QUrl(QStringLiteral("http://%1/ajax/services/language/detect?v=1.0&q=x").arg(service.hostAndPort())))));
        QCOMPARE(detection.json().value(QLatin1String("responseStatus")).toInt(), 500);
    }

    // Requests sent one after another on one connection, without waiting, are answered
    // in their order even when an earlier one takes longer.
    void pipelinedRepliesKeepTheirOrder()
    {
        auto engines = std::make_unique<ServiceEngines>();
        engines->addTranslationEngine(std::make_unique<RecordingEngine>());
        BuiltInService service(std::move(engines));
        QVERIFY(service.start());
        // A bare socket, because a network manager decides for itself how to spread requests over
        // connections and would not guarantee this sequence on a single one.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        QVERIFY(socket.waitForConnected(5000));
        QByteArray requests;
        // "slow" sleeps for 300 ms in the engine and the other two return at once, so answers sent
        // as they become ready would come in the wrong order.
        for (const char* text : {"slow", "a", "b"}) {
            // The request is written out by hand, so the token header has to be added here as
            // well; the empty line at the end closes each request.
            requests += QByteArray("GET /ajax/services/language/translate?v=1.0&q=") + text +
                        "&langpair=xx%7Cyy HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tramlex-Token: " + service.token() +
                        "\r\n\r\n";
        }
        socket.write(requests);
        QByteArray received;
        // The condition is evaluated again and again and appends what has arrived each time, so
        // answers split over several reads add up. The events handled between the tries let the
        // service work.
        QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).count("HTTP/1.1 200") == 3, 10000);
        const qsizetype slow = received.indexOf("[slow]");
        const qsizetype a = received.indexOf("[a]");
        const qsizetype b = received.indexOf("[b]");
        // indexOf() gives -1 for a missing text. With slow at 0 or more, the two comparisons also
        // prove that the other texts were found.
        QVERIFY(slow >= 0 && slow < a && a < b);
    }

    void reasonPhraseIsOneLineOfLatin1()
    {
        // The pair \r\n becomes one blank and so does the tab; ü stays as the Latin-1 byte FC, and
        // 中, which Latin-1 lacks, becomes a question mark. A line break left in the phrase would
        // end the status line early.
        QCOMPARE(ReasonPhrase(QStringLiteral("a\r\nb\tc ü 中")), QByteArray("a b c \xFC ?"));
    }
};

// Not the GUI-less variant, because rendered() uses QTextDocument, which needs a GUI application
// for its fonts.
QTEST_MAIN(TestBuiltInService)
#include "tst_builtinservice.moc"
