// Offline translation with the installed Apertium pairs, through the built-in service
// over real HTTP on 127.0.0.1, and the service run on its own as tramlex-service.
#include "fakehttpserver.h"
#include "testenv.h"

#include "service/apertiumengine.h"
#include "service/apertiummode.h"
#include "service/builtinservice.h"
#include "service/engines.h"
#include "service/serviceaccess.h"
#include "translation/jsonservice.h"
#include "translation/urlencode.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Answer
{
    int status = 0;         // HTTP status
    int responseStatus = 0; // the JSON reply's
    QString translation;    // decoded as the client decodes it
    QString details;        // the JSON refusal's reason
};

Answer answerOf(QNetworkReply* reply)
{
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    answer.responseStatus = json.value(QLatin1String("responseStatus")).toInt();
    answer.details = json.value(QLatin1String("responseDetails")).toString();
    const JsonLookup lookup = LookupJsonPath(body, QStringLiteral("responseData.translatedText"));
    if (lookup.found)
        answer.translation = TranslationFromLookup(lookup);
    reply->deleteLater();
    return answer;
}

// Waits for every reply (each bounded by the test's own time-out, never a hang).
std::vector<Answer> waitForAll(const std::vector<QNetworkReply*>& replies)
{
    QEventLoop loop;
    int open = 0;
    for (QNetworkReply* reply : replies) {
        if (!reply->isFinished()) {
            ++open;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&open, &loop] {
                if (--open == 0)
                    loop.quit();
            });
        }
    }
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    if (open > 0)
        loop.exec();
    std::vector<Answer> answers;
    for (QNetworkReply* reply : replies)
        answers.push_back(reply->isFinished() ? answerOf(reply) : Answer{});
    return answers;
}

// Starts tramlex-service on a free port of 127.0.0.1; its "host:port", or empty when it
// did not come up.
QString startService(QProcess& service, const QStringList& arguments)
{
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(QStringLiteral(TRAMLEX_SERVICE_PATH),
                  QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + arguments);
    if (!service.waitForStarted())
        return {};
    for (int i = 0; i < 300 && service.state() == QProcess::Running; ++i) {
        service.waitForReadyRead(100);
        const QString line = QString::fromUtf8(service.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Listening on 127.0.0.1:")))
            return line.mid(13);
    }
    return {};
}

QNetworkReply* requestTranslation(QNetworkAccessManager& http, const QString& hostAndPort, const QString& text,
                                  const QString& source, const QString& target, const QByteArray& token = {})
{
    QNetworkRequest request(QUrl(QStringLiteral("http://") + hostAndPort +
                                 QStringLiteral("/ajax/services/language/translate?v=1.0&q=") + UrlEncode(text) +
                                 QStringLiteral("&langpair=") + source + QStringLiteral("%7C") + target));
    if (!token.isEmpty())
        request.setRawHeader(BuiltInService::kTokenHeader, token);
    return http.get(request);
}

void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    file.write(content);
    file.close();
    if (permissions.toInt() != 0)
        QVERIFY(file.setPermissions(permissions));
}

// A stand-in stage in null-flush mode: each segment comes back with the stage's prefix
// in front. A segment that says "slow" is never answered; one that says "crash" ends
// the stage.
const char kStandInStage[] = "#!/usr/bin/python3\n"
                             "import sys, time\n"
                             "prefix = sys.argv[-1].encode()\n"
                             "inp, out = sys.stdin.buffer, sys.stdout.buffer\n"
                             "segment = b''\n"
                             "while True:\n"
                             "    c = inp.read(1)\n"
                             "    if not c:\n"
                             "        break\n"
                             "    if c != b'\\0':\n"
                             "        segment += c\n"
                             "        continue\n"
                             "    if b'slow' in segment:\n"
                             "        time.sleep(600)\n"
                             "    if b'crash' in segment:\n"
                             "        sys.exit(1)\n"
                             "    out.write(prefix + segment + b'\\0')\n"
                             "    out.flush()\n"
                             "    segment = b''\n";

const QString kHello = QStringLiteral("Hello world. The weather is good today.");
const QString kHelloSpanish = QStringLiteral("Hola Mundo. El tiempo es bien hoy.");
const QString kCatSpanish = QStringLiteral("Hola mundo. El gato está en la casa.");
const QString kCatEnglish = QStringLiteral("Hello World. The cat is in the house.");

