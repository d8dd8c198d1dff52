// Offline translation with the installed Apertium pairs, through the built-in service
// over real HTTP on 127.0.0.1, and the service run on its own as tramlex-service.
#include "fakehttpserver.h"
#include "testenv.h"

#include "networkmodule/jsonservice.h"
#include "networkmodule/serviceaccess.h"
#include "networkmodule/urlencode.h"
#include "service/apertiumengine.h"
#include "service/apertiummode.h"
#include "service/builtinservice.h"
#include "service/engines.h"
#include "service/requestcontext.h"
#include "service/serviceprotocol.h"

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
#include <future>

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
// the stage; one that says "flood" gets endless output from the last stage ("b:"); one
// that says "gateN" waits until a file of that name is in the stage's folder. The first
// stage ("a:") writes every segment it takes on a line of the file "log" there.
const char kStandInStage[] = "#!/usr/bin/python3\n"
                             "import os, re, sys, time\n"
                             "prefix = sys.argv[-1].encode()\n"
                             "folder = os.path.dirname(os.path.abspath(sys.argv[0]))\n"
                             "inp, out = sys.stdin.buffer, sys.stdout.buffer\n"
                             "segment = b''\n"
                             "while True:\n"
                             "    c = inp.read(1)\n"
                             "    if not c:\n"
                             "        break\n"
                             "    if c != b'\\0':\n"
                             "        segment += c\n"
                             "        continue\n"
                             "    if prefix == b'a:':\n"
                             "        with open(os.path.join(folder, 'log'), 'ab') as log:\n"
                             "            log.write(segment + b'\\n')\n"
                             "    gate = re.search(rb'gate[0-9]+', segment)\n"
                             "    while gate and not os.path.exists(os.path.join(folder, gate.group().decode())):\n"
                             "        time.sleep(0.01)\n"
                             "    if b'slow' in segment:\n"
                             "        time.sleep(600)\n"
                             "    if b'crash' in segment:\n"
                             "        sys.exit(1)\n"
                             "    while b'flood' in segment and prefix == b'b:':\n"
                             "        out.write(b'x' * 65536)\n"
                             "    out.write(prefix + segment + b'\\0')\n"
                             "    out.flush()\n"
                             "    segment = b''\n";

// How a translation on a thread of its own ended.
struct JobEnd
{
    QString translation;
    QString refusal; // the EngineError's sentence
    RefusalReason reason = RefusalReason::Failed;
};

// Translates from fi to lv on a thread of its own, for a request with the context given.
std::future<JobEnd> startJob(ApertiumEngine& engine, const QString& text, std::shared_ptr<RequestContext> context)
{
    return std::async(std::launch::async, [&engine, text, context = std::move(context)] {
        const RequestContext::Scope scope(context);
        JobEnd end;
        try {
            end.translation = engine.translate(text, QStringLiteral("fi"), QStringLiteral("lv"));
        } catch (const EngineError& e) {
            end.refusal = e.message();
            end.reason = e.reason();
        }
        return end;
    });
}

