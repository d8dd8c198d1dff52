// What the built-in service tells a program beside its readable replies: which engine
// answered, or why none did, in both protocols; and texts sent with the wrong source.
#include "testenv.h"

#include "core/errors.h"
#include "networkmodule/serviceaccess.h"
#include "networkmodule/translationclient.h"
#include "networkmodule/urlencode.h"
#include "service/builtinservice.h"
#include "service/cld2detector.h"
#include "service/engines.h"
#include "service/languagemismatch.h"
#include "service/openccengine.h"
#include "service/refusal.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Takes any text into yy, and xx texts into zz as well; "quota" and "fail" fail.
class StubEngine final : public TranslationEngine
{
public:
    bool covers(const QString& source, const QString& target) const override
    {
        // The source isn't looked at for yy, so an empty one passes here too. The "unknown source"
        // rows still expect a refusal, which therefore has to be settled apart from this answer.
        return target == u"yy" || (source == u"xx" && target == u"zz");
    }
    QString id() const override { return QStringLiteral("stub"); }
    QString displayName() const override { return QStringLiteral("Stub engine"); }
    // Narrower than covers(): qq into yy is taken, yet not listed. The row "uncovered, nothing
    // from the source" relies on this when it expects no targets for qq.
    QStringList directions() const override { return {QStringLiteral("xx|yy"), QStringLiteral("xx|zz")}; }
    QString translate(const QString& text, const QString&, const QString&) override
    {
        // Carries a reason, an engine id and a name that differ from this stub's own. The outcome
        // must repeat these, so the row expects "deepl" and "DeepL API" and not "stub".
        if (text == u"quota")
            throw EngineError(QStringLiteral("The quota of DeepL API is spent"), RefusalReason::QuotaExhausted,
                              QStringLiteral("deepl"), QStringLiteral("DeepL API"));
        // Without a reason or an engine, the outcome is expected to be plain "failed" with both
        // engine fields empty.
        if (text == u"fail")
            throw EngineError(QStringLiteral("The stub engine broke"));
        return u'[' + text + u']';
    }
};

// Looks up the single word "word" from xx into ww.
class WordEngine final : public TranslationEngine
{
public:
    bool covers(const QString& source, const QString& target) const override
    {
        return source == u"xx" && target == u"ww";
    }
    // The offer depends on the text as well as the direction: "word" from xx into ww is taken,
    // while another text in the same direction is not, although covers() says yes.
    EngineOffer offer(const QString& text, const QString& source, const QString& target) override
    {
        return {text == u"word" && covers(source, target), std::nullopt};
    }
    // There is no display name beside it, and the row "a word" expects the id to stand in as the
    // engine's name.
    QString id() const override { return QStringLiteral("words"); }
    QStringList directions() const override { return {QStringLiteral("xx|ww")}; }
    // Decides which list the target goes into: the "uncovered direction" rows expect ww under
    // wordTargets, apart from pp, yy and zz under offlineTargets.
    bool wordsAndPhrasesOnly() const override { return true; }
    QString translate(const QString&, const QString&, const QString&) override { return QStringLiteral("entry"); }
};

// Takes xx into pp in two parts, the second only once the client has shown it has the
// first (or gives up after a few seconds and fails): an answer that did not stream
// cannot pass.
class PartsEngine final : public TranslationEngine
{
public:
    // The flag is shared with the test, which sets it from the client's side while translate()
    // below sits in its wait. The two run on different threads, hence the atomic.
    explicit PartsEngine(std::shared_ptr<std::atomic<bool>> firstArrived) : m_firstArrived(std::move(firstArrived)) {}
    bool covers(const QString& source, const QString& target) const override
    {
        return source == u"xx" && target == u"pp";
    }
    QString id() const override { return QStringLiteral("parts"); }
    QStringList directions() const override { return {QStringLiteral("xx|pp")}; }
    QString translate(const QString& text, const QString& source, const QString& target) override
    {
        // Drops the parts but waits just the same: called while the flag is false, this takes the
        // full five seconds and then throws.
        return translate(text, source, target, [](const QString&) {});
    }
    QString translate(const QString&, const QString&, const QString&, const PartSink& onPart) override
    {
        onPart(QStringLiteral("Good "));
        // Five seconds at most, so that an answer held back until its end makes the test fail and
        // not hang.
        QDeadlineTimer patience(5000);
        while (!*m_firstArrived && !patience.hasExpired())
            QThread::msleep(5);
        // Asks the flag again and not the clock, because the flag may have been set just as the
        // time ran out.
        if (!*m_firstArrived)
            throw EngineError(QStringLiteral("The first part never arrived"));
        onPart(QStringLiteral("morning"));
        // The whole answer equals the parts joined, "Good " and "morning", so the client's result
        // can be compared with both.
        return QStringLiteral("Good morning");
    }

private:
    std::shared_ptr<std::atomic<bool>> m_firstArrived;
};