// A sentence each way through the installed English-Spanish pair: text, source, target
// and the translation.
void AddInstalledPairRows()
{
    QTest::newRow("english to spanish") << kHello << QStringLiteral("en") << QStringLiteral("es") << kHelloSpanish;
    QTest::newRow("spanish to english") << kCatSpanish << QStringLiteral("es") << QStringLiteral("en") << kCatEnglish;
}

} // namespace

class TestApertium : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private:
    QTemporaryDir m_standIns;
    ApertiumEngine* m_debian = nullptr;  // the installed pairs
    ApertiumEngine* m_standIn = nullptr; // fi -> lv through the stand-in stages
    std::unique_ptr<BuiltInService> m_service;
    std::unique_ptr<BuiltInServiceAccess> m_http;

    Answer translate(const QString& text, const QString& source, const QString& target)
    {
        return waitForAll({requestTranslation(*m_http, m_service->hostAndPort(), text, source, target)}).front();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_standIns.isValid());
        const QString stage = m_standIns.filePath(QStringLiteral("stage"));
        writeFile(stage, kStandInStage,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        QVERIFY(QDir().mkpath(m_standIns.filePath(QStringLiteral("modes"))));
        writeFile(m_standIns.filePath(QStringLiteral("modes/fin-lav.mode")),
                  "'" + stage.toUtf8() + "' a: | '" + stage.toUtf8() + "' b:\n");
        writeFile(m_standIns.filePath(QStringLiteral("modes/lav-fin.mode")),
                  "no-such-stage-program -x | '" + stage.toUtf8() + "' b:\n");

        auto engines = std::make_unique<ServiceEngines>();
        auto debian = std::make_unique<ApertiumEngine>();
        m_debian = debian.get();
        engines->addTranslationEngine(std::move(debian));
        ApertiumEngine::Options quick;
        quick.modesFolder = m_standIns.filePath(QStringLiteral("modes"));
        quick.baseTimeout = std::chrono::milliseconds(1500);
        auto standIn = std::make_unique<ApertiumEngine>(quick);
        m_standIn = standIn.get();
        engines->addTranslationEngine(std::move(standIn));

        m_service = std::make_unique<BuiltInService>(std::move(engines));
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_http = std::make_unique<BuiltInServiceAccess>(m_service->hostAndPort(), m_service->token());
    }
    void cleanupTestCase()
    {
        m_http.reset();
        m_service.reset();
    }

    void installedPairsFound()
    {
        const QStringList directions = m_debian->directions();
        for (const char* direction : {"en|es", "es|en", "en|ca", "ca|en"})
            QVERIFY2(directions.contains(QLatin1String(direction)), qPrintable(directions.join(u' ')));
    }

    // The mode files' names: three- and two-letter codes, Norwegian Bokmål before
    // Nynorsk, a Serbo-Croatian variant before the plain pair, other variants and
    // names of no pair left out.
    void modeFileNames()
    {
        QTemporaryDir folder;
        for (const char* name : {"eng-spa", "es-pt", "dan-nno", "dan-nob", "eng-hbs", "eng-hbs_HR", "eng-cat_valencia",
                                 "hbs-mkd-pretransfer", "nob-nno", "Cyrl-Latn", "eng-xyz"}) {
            writeFile(folder.filePath(QLatin1String(name) + QLatin1String(".mode")), "lt-proc x\n");
        }
        ApertiumEngine::Options options;
        options.modesFolder = folder.path();
        ApertiumEngine engine(options);
        QCOMPARE(engine.directions(),
                 (QStringList{QStringLiteral("da|no"), QStringLiteral("en|es"), QStringLiteral("en|hr"),
                              QStringLiteral("en|sr"), QStringLiteral("es|pt")}));
        QVERIFY(engine.modeFileFor(QStringLiteral("da"), QStringLiteral("no")).endsWith(u"/dan-nob.mode"));
        QVERIFY(engine.modeFileFor(QStringLiteral("en"), QStringLiteral("hr")).endsWith(u"/eng-hbs_HR.mode"));
        QVERIFY(engine.modeFileFor(QStringLiteral("en"), QStringLiteral("sr")).endsWith(u"/eng-hbs.mode"));
        QVERIFY(!engine.covers(QStringLiteral("en"), QStringLiteral("ca")));

        ApertiumEngine::Options none;
        none.modesFolder = folder.filePath(QStringLiteral("missing"));
        QVERIFY(ApertiumEngine(none).directions().isEmpty());
    }

    void modeParsing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("stages"); // program args... ; program args...
        QTest::newRow("debian chain")
            << QStringLiteral("lt-proc '/d/a b.bin' | apertium-tagger -g $2 '/d/x.prob' | lt-proc $1 '/d/gen.bin'\n")
            << QStringLiteral("lt-proc -z /d/a b.bin;apertium-tagger -z -g /d/x.prob;lt-proc -z -n /d/gen.bin");
        QTest::newRow("null flush given once")
            << QStringLiteral("cg-proc -z -w \"/d/r.bin\"") << QStringLiteral("cg-proc -z -w /d/r.bin");
        QTest::newRow("command list") << QStringLiteral("lt-proc a; rm -rf /x") << QString();
        QTest::newRow("redirection") << QStringLiteral("lt-proc a > /tmp/x") << QString();
        QTest::newRow("substitution") << QStringLiteral("lt-proc $(id)") << QString();
        QTest::newRow("variable") << QStringLiteral("lt-proc $HOME/x") << QString();
        QTest::newRow("substitution in quotes") << QStringLiteral("lt-proc \"`id`\"") << QString();
        QTest::newRow("background") << QStringLiteral("lt-proc a & lt-proc b") << QString();
        QTest::newRow("empty stage") << QStringLiteral("lt-proc a || lt-proc b") << QString();
        QTest::newRow("open quote") << QStringLiteral("lt-proc 'a") << QString();
        QTest::newRow("two lines") << QStringLiteral("lt-proc a\nlt-proc b") << QString();
    }
    void modeParsing()
    {
        QFETCH(QString, mode);
        QFETCH(QString, stages);
        QString error;
        const auto parsed = ParseApertiumMode(mode, &error);
        if (stages.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(parsed, qPrintable(error));
        QStringList got;
        for (const ApertiumStage& stage : *parsed)
            got.append((QStringList{stage.program} + stage.arguments).join(u' '));
        QCOMPARE(got.join(u';'), stages);
    }

    void translate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("translation");
        AddInstalledPairRows();
        QTest::newRow("lines kept") << kHello + QStringLiteral("\r\n\r\n") + kHello + QStringLiteral("\n")
                                    << QStringLiteral("en") << QStringLiteral("es")
                                    << kHelloSpanish + QStringLiteral("\r\n\r\n") + kHelloSpanish +
                                           QStringLiteral("\n");
        QTest::newRow("english to catalan")
            << QStringLiteral("The dogs are eating apples.") << QStringLiteral("en") << QStringLiteral("ca")
            << QStringLiteral("Els gossos estan menjant pomes.");
        QTest::newRow("unknown word unmarked") << QStringLiteral("I have a flurbix.") << QStringLiteral("en")
                                               << QStringLiteral("es") << QStringLiteral(" Tengo un flurbix.");
        QTest::newRow("empty") << QString() << QStringLiteral("en") << QStringLiteral("es") << QString();
        // Every character that means something in the stream, through stand-in stages.
        QTest::newRow("reserved characters")
            << QStringLiteral("[x] \\ ^a$ b/c <d> @e *f #g {h} ~i\tj\r\n\x01k\u00e9\u4e2d\U0001F600")
            << QStringLiteral("fi") << QStringLiteral("lv")
            << QStringLiteral("b:a:[x] \\ ^a$ b/c <d> @e *f #g {h} ~i\tj\r\n\x01k\u00e9\u4e2d\U0001F600");
        QTest::newRow("nul dropped") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QStringLiteral("fi")
                                     << QStringLiteral("lv") << QStringLiteral("b:a:ab");
    }
    void translate()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, translation);
        const Answer answer = this->translate(text, source, target);
        QCOMPARE(answer.details, QString());
        QCOMPARE(answer.responseStatus, 200);
        QCOMPARE(answer.translation, translation);
    }

    // About 10 KB of lines in both directions: every line comes back translated, in its
    // place.
    void longTextKeepsItsLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("translation");
        AddInstalledPairRows();
    }
    void longTextKeepsItsLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, translation);
        QStringList lines;
        QStringList expected;
        for (int i = 0; lines.join(u'\n').size() < 10000; ++i) {
            lines.append(QString::number(i) + QStringLiteral(". ") + line);
            expected.append(QString::number(i) + QStringLiteral(". ") + translation);
            if (i % 7 == 3) {
                lines.append(QString());
                expected.append(QString());
            }
        }
        const Answer answer = this->translate(lines.join(u'\n'), source, target);
        QCOMPARE(answer.details, QString());
        const QStringList got = answer.translation.split(u'\n');
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QCOMPARE(got[i].trimmed(), expected[i]);
    }

    // A stage that died since the last request (first, middle or last) is noticed: the
    // direction's pipeline starts afresh and the request is answered.
    void killedPipelineRestarted_data()
    {
        QTest::addColumn<int>("stage"); // -1: the last
        QTest::newRow("first stage") << 0;
        QTest::newRow("middle stage") << 4;
        QTest::newRow("last stage") << -1;
    }
    void killedPipelineRestarted()
    {
        QFETCH(int, stage);
        QCOMPARE(this->translate(kHello, QStringLiteral("en"), QStringLiteral("es")).translation, kHelloSpanish);
        const std::vector<pid_t> before = m_debian->pipelineProcessIds(QStringLiteral("en"), QStringLiteral("es"));
        QVERIFY(before.size() > 5);
        const pid_t victim = stage < 0 ? before.back() : before[static_cast<std::size_t>(stage)];
        QCOMPARE(::kill(victim, SIGKILL), 0);

        const Answer answer = this->translate(kHello, QStringLiteral("en"), QStringLiteral("es"));
        QCOMPARE(answer.details, QString());
        QCOMPARE(answer.translation, kHelloSpanish);
        const std::vector<pid_t> after = m_debian->pipelineProcessIds(QStringLiteral("en"), QStringLiteral("es"));
        QCOMPARE(after.size(), before.size());
        QVERIFY(after != before);
        // The old stages are gone, none left behind.
        for (const pid_t pid : before)
            QVERIFY2(::kill(pid, 0) != 0 || std::find(after.begin(), after.end(), pid) != after.end(),
                     qPrintable(QString::number(pid)));
    }

    // A request the pipeline does not finish in time is refused; the pipeline is stopped
    // and the next request is answered by a new one.
    void overrunRefusedThenRestarted()
    {
        QCOMPARE(this->translate(QStringLiteral("fast"), QStringLiteral("fi"), QStringLiteral("lv")).translation,
                 QStringLiteral("b:a:fast"));
        const std::vector<pid_t> before = m_standIn->pipelineProcessIds(QStringLiteral("fi"), QStringLiteral("lv"));
        QCOMPARE(before.size(), std::size_t(2));

        const Answer slow = this->translate(QStringLiteral("slow"), QStringLiteral("fi"), QStringLiteral("lv"));
        QCOMPARE(slow.responseStatus, 500);
        QVERIFY2(slow.details.contains(QLatin1String("fin-lav did not finish within 1.5 seconds")),
                 qPrintable(slow.details));
        QVERIFY(m_standIn->pipelineProcessIds(QStringLiteral("fi"), QStringLiteral("lv")).empty());
        for (const pid_t pid : before)
            QVERIFY(::kill(pid, 0) != 0);

        QCOMPARE(this->translate(QStringLiteral("fast again"), QStringLiteral("fi"), QStringLiteral("lv")).translation,
                 QStringLiteral("b:a:fast again"));
    }

    // A text that ends the pipeline each time is refused after one new start, and does
    // not stop the direction from answering the next text.
    void pipelineThatDiesOnATextRefused()
    {
        const Answer crash = this->translate(QStringLiteral("crash"), QStringLiteral("fi"), QStringLiteral("lv"));
        QCOMPARE(crash.responseStatus, 500);
        QVERIFY2(crash.details.contains(QLatin1String("fin-lav stopped working")), qPrintable(crash.details));
        QCOMPARE(this->translate(QStringLiteral("fine"), QStringLiteral("fi"), QStringLiteral("lv")).translation,
                 QStringLiteral("b:a:fine"));
    }

    void missingStageProgramRefused()
    {
        const Answer answer = this->translate(QStringLiteral("x"), QStringLiteral("lv"), QStringLiteral("fi"));
        QCOMPARE(answer.responseStatus, 500);
        QVERIFY2(answer.details.contains(QLatin1String("needs the program no-such-stage-program")),
                 qPrintable(answer.details));
    }

    // Many requests at once, to one direction or to two, from several connections: each
    // gets its own text's translation.
    void concurrentRequests_data()
    {
        QTest::addColumn<bool>("twoDirections");
        QTest::newRow("one direction") << false;
        QTest::newRow("two directions") << true;
    }
    void concurrentRequests()
    {
        QFETCH(bool, twoDirections);
        struct Case
        {
            QString text, source, target, expected;
        };
        std::vector<Case> cases;
        for (int i = 0; i < 16; ++i) {
            const QString number = QString::number(i * 37);
            if (twoDirections && i % 2 == 1)
                cases.push_back({number + QStringLiteral(". ") + kCatSpanish, QStringLiteral("es"),
                                 QStringLiteral("en"), number + QStringLiteral(". ") + kCatEnglish});
            else
                cases.push_back({number + QStringLiteral(". ") + kHello, QStringLiteral("en"), QStringLiteral("es"),
                                 number + QStringLiteral(". ") + kHelloSpanish});
        }
        std::vector<std::unique_ptr<BuiltInServiceAccess>> clients;
        for (int i = 0; i < 4; ++i)
            clients.push_back(std::make_unique<BuiltInServiceAccess>(m_service->hostAndPort(), m_service->token()));
        std::vector<QNetworkReply*> replies;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            replies.push_back(requestTranslation(*clients[i % clients.size()], m_service->hostAndPort(), cases[i].text,
                                                 cases[i].source, cases[i].target));
        }
        const std::vector<Answer> answers = waitForAll(replies);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            QCOMPARE(answers[i].details, QString());
            QCOMPARE(answers[i].translation, cases[i].expected);
        }
    }

    // tramlex-service on a free port: it answers with its token, refuses without it or
    // with another, and will not start with a token file others may read.
    void serviceExecutable()
    {
        QTemporaryDir folder;
        const QString tokenFile = folder.filePath(QStringLiteral("token"));
        writeFile(tokenFile, "s3cret-token\n", QFile::ReadOwner | QFile::WriteOwner);

        QProcess service;
        const QString hostAndPort = startService(service, {QStringLiteral("--token-file"), tokenFile});
        QVERIFY2(!hostAndPort.isEmpty(), service.readAllStandardError().constData());

        QNetworkAccessManager http;
        http.setProxy(QNetworkProxy::NoProxy);
        const std::vector<Answer> answers = waitForAll(
            {requestTranslation(http, hostAndPort, kHello, QStringLiteral("en"), QStringLiteral("es"), "s3cret-token"),
             requestTranslation(http, hostAndPort, kHello, QStringLiteral("en"), QStringLiteral("es")),
             requestTranslation(http, hostAndPort, kHello, QStringLiteral("en"), QStringLiteral("es"),
                                "s3cret-tokem")});
        QCOMPARE(answers[0].translation, kHelloSpanish);
        QCOMPARE(answers[1].responseStatus, 403);
        QCOMPARE(answers[1].translation, QString());
        QCOMPARE(answers[2].responseStatus, 403);
        service.terminate();
        QVERIFY(service.waitForFinished());
    }

    // With an online server, what no offline engine covers goes there, through the
    // proxy given and with the key from its owner-only file.
    void serviceExecutableWithOnlineServer()
    {
        QTemporaryDir folder;
        const QString keyFile = folder.filePath(QStringLiteral("key"));
        writeFile(keyFile, "online-key\n", QFile::ReadOwner | QFile::WriteOwner);
        FakeHttpServer proxy;
        proxy.enqueue(FakeHttpServer::json(R"([{"code":"en","name":"English","targets":["en","he"]},)"
                                           R"({"code":"he","name":"Hebrew","targets":["en","he"]}])"));
        proxy.enqueue(FakeHttpServer::json(R"({"charLimit":-1})"));
        proxy.enqueue(FakeHttpServer::json(R"({"translatedText":"shalom"})"));

        QProcess service;
        const QString hostAndPort = startService(
            service, {QStringLiteral("--token"), QStringLiteral("s3cret-token"), QStringLiteral("--upstream"),
                      QStringLiteral("http://translate.invalid:5000"), QStringLiteral("--upstream-key-file"), keyFile,
                      QStringLiteral("--upstream-proxy"), u"127.0.0.1:"_s + QString::number(proxy.port())});
        QVERIFY2(!hostAndPort.isEmpty(), service.readAllStandardError().constData());
        QNetworkAccessManager http;
        http.setProxy(QNetworkProxy::NoProxy);
        const std::vector<Answer> answers = waitForAll({requestTranslation(
            http, hostAndPort, kHello, QStringLiteral("en"), QStringLiteral("iw"), "s3cret-token")});
        QCOMPARE(answers[0].details, QString());
        QCOMPARE(answers[0].translation, u"shalom"_s);
        QCOMPARE(proxy.requests().size(), 3);
        QCOMPARE(proxy.requests().last().target, QByteArray("http://translate.invalid:5000/translate"));
        const QJsonObject sent = QJsonDocument::fromJson(proxy.requests().last().body).object();
        QCOMPARE(sent.value(QLatin1String("api_key")).toString(), u"online-key"_s);
        service.terminate();
        QVERIFY(service.waitForFinished());
    }

    void serviceExecutableRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("token file others can read")
            << QStringList{QStringLiteral("--token-file"), QStringLiteral("@open")} << QStringLiteral("chmod 600");
        QTest::newRow("token file is a folder")
            << QStringList{QStringLiteral("--token-file"), QStringLiteral("@")} << QStringLiteral("regular file");
        QTest::newRow("empty token file")
            << QStringList{QStringLiteral("--token-file"), QStringLiteral("@empty")} << QStringLiteral("empty");
        QTest::newRow("missing token file") << QStringList{QStringLiteral("--token-file"), QStringLiteral("@missing")}
                                            << QStringLiteral("No such file");
        QTest::newRow("no token") << QStringList{} << QStringLiteral("--token-file");
        QTest::newRow("two tokens") << QStringList{QStringLiteral("--token"), QStringLiteral("a"),
                                                   QStringLiteral("--token-file"), QStringLiteral("@empty")}
                                    << QStringLiteral("one of the two");
        QTest::newRow("token with a space")
            << QStringList{QStringLiteral("--token"), QStringLiteral("a b")} << QStringLiteral("printable");
        QTest::newRow("bad address") << QStringList{QStringLiteral("--token"), QStringLiteral("a"),
                                                    QStringLiteral("--listen"), QStringLiteral("::1:80")}
                                     << QStringLiteral("ADDRESS:PORT");
        const QStringList withOnline{QStringLiteral("--token"), QStringLiteral("a"), QStringLiteral("--upstream"),
                                     QStringLiteral("http://translate.invalid")};
        QTest::newRow("online server not http")
            << QStringList{QStringLiteral("--token"), QStringLiteral("a"), QStringLiteral("--upstream"),
                           QStringLiteral("file:///etc/passwd")}
            << QStringLiteral("http or https");
        QTest::newRow("online key file others can read")
            << withOnline + QStringList{QStringLiteral("--upstream-key-file"), QStringLiteral("@open")}
            << QStringLiteral("chmod 600");
        QTest::newRow("proxy without a port")
            << withOnline + QStringList{QStringLiteral("--upstream-proxy"), QStringLiteral("proxy.example")}
            << QStringLiteral("HOST:PORT");
        QTest::newRow("proxy without an online server")
            << QStringList{QStringLiteral("--token"), QStringLiteral("a"), QStringLiteral("--upstream-proxy"),
                           QStringLiteral("127.0.0.1:3128")}
            << QStringLiteral("go with --upstream");
    }
    void serviceExecutableRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mentions);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("open")), "token\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        writeFile(folder.filePath(QStringLiteral("empty")), "\n", QFile::ReadOwner | QFile::WriteOwner);
        for (QString& argument : arguments) {
            if (argument.startsWith(u'@'))
                argument = folder.filePath(argument.mid(1));
        }
        QProcess service;
        service.start(QStringLiteral(TRAMLEX_SERVICE_PATH), arguments);
        QVERIFY(service.waitForFinished(30000));
        QCOMPARE(service.exitCode(), 2);
        const QString error = QString::fromUtf8(service.readAllStandardError());
        QVERIFY2(error.contains(mentions), qPrintable(error));
    }

    void serviceHelp()
    {
        QProcess service;
        service.start(QStringLiteral(TRAMLEX_SERVICE_PATH), {QStringLiteral("--help")});
        QVERIFY(service.waitForFinished(30000));
        QCOMPARE(service.exitCode(), 0);
        const QString help = QString::fromUtf8(service.readAllStandardOutput());
        for (const char* part : {"--listen", "--token-file", "X-Tramlex-Token", "apertium-eng-spa"})
            QVERIFY2(help.contains(QLatin1String(part)), qPrintable(help));
    }
};

QTEST_GUILESS_MAIN(TestApertium)
#include "tst_apertium.moc"