bool isDone(const std::future<JobEnd>& job)
{
    return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool processGone(pid_t pid)
{
    return ::kill(pid, 0) != 0;
}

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

    // The segments the first stand-in stage has taken, the oldest first.
    QStringList standInLog() const
    {
        QFile log(m_standIns.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    qsizetype loggedAt(const QString& part) const
    {
        const QStringList log = standInLog();
        const auto at =
            std::find_if(log.begin(), log.end(), [&part](const QString& line) { return line.contains(part); });
        return at == log.end() ? -1 : at - log.begin();
    }
    void openGate(const QString& name) { writeFile(m_standIns.filePath(name), {}); }
    // An engine of its own on the stand-in stages, for texts in pieces of 20 characters,
    // with time enough for a piece that waits for its gate.
    std::unique_ptr<ApertiumEngine> piecewiseStandIn() const
    {
        ApertiumEngine::Options options;
        options.modesFolder = m_standIns.filePath(QStringLiteral("modes"));
        options.pieceSize = 20;
        options.baseTimeout = std::chrono::minutes(2);
        return std::make_unique<ApertiumEngine>(options);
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

    void textPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("short") << u"One. Two."_s << 20 << QStringList{u"One. Two."_s};
        QTest::newRow("empty") << QString() << 20 << QStringList{QString()};
        QTest::newRow("blank line before a later line break")
            << u"Aaaaaa\n\nB. Cccc\nDdddd"_s << 16 << QStringList{u"Aaaaaa\n\n"_s, u"B. Cccc\nDdddd"_s};
        QTest::newRow("line break in the first half left")
            << u"Aa\nBbbbbbbbb. Cccccc dd"_s << 16 << QStringList{u"Aa\nBbbbbbbbb. "_s, u"Cccccc dd"_s};
        QTest::newRow("sentences") << u"One gate1 a. Two gate2 b. Three c."_s << 20
                                   << QStringList{u"One gate1 a. "_s, u"Two gate2 b. "_s, u"Three c."_s};
        QTest::newRow("chinese sentences") << u"一二三四五。六七八九十一二。三"_s << 8
                                           << QStringList{u"一二三四五。"_s, u"六七八九十一二。"_s, u"三"_s};
        QTest::newRow("words") << u"aaaa bbbb cccc dddd"_s << 12 << QStringList{u"aaaa bbbb "_s, u"cccc dddd"_s};
        QTest::newRow("no break, a surrogate pair at the cut")
            << u"abc\U0001F600defgh"_s << 4 << QStringList{u"abc"_s, u"\U0001F600de"_s, u"fgh"_s};
    }
    void textPieces()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QStringList, pieces);
        QCOMPARE(ApertiumPieces(text, size), pieces);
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

    // A text that ends in a character the stream escapes or keeps aside is answered in every
    // installed direction, that character kept at its end ("Nice day ^_^"): at the end of the
    // stream some stages lost it, and the end marker with it, and held the text back until
    // its deadline.
    void textsEndingInStreamCharacters_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("ending");
        const QStringList endings{u"^"_s, u" ^_^"_s, u"^^"_s, u"\\"_s, u"["_s, u"~"_s, u"$"_s,
                                  u"@"_s, u"*"_s,    u"/"_s,  u"<"_s,  u">"_s, u"{"_s, u"}"_s};
        QStringList directions = m_debian->directions();
        directions.sort();
        for (const QString& direction : directions) {
            for (const QString& ending : endings)
                QTest::addRow("%s %s", qPrintable(direction), qPrintable(ending)) << direction << ending;
        }
    }
    void textsEndingInStreamCharacters()
    {
        QFETCH(QString, direction);
        QFETCH(QString, ending);
        const QStringList codes = direction.split(u'|');
        const bool cyrillic = codes.first() == u"ru" || codes.first() == u"uk";
        const QString text = (cyrillic ? u"Добрый день"_s : u"Nice day"_s) + ending;
        const Answer answer = this->translate(text, codes.first(), codes.last());
        QCOMPARE(answer.details, QString());
        QCOMPARE(answer.responseStatus, 200);
        QVERIFY2(answer.translation.endsWith(ending), qPrintable(answer.translation));
    }
    void splitTail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("through");
        QTest::addColumn<QString>("tail");
        QTest::newRow("plain") << u"Nice day."_s << u"Nice day."_s << QString();
        QTest::newRow("smiley") << u"Nice day ^_^"_s << u"Nice day"_s << u" ^_^"_s;
        QTest::newRow("key") << u"Press Ctrl+^"_s << u"Press Ctrl"_s << u"+^"_s;
        QTest::newRow("inside only") << u"a ^ b"_s << u"a ^ b"_s << QString();
        QTest::newRow("line break kept aside") << u"Hello\n~"_s << u"Hello"_s << u"\n~"_s;
        QTest::newRow("symbols only") << u"^^"_s << QString() << u"^^"_s;
        QTest::newRow("beyond the first plane") << u"a \U00020000"_s << u"a \U00020000"_s << QString();
    }
    void splitTail()
    {
        QFETCH(QString, text);
        QFETCH(QString, through);
        QFETCH(QString, tail);
        const ApertiumText parts = SplitApertiumTail(text);
        QCOMPARE(parts.text, through);
        QCOMPARE(parts.tail, tail);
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

    // A text that ends the pipeline each time is refused after one new start; one that
    // makes a stage flood its output is refused at a size the text could never give.
    // Neither stops the direction from answering the next text.
    void brokenPipelineRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("stage dies") << u"crash"_s << u"fin-lav stopped working"_s;
        QTest::newRow("stage floods") << u"flood"_s << u"fin-lav gave an answer far longer than the text"_s;
    }
    void brokenPipelineRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, mentions);
        const Answer broken = this->translate(text, QStringLiteral("fi"), QStringLiteral("lv"));
        QCOMPARE(broken.responseStatus, 500);
        QVERIFY2(broken.details.contains(mentions), qPrintable(broken.details));
        QCOMPARE(this->translate(QStringLiteral("fine"), QStringLiteral("fi"), QStringLiteral("lv")).translation,
                 QStringLiteral("b:a:fine"));
    }

    // A long text goes in pieces: a short request for the same direction that comes
    // while a piece is in the pipeline is answered before the next piece. When the long
    // request's client goes mid-piece, its stages are stopped, the rest of its text is
    // never sent, and the next request gets a new pipeline.
    void abandonedLongJobStopped()
    {
        QFile::remove(m_standIns.filePath(QStringLiteral("log")));
        const auto engine = piecewiseStandIn();
        const auto longContext = std::make_shared<RequestContext>();
        auto longJob =
            startJob(*engine, u"One gate1 a. Two gate2 b. Three gate3 c. Four gate4 d. Five e."_s, longContext);
        QTRY_VERIFY_WITH_TIMEOUT(loggedAt(u"One gate1"_s) >= 0, 30000);
        const std::vector<pid_t> stages = engine->pipelineProcessIds(u"fi"_s, u"lv"_s);
        QCOMPARE(stages.size(), std::size_t(2));

        auto shortJob = startJob(*engine, u"short"_s, std::make_shared<RequestContext>(QDeadlineTimer(120000)));
        // Each piece waits for its gate: the short request passes at the first gap after
        // it came.
        const QStringList next{u"Two gate2"_s, u"Three gate3"_s, u"Four gate4"_s};
        for (qsizetype gate = 0; gate < next.size() && !isDone(shortJob); ++gate) {
            openGate(u"gate"_s + QString::number(gate + 1));
            QTRY_VERIFY_WITH_TIMEOUT(isDone(shortJob) || loggedAt(next[gate]) >= 0, 30000);
        }
        QVERIFY(isDone(shortJob));
        const JobEnd shortEnd = shortJob.get();
        QCOMPARE(shortEnd.refusal, QString());
        QCOMPARE(shortEnd.translation, u"b:a:short"_s);
        QVERIFY(!isDone(longJob));

        // The long request takes its next piece, waits at that piece's gate, and its client goes.
        const qsizetype shortAt = loggedAt(u"short"_s);
        QTRY_VERIFY_WITH_TIMEOUT(standInLog().size() > shortAt + 1, 30000);
        QVERIFY2(shortAt > 0 && standInLog()[shortAt + 1].contains(u"gate"_s), qPrintable(standInLog().join(u'|')));
        longContext->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(isDone(longJob), 30000);
        const JobEnd longEnd = longJob.get();
        QCOMPARE(longEnd.translation, QString());
        QVERIFY2(longEnd.refusal.contains(u"fin-lav was stopped: the request was cancelled"_s),
                 qPrintable(longEnd.refusal));
        QCOMPARE(loggedAt(u"Five"_s), -1);
        for (const pid_t pid : stages)
            QVERIFY(processGone(pid));

        QCOMPARE(engine->translate(u"after"_s, u"fi"_s, u"lv"_s), u"b:a:after"_s);
        QVERIFY(engine->pipelineProcessIds(u"fi"_s, u"lv"_s) != stages);
    }

    // A request that waits for a busy pipeline past its deadline is refused in words and
    // never sent; the request that holds the pipeline goes on.
    void waitPastDeadlineRefused()
    {
        QFile::remove(m_standIns.filePath(QStringLiteral("log")));
        const auto engine = piecewiseStandIn();
        const auto holderContext = std::make_shared<RequestContext>();
        auto holder = startJob(*engine, u"held gate9"_s, holderContext);
        QTRY_VERIFY_WITH_TIMEOUT(loggedAt(u"held gate9"_s) >= 0, 30000);

        auto late = startJob(*engine, u"late"_s, std::make_shared<RequestContext>(QDeadlineTimer(300)));
        QTRY_VERIFY_WITH_TIMEOUT(isDone(late), 30000);
        const JobEnd lateEnd = late.get();
        QCOMPARE(lateEnd.translation, QString());
        QCOMPARE(lateEnd.reason, RefusalReason::EngineSilent);
        QVERIFY2(lateEnd.refusal.contains(u"fin-lav is busy with other texts and could not take this one in time"_s),
                 qPrintable(lateEnd.refusal));
        QCOMPARE(loggedAt(u"late"_s), -1);

        QVERIFY(!isDone(holder));
        openGate(u"gate9"_s);
        QTRY_VERIFY_WITH_TIMEOUT(isDone(holder), 30000);
        QCOMPARE(holder.get().translation, u"b:a:held gate9"_s);
    }

    // A direction idle for its idle time is stopped, its processes gone; the next
    // request starts it again and is translated.
    void idleDirectionStopped()
    {
        ApertiumEngine::Options options;
        options.idleStop = std::chrono::milliseconds(200);
        ApertiumEngine engine(options);
        // The stop may come before the process ids are read on a busy machine: ask again.
        std::vector<pid_t> stages;
        for (int attempt = 0; attempt < 10 && stages.empty(); ++attempt) {
            QCOMPARE(engine.translate(kHello, u"en"_s, u"es"_s), kHelloSpanish);
            stages = engine.pipelineProcessIds(u"en"_s, u"es"_s);
        }
        QVERIFY(stages.size() > 5);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(stages.begin(), stages.end(), processGone), 60000);
        QVERIFY(engine.pipelineProcessIds(u"en"_s, u"es"_s).empty());

        QCOMPARE(engine.translate(kCatSpanish, u"es"_s, u"en"_s), kCatEnglish);
        QCOMPARE(engine.translate(kHello, u"en"_s, u"es"_s), kHelloSpanish);
    }

    // A request under way when the idle time passes keeps its stages and is answered;
    // they are stopped once it is over. Requests that come as a stop is due are all
    // answered, whichever comes first.
    void idleStopSparesRequests()
    {
        QFile::remove(m_standIns.filePath(QStringLiteral("log")));
        ApertiumEngine::Options options;
        options.modesFolder = m_standIns.filePath(QStringLiteral("modes"));
        options.baseTimeout = std::chrono::minutes(2);
        options.idleStop = std::chrono::milliseconds(200);
        auto engine = std::make_unique<ApertiumEngine>(options);

        auto held = startJob(*engine, u"held gate7"_s, std::make_shared<RequestContext>());
        QTRY_VERIFY_WITH_TIMEOUT(loggedAt(u"held gate7"_s) >= 0, 30000);
        const std::vector<pid_t> stages = engine->pipelineProcessIds(u"fi"_s, u"lv"_s);
        QCOMPARE(stages.size(), std::size_t(2));
        QTest::qWait(1000); // five idle times
        QVERIFY(!isDone(held));
        for (const pid_t pid : stages)
            QVERIFY(!processGone(pid));
        openGate(u"gate7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(isDone(held), 30000);
        const JobEnd end = held.get();
        QCOMPARE(end.refusal, QString());
        QCOMPARE(end.translation, u"b:a:held gate7"_s);
        QCOMPARE(standInLog().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(stages.begin(), stages.end(), processGone), 60000);

        options.idleStop = std::chrono::milliseconds(1);
        engine = std::make_unique<ApertiumEngine>(options);
        std::vector<std::future<JobEnd>> jobs;
        for (int i = 0; i < 24; ++i) {
            jobs.push_back(startJob(*engine, u"text "_s + QString::number(i), std::make_shared<RequestContext>()));
            if (i % 3 == 2)
                jobs.back().wait();
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const JobEnd end = jobs[i].get();
            QCOMPARE(end.refusal, QString());
            QCOMPARE(end.translation, u"b:a:text "_s + QString::number(i));
        }
    }

    // Detection, script conversion and dictionary lookups never wait behind the
    // pipelines or an online engine.
    void lanes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("quick");
        const QString translate = QLatin1String(kTranslatePath);
        QTest::newRow("detection") << QByteArray("GET") << QString::fromLatin1(kDetectPath)
                                   << QByteArray("v=1.0&q=Hello%20world") << true;
        QTest::newRow("sentence") << QByteArray("GET") << translate
                                  << QByteArray("v=1.0&q=Hello%20world.&langpair=en%7Ces") << false;
        QTest::newRow("sentence in the form")
            << QByteArray("POST") << u"/"_s << QByteArray("sl=en&tl=es&text=Hello%20world.") << false;
        QTest::newRow("script conversion") << QByteArray("GET") << translate
                                           << QByteArray("v=1.0&q=%E8%BD%AF%E4%BB%B6&langpair=zh-CN%7Czh-TW") << true;
        QTest::newRow("script conversion in the form")
            << QByteArray("POST") << u"/"_s << QByteArray("sl=zh-CN&tl=zh-TW&text=%E8%BD%AF%E4%BB%B6") << true;
        QTest::newRow("same language") << QByteArray("GET") << translate
                                       << QByteArray("v=1.0&q=Hello.&langpair=en%7Cen") << true;
        QTest::newRow("uncovered direction")
            << QByteArray("GET") << translate << QByteArray("v=1.0&q=Hello.&langpair=en%7Czz") << true;
        QTest::newRow("no source") << QByteArray("GET") << translate << QByteArray("v=1.0&q=Hello.&langpair=%7Ces")
                                   << true;
        QTest::newRow("not found") << QByteArray("GET") << u"/x"_s << QByteArray() << true;
    }
    void lanes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, fields);
        QFETCH(bool, quick);
        static const std::unique_ptr<ServiceEngines> engines = ServiceEngines::createDefault();
        ServiceRequest request{method, path, {}, {}};
        (method == "GET" ? request.query : request.body) = fields;
        QCOMPARE(PrepareServiceRequest(request, *engines).lane() == RequestLane::Quick, quick);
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
        for (const char* part : {"--listen", "--token-file", "X-Tramlex-Token", "apertium-eng-spa", "--offline-idle"})
            QVERIFY2(help.contains(QLatin1String(part)), qPrintable(help));
    }
};

QTEST_GUILESS_MAIN(TestApertium)
#include "tst_apertium.moc"