// Runs an event loop until the reply has finished, for at most 30 seconds. After that the reply
// comes back unfinished, and the callers report whatever it holds, which without an outcome
// becomes noOutcome(). The caller keeps the job of deleting the reply.
QNetworkReply* waitFor(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when this function returns
    // is dropped along with it.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // The signal of a reply that is already finished will not come again, and the loop would then
    // sit out the full 30 seconds.
    if (!reply->isFinished())
        loop.exec();
    return reply;
}

// What a reply without an outcome is taken for.
ServiceOutcome noOutcome()
{
    // "failed" is also the refusal some rows expect, so that alone would not give a reply without
    // an outcome away. The made-up engine name, and the status 0 returned with it, match no row.
    ServiceOutcome none;
    none.refusal = RefusalReason::Failed;
    none.engine = QStringLiteral("<no outcome>");
    return none;
}

QString paragraph(const char16_t* text)
{
    // Reads up to the terminating zero, so the text must be a terminated literal and can't contain
    // a zero itself.
    return QString::fromUtf16(text);
}

} // namespace

class TestServiceOutcome : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object, so the folders are set apart
    // before anything can use them.
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<BuiltInService> m_service;
    std::unique_ptr<BuiltInServiceAccess> m_http;
    // Held jointly with PartsEngine inside the service. It begins as false, and a slot that asks
    // for pp has to see to it that it becomes true, or the engine fails after its wait.
    std::shared_ptr<std::atomic<bool>> m_firstArrived = std::make_shared<std::atomic<bool>>(false);

    // The outcome of a JSON request, and the reply's responseStatus.
    std::pair<ServiceOutcome, int> jsonOutcome(const QString& text, const QString& source, const QString& target)
    {
        // The four values go in with one arg call. With chained calls, an encoded blank, %20, in
        // the text would be taken for a place to fill by the next call. The %7C is the encoded bar
        // between the two languages; its %7 stays as it is, because the four values go to places 1
        // to 4.
        QNetworkReply* reply = waitFor(m_http->get(QNetworkRequest(
            QUrl(QStringLiteral("http://%1/ajax/services/language/translate?v=1.0&q=%2&langpair=%3%7C%4")
                     .arg(m_service->hostAndPort(), UrlEncode(text), source, target)))));
        // A body that isn't JSON gives an empty object, which has no outcome and so ends in
        // noOutcome() below.
        const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        const QJsonValue outcome = json.value(QLatin1String("outcome"));
        if (!outcome.isObject())
            return {noOutcome(), 0};
        // The status is the one written in the body, not the HTTP status, which this helper
        // doesn't look at.
        return {ServiceOutcome::fromJson(outcome.toObject()), json.value(QLatin1String("responseStatus")).toInt()};
    }

    // The outcome of a web form post, and the HTTP status.
    std::pair<ServiceOutcome, int> formOutcome(const QString& text, const QString& source, const QString& target)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1/").arg(m_service->hostAndPort())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        // The text is percent-encoded before it becomes bytes, and the language codes are plain
        // ASCII, so toLatin1 loses nothing, even for Chinese.
        QNetworkReply* reply = waitFor(m_http->post(request, "sl=" + source.toLatin1() + "&tl=" + target.toLatin1() +
                                                                 "&text=" + UrlEncode(text).toLatin1()));
        // Here the outcome travels in a header and not in the body. It is empty when the header
        // can't be read as one, hence the check before it is used.
        const auto outcome = ServiceOutcome::fromHeader(reply->rawHeader(kOutcomeHeader));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        if (!outcome)
            return {noOutcome(), 0};
        return {*outcome, status};
    }

private Q_SLOTS:
    void initTestCase()
    {
        auto engines = std::make_unique<ServiceEngines>();
        // Between them the engines take xx into ww, pp, yy and zz, which are the targets the
        // "uncovered direction" rows expect to be offered instead of vv.
        engines->addTranslationEngine(std::make_unique<WordEngine>());
        engines->addTranslationEngine(std::make_unique<PartsEngine>(m_firstArrived));
        engines->addTranslationEngine(std::make_unique<StubEngine>());
        // The detector is the real one, so the rows of mismatch_data() rest on its judgement of
        // real sentences and may shift when it changes.
        engines->setDetector(std::make_unique<Cld2Detector>(std::make_shared<OpenCcConverters>()));
        m_service = std::make_unique<BuiltInService>(std::move(engines));
        // The service has to be running before the next line asks it for its address and token.
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_http = std::make_unique<BuiltInServiceAccess>(m_service->hostAndPort(), m_service->token());
    }
    // An answer that comes in parts reaches the program part by part, each as the engine
    // hands it on; stopped after the first, the program keeps that part and the service
    // goes on answering.
    void partsStreamToTheProgram()
    {
        QNetworkAccessManager http;
        TranslationClient client(http, http, ServiceSettings{QString(), QString(), 10000, -1});
        const QString host = m_service->hostAndPort();
        client.useBuiltInService({[host](int) { return host; }, m_service->token()});

        QStringList parts;
        AnswerStream stream;
        // Setting the flag from inside the callback is what lets the engine go on to its second
        // part. Were the answer held back until complete, the flag would stay false and the engine
        // would throw after five seconds.
        stream.onPart = [this, &parts](const QString& part) {
            parts.append(part);
            *m_firstArrived = true;
        };
        QCOMPARE(client.translate(QStringLiteral("hello"), QStringLiteral("xx"), QStringLiteral("pp"), &stream),
                 QStringLiteral("Good morning"));
        // The parts must arrive with the engine's own borders, neither joined nor cut anew.
        QCOMPARE(parts, QStringList({QStringLiteral("Good "), QStringLiteral("morning")}));

        *m_firstArrived = false;
        // With the flag false again, the engine waits after "Good ", so no second part can slip in
        // before the stop. The new callback leaves the flag alone for the same reason.
        parts.clear();
        WaitStopper stopper;
        stream.stopper = &stopper;
        stream.onPart = [&parts, &stopper](const QString& part) {
            parts.append(part);
            // The zero timer puts the stop off until the callback has returned and the event loop
            // runs again, so the client is not stopped in the middle of handing on a part.
            QTimer::singleShot(0, [&stopper] { stopper.stop(); });
        };
        QVERIFY_THROWS_EXCEPTION(AnswerStopped, client.translate(QStringLiteral("hello"), QStringLiteral("xx"),
                                                                 QStringLiteral("pp"), &stream));
        QCOMPARE(parts, QStringList{QStringLiteral("Good ")});
        *m_firstArrived = true; // the engine ends its answer to a client that has gone
        // A request without a stream, right after the broken-off one, shows that the service still
        // answers. The flag set just before ends the engine's wait, which could otherwise last up
        // to five seconds.
        QCOMPARE(client.translate(QStringLiteral("word"), QStringLiteral("xx"), QStringLiteral("ww")),
                 QStringLiteral("entry"));
    }

    void cleanupTestCase()
    {
        // The client side goes first, while the service it talks to still exists.
        m_http.reset();
        m_service.reset();
    }

    void outcomes_data()
    {
        QTest::addColumn<bool>("form");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status"); // responseStatus (JSON) or HTTP status (form)
        // Empty when the text was translated, otherwise the code that RefusalCode() gives for the
        // reason.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("engineName");
        QTest::addColumn<QStringList>("offlineTargets");
        QTest::addColumn<QStringList>("wordTargets");
        QTest::addColumn<QString>("detected");
        // Sent as English twice in these rows. From en into en it is answered with 200 and the
        // engine "none", from en into yy it is refused with zh-CN detected. Equal languages on
        // both sides therefore have to win over the check of the language.
        const QString chinese =
            paragraph(u"我们今天下午在公园里散步，天气很好，孩子们在草地上玩耍，老人们坐在长椅上聊天。");
        // The ten rows run once for each protocol, 20 in all, with the same expected values: the
        // two replies must tell a program the same.
        for (const bool form : {false, true}) {
            const char* p = form ? "form: " : "json: ";
            // Gives back a pointer because a lambda with a deduced result would try to copy the
            // row; the calls below dereference it and stream their values in. The name is a
            // temporary, but newRow keeps its own copy.
            auto row = [&](const char* name) { return &QTest::newRow(QByteArray(QByteArray(p) + name).constData()); };
            *row("translated") << form << "hello"
                               << "xx"
                               << "yy" << 200 << ""
                               << "stub"
                               << "Stub engine" << QStringList() << QStringList() << "";
            *row("a word") << form << "word"
                           << "xx"
                           << "ww" << 200 << ""
                           << "words"
                           << "words" << QStringList() << QStringList() << "";
            *row("same language on both sides") << form << chinese << "en"
                                                << "en" << 200 << ""
                                                << "none"
                                                << "" << QStringList() << QStringList() << "";
            *row("uncovered direction") << form << "hello"
                                        << "xx"
                                        << "vv" << 400 << "uncovered-direction"
                                        << ""
                                        << "" << QStringList{"pp", "yy", "zz"} << QStringList{"ww"} << "";
            *row("uncovered, nothing from the source") << form << "hello"
                                                       << "qq"
                                                       << "vv" << 400 << "uncovered-direction"
                                                       << ""
                                                       << "" << QStringList() << QStringList() << "";
            *row("unknown source") << form << "hello"
                                   << ""
                                   << "yy" << 400 << "unknown-source"
                                   << ""
                                   << "" << QStringList() << QStringList() << "";
            *row("engine's own reason") << form << "quota"
                                        << "xx"
                                        << "yy" << 500 << "quota-exhausted"
                                        << "deepl"
                                        << "DeepL API" << QStringList() << QStringList() << "";
            *row("engine failure") << form << "fail"
                                   << "xx"
                                   << "yy" << 500 << "failed"
                                   << ""
                                   << "" << QStringList() << QStringList() << "";
            *row("empty target") << form << "hello"
                                 << "xx"
                                 << "" << 400 << "failed"
                                 << ""
                                 << "" << QStringList() << QStringList() << "";
            *row("language mismatch") << form << chinese << "en"
                                      << "yy" << 400 << "language-mismatch"
                                      << ""
                                      << "" << QStringList() << QStringList() << "zh-CN";
        }
    }
    void outcomes()
    {
        QFETCH(bool, form);
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        QFETCH(QString, engine);
        QFETCH(QString, engineName);
        QFETCH(QStringList, offlineTargets);
        QFETCH(QStringList, wordTargets);
        QFETCH(QString, detected);
        // Both helpers give the same pair, so the checks below needn't know which protocol was
        // used.
        const auto [outcome, answeredStatus] =
            form ? formOutcome(text, source, target) : jsonOutcome(text, source, target);
        // The refusal is optional; no refusal becomes the empty string that the rows of translated
        // texts expect.
        QCOMPARE(outcome.refusal ? QString(RefusalCode(*outcome.refusal)) : QString(), refusal);
        QCOMPARE(answeredStatus, status);
        QCOMPARE(outcome.engine, engine);
        QCOMPARE(outcome.engineName, engineName);
        QCOMPARE(outcome.offlineTargets, offlineTargets);
        QCOMPARE(outcome.wordTargets, wordTargets);
        QCOMPARE(outcome.detectedLanguage, detected);
    }

    // Texts sent with the wrong source language are refused; everything that is not
    // plainly prose of another language goes on to be translated.
    void mismatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("detected"); // empty: no mismatch
        const QString chinese =
            paragraph(u"我们今天下午在公园里散步，天气很好，孩子们在草地上玩耍，老人们坐在长椅上聊天。");
        const QString english = QStringLiteral("We walked in the park this afternoon because the weather was "
                                               "lovely, and the children played on the grass for hours.");

        QTest::newRow("Chinese as English") << chinese << "en"
                                            << "zh-CN";
        // The same sentence in traditional characters: the code expected is zh-TW, so the
        // detection must tell the two ways of writing apart and not just report Chinese.
        QTest::newRow("Traditional Chinese as English")
            << paragraph(u"我們今天下午在公園裡散步，天氣很好，孩子們在草地上玩耍，老人們坐在長椅上聊天。") << "en"
            << "zh-TW";
        QTest::newRow("English as Chinese") << english << "zh"
                                            << "en";
        QTest::newRow("Russian as English")
            << QStringLiteral("Сегодня днём мы гуляли в парке, потому что погода была прекрасной, а дети "
                              "долго играли на траве.")
            << "en"
            << "ru";
        // Written in the same script as English, so the words have to give it away and not the
        // letters.
        QTest::newRow("French as English")
            << QStringLiteral("Nous nous sommes promenés dans le parc cet après-midi parce qu'il faisait beau, "
                              "et les enfants ont joué sur l'herbe pendant des heures.")
            << "en"
            << "fr";
        // The Chinese line is 40 characters with its line end, so 3000 of them make 120 000 before
        // the English starts. The answer must come from the beginning, and the English at the end
        // must not change it.
        QTest::newRow("long Chinese as English, judged by its beginning")
            << QString(chinese + u'\n').repeated(3000) + english.repeated(100) << "en"
            << "zh-CN";

        // From here on the rows expect no mismatch, so the text has to reach the stub engine.
        // Simplified text sent as zh-TW counts as Chinese either way.
        QTest::newRow("Chinese as Traditional Chinese") << chinese << "zh-TW"
                                                        << "";
        QTest::newRow("Chinese as zh") << chinese << "zh"
                                       << "";
        QTest::newRow("English as English") << english << "en"
                                            << "";
        // This and the next two rows pair languages so close that a detector easily takes one for
        // the other; a text in the neighbouring language is let through.
        QTest::newRow("Norwegian as Danish")
            << QStringLiteral("Vi gikk en tur i parken i ettermiddag fordi været var fint, og barna lekte på "
                              "gresset i mange timer.")
            << "da"
            << "";
        QTest::newRow("Croatian as Serbian")
            << QStringLiteral("Danas poslijepodne šetali smo u parku jer je vrijeme bilo lijepo, a djeca su se "
                              "satima igrala na travi.")
            << "sr"
            << "";
        QTest::newRow("Indonesian as Malay")
            << QStringLiteral("Kami berjalan-jalan di taman sore ini karena cuacanya sangat bagus, dan anak-anak "
                              "bermain di rumput selama berjam-jam.")
            << "ms"
            << "";
        // Five characters, clearly Chinese to a reader, but too little text to refuse a request
        // for. The English row below makes the same point with four words.
        QTest::newRow("short Chinese as English") << paragraph(u"你好，谢谢") << "en"
                                                  << "";
        QTest::newRow("short English as Chinese") << QStringLiteral("Thank you very much") << "zh"
                                                  << "";
        // Latin letters throughout, yet no English prose: the words are capitalised, and
        // proseSample_data() shows that such words are left out before a text is judged.
        QTest::newRow("names as Chinese")
            << QStringLiteral("Zhang Wei, Li Na, Wang Fang, Liu Yang, Chen Jing, Yang Li, Huang Qiang, Zhao "
                              "Min, Wu Jun, Zhou Xiu Ying, Xu Lei, Sun Hao")
            << "zh"
            << "";
        QTest::newRow("French names as English")
            << QStringLiteral("Jean-Pierre Dubois, François Mitterrand, Émile Zola, Marie Curie, Gérard "
                              "Depardieu, Léa Seydoux, Hélène Grimaud")
            << "en"
            << "";
        QTest::newRow("numbers as Chinese")
            << QStringLiteral("3.14159 2.71828 1.41421 1.73205 0.57721 1.61803 2.50290 4.66920 -273.15 6.022e23")
            << "zh"
            << "";
        // Keywords such as for, if and return are English words, but code is no reason to doubt
        // the source language the user gave.
        QTest::newRow("C++ as Chinese")
            << QStringLiteral("for (const auto& item : items) {\n    if (item.isValid() && item.count() > 0)\n"
                              "        total += item.price() * item.count();\n    else\n        return "
                              "nothing_found;\n}\nstd::sort(values.begin(), values.end());")
            << "zh"
            << "";
        QTest::newRow("Python as Chinese")
            << QStringLiteral("def translate(text, source, target):\n    if not text:\n        return None\n"
                              "    result = engine.translate(text, source=source, target=target)\n"
                              "    return result.strip() if result else text")
            << "zh-CN"
            << "";
        // The paths are full of ordinary English words (about, the, service, people), which must
        // not count because they are parts of addresses.
        QTest::newRow("addresses as Chinese")
            << QStringLiteral("https://www.example.com/weather/today?city=london "
                              "http://translate.example.org/about/the/service/and/its/people "
                              "mailto:someone.important@example.net www.another-example.com/about/us")
            << "zh"
            << "";
        QTest::newRow("English sentence with a Chinese name")
            << paragraph(u"Yesterday I had dinner with 王小明 and his sister 王小红 at a small restaurant near the "
                         u"station, and we talked about the weather.")
            << "en"
            << "";
        QTest::newRow("Chinese sentence with English product names")
            << paragraph(u"我昨天用 Microsoft Word 和 Google Chrome 写报告，后来又在 MacBook Pro 上用 "
                         u"Adobe Photoshop 修改了几张图片。")
            << "zh-CN"
            << "";
        // The quoted words are in small letters, so they aren't left out as names. Nine English
        // words stand against seven Chinese characters, and the sentence must still pass as
        // Chinese.
        QTest::newRow("Chinese sentence quoting English")
            << paragraph(u"他说：“this is the best day of my whole life”，然后就走了。") << "zh"
            << "";
        // Apart from の and ビル the text is in characters that Chinese uses as well, so it could be
        // taken for Chinese. Sent as Japanese, it must go through.
        QTest::newRow("Japanese in Chinese characters only")
            << paragraph(u"東京都千代田区丸の内一丁目、株式会社日本経済新聞社本社ビル三階会議室") << "ja"
            << "";
    }
    void mismatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, detected);
        // The target yy is taken by the stub from any source, so whether a row is translated or
        // refused depends on the language check and not on the direction.
        const auto [outcome, status] = jsonOutcome(text, source, QStringLiteral("yy"));
        QCOMPARE(outcome.detectedLanguage, detected);
        // An empty detected language alone would also fit a request that failed for another
        // reason, so the status and the engine must show that the text was really translated.
        if (detected.isEmpty()) {
            QCOMPARE(status, 200);
            QCOMPARE(outcome.engine, QStringLiteral("stub"));
        } else {
            QCOMPARE(outcome.refusal, RefusalReason::LanguageMismatch);
        }
    }

    void proseSample_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sample");
        // "Yesterday" and "Anna" go for their capitals, and "iPhone" for the one inside it. "fine"
        // loses its comma and quotation mark but stays.
        QTest::newRow("names and sentence starts left out")
            << QStringLiteral("Yesterday Anna said: \"the iPhone is fine,\" and left.") << "said the is fine and left";
        // The address, std::vector, my_value and 42 are dropped whole, with no pieces such as
        // "vector" or "value" left behind. "here" stays without its comma.
        QTest::newRow("code and addresses left out")
            << QStringLiteral("please see https://x.org/a or the std::vector and my_value 42 here, then stop reading")
            << "please see or the and here then stop reading";
        // "Word" and "3" fall out of the unbroken text, and each gap becomes one space. The comma
        // and opening quotation mark between 页 and 好 also shrink to a single space.
        QTest::newRow("wide scripts kept with their punctuation, names dropped")
            << paragraph(u"我用Word写了3页，“好”。") << paragraph(u"我用 写了 页 好");
        // "return" by itself would pass for a word, yet the sample is empty: a text that is mostly
        // code is given up as a whole.
        QTest::newRow("mostly code: nothing") << QStringLiteral("x = f(a[i]) + g(b[j]); return {x, y};") << "";
    }
    void proseSample()
    {
        QFETCH(QString, text);
        QFETCH(QString, sample);
        QCOMPARE(ProseSample(text), sample);
    }
};

// Also the place that calls initMain(), before the application object and the test object are
// made.
QTEST_MAIN(TestServiceOutcome)
#include "tst_serviceoutcome.moc"
