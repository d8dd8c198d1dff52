// The online translation server behind the built-in service: a fake server of the
// same protocol on 127.0.0.1, reached through the service and from the window.
#include "fakehttpserver.h"
#include "proxydialogdriver.h"
#include "testenv.h"
#include "testwindow.h"

#include "networkmodule/serviceaccess.h"
#include "networkmodule/urlencode.h"
#include "service/builtinservice.h"
#include "service/engines.h"
#include "service/libretranslateengine.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "translation/onlineenginechoice.h"
#include "translation/serviceconnection.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowChineseSimplified = 3;
constexpr int kRowChineseTraditional = 4;
constexpr int kRowEnglish = 10;

// What a server of that protocol lists: English, Chinese, Hebrew and Norwegian, with
// no direction between Hebrew and Norwegian.
const QByteArray kLanguages = "[{\"code\":\"en\",\"name\":\"English\",\"targets\":[\"en\",\"zh\",\"he\",\"nb\"]},"
                              "{\"code\":\"zh\",\"name\":\"Chinese\",\"targets\":[\"en\",\"zh\"]},"
                              "{\"code\":\"he\",\"name\":\"Hebrew\",\"targets\":[\"en\",\"he\"]},"
                              "{\"code\":\"nb\",\"name\":\"Norwegian\",\"targets\":[\"en\",\"nb\"]}]";

QByteArray translated(const QString& text)
{
    QJsonObject reply;
    reply.insert(QLatin1String("translatedText"), text);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The server's first two answers: its languages and its front-end settings.
void serveLanguages(FakeHttpServer& server, const QByteArray& languages = kLanguages, int charLimit = -1)
{
    server.enqueue(FakeHttpServer::json(languages));
    server.enqueue(FakeHttpServer::json("{\"charLimit\":" + QByteArray::number(charLimit) + "}"));
}

QJsonObject bodyOf(const FakeHttpServer::Request& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QList<QByteArray> pathsOf(const FakeHttpServer& server)
{
    QList<QByteArray> paths;
    for (const auto& request : server.requests())
        paths.append(request.method + ' ' + request.path());
    return paths;
}

struct Answer
{
    QString translation;
    QString details;
    bool hasData = false;
};

OnlineEngineSettings upstreamAt(const FakeHttpServer& server, const QString& key = QString())
{
    OnlineEngineSettings settings;
    settings.kind = OnlineEngineKind::LibreTranslate;
    settings.address = QUrl(QStringLiteral("http://") + server.hostAndPort());
    settings.secret = key;
    return settings;
}

} // namespace

class TestUpstream : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private:
    // The built-in service with its offline engines and the online server last.
    struct Service
    {
        explicit Service(OnlineEngineSettings upstream)
        {
            auto engines = ServiceEngines::createDefault();
            online = CreateOnlineEngine(upstream);
            engines->setOnlineEngine(online);
            service = std::make_unique<BuiltInService>(std::move(engines));
            if (service->start())
                access = std::make_unique<BuiltInServiceAccess>(service->hostAndPort(), service->token());
        }

        // Through the JSON protocol, as the program asks.
        Answer translate(const QString& text, const QString& source, const QString& target)
        {
            const QUrl url(QStringLiteral("http://%1/ajax/services/language/translate?v=1.0&q=%2&langpair=%3%7C%4")
                               .arg(service->hostAndPort(), UrlEncode(text), source, target));
            const QJsonObject top = getJson(url);
            Answer answer;
            answer.hasData = top.value(QLatin1String("responseData")).isObject();
            answer.translation =
                top.value(QLatin1String("responseData")).toObject().value(QLatin1String("translatedText")).toString();
            answer.details = top.value(QLatin1String("responseDetails")).toString();
            return answer;
        }

        // Through the JSON detection protocol: the code found, or empty.
        QString detect(const QString& text)
        {
            const QUrl url(QStringLiteral("http://%1/ajax/services/language/detect?v=1.0&q=%2")
                               .arg(service->hostAndPort(), UrlEncode(text)));
            const QJsonObject top = getJson(url);
            return top.value(QLatin1String("responseData")).toObject().value(QLatin1String("language")).toString();
        }

        // The reply's JSON object; the event loop runs meanwhile, so the fake server on
        // this thread answers.
        QJsonObject getJson(const QUrl& url)
        {
            QNetworkReply* reply = access->get(QNetworkRequest(url));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            const QJsonObject top = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            return top;
        }

        std::shared_ptr<OnlineEngine> online;
        std::unique_ptr<BuiltInService> service;
        std::unique_ptr<BuiltInServiceAccess> access;
    };

    std::unique_ptr<TFrm_Main> m_window;

    static void chooseChineseToEnglish(Ui::TFrm_Main& ui)
    {
        ui.CB_Source->setCurrentIndex(kRowChineseSimplified + kFirstSourceLanguage);
        ui.CB_Des->setCurrentIndex(kRowEnglish);
    }

private Q_SLOTS:
    void init() { MessageBoxes::setCapturing(true); }
    void cleanup()
    {
        m_window.reset();
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    void directionServedOnline()
    {
        FakeHttpServer server;
        serveLanguages(server);
        server.enqueue(FakeHttpServer::json(translated(QStringLiteral("Software & mouse"))));
        Service service(upstreamAt(server, QStringLiteral("s3cret-key")));
        QVERIFY(service.access);

        const Answer answer =
            service.translate(QStringLiteral("软件和鼠标"), QStringLiteral("zh-CN"), QStringLiteral("en"));
        QVERIFY2(answer.hasData, qPrintable(answer.details));
        QCOMPARE(answer.translation, QStringLiteral("Software &amp; mouse")); // as the JSON service escapes it
        QCOMPARE(pathsOf(server), (QList<QByteArray>{"GET /languages", "GET /frontend/settings", "POST /translate"}));
        const auto& post = server.requests().at(2);
        QVERIFY(post.header("Content-Type").startsWith("application/json"));
        const QJsonObject body = bodyOf(post);
        QCOMPARE(body.value(QLatin1String("q")).toString(), QStringLiteral("软件和鼠标"));
        QCOMPARE(body.value(QLatin1String("source")).toString(), QStringLiteral("zh"));
        QCOMPARE(body.value(QLatin1String("target")).toString(), QStringLiteral("en"));
        QCOMPARE(body.value(QLatin1String("format")).toString(), QStringLiteral("text"));
        QCOMPARE(body.value(QLatin1String("api_key")).toString(), QStringLiteral("s3cret-key"));
        // The key goes with the translation only, and never into the service's token header.
        QVERIFY(!server.requests().at(0).target.contains("s3cret"));
        QVERIFY(post.header(BuiltInService::kTokenHeader).isNull());

        // The languages are asked for once; without a key none is sent.
        server.clearRequests();
        const Answer again =
            service.translate(QStringLiteral("我的鼠标坏了"), QStringLiteral("zh"), QStringLiteral("en"));
        QVERIFY(again.hasData);
        QCOMPARE(pathsOf(server), (QList<QByteArray>{"POST /translate"}));
    }

    // The key kept in the keyring arrives after start-up: a translation waits for it (up to
    // its deadline) instead of going out without it.
    void keyStillOnItsWayFromTheKeyring()
    {
        FakeHttpServer server;
        serveLanguages(server);
        server.enqueue(FakeHttpServer::json(translated(QStringLiteral("Hello"))));
        OnlineEngineSettings settings = upstreamAt(server);
        settings.timeoutMs = 3000;
        Service late(settings);
        QVERIFY(late.access);
        late.online->expectSecret();
        QTimer::singleShot(300, this, [&] { late.online->setSecret(QStringLiteral("late-key")); });
        const Answer answer =
            late.translate(QStringLiteral("我的鼠标坏了"), QStringLiteral("zh-CN"), QStringLiteral("en"));
        QVERIFY2(answer.hasData, qPrintable(answer.details));
        QCOMPARE(answer.translation, QStringLiteral("Hello"));
        QCOMPARE(bodyOf(server.requests().last()).value(QLatin1String("api_key")).toString(), u"late-key"_qs);

        // A keyring that never answers: the deadline passes, in words, and no text went out.
        FakeHttpServer silent;
        serveLanguages(silent);
        settings = upstreamAt(silent);
        settings.timeoutMs = 1000;
        Service never(settings);
        never.online->expectSecret();
        const Answer refused =
            never.translate(QStringLiteral("我的鼠标坏了"), QStringLiteral("zh-CN"), QStringLiteral("en"));
        QVERIFY(!refused.hasData);
        QVERIFY2(refused.details.contains(u"did not come from the desktop's keyring in time"_qs),
                 qPrintable(refused.details));
        QVERIFY(!pathsOf(silent).contains("POST /translate"));
    }

    void catalogueCodesAsTheServerSpellsThem_data()
    {
        QTest::addColumn<QByteArray>("languages");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("serverSource");
        QTest::addColumn<QString>("serverTarget");
        const QByteArray older = "[{\"code\":\"en\"},{\"code\":\"zh\"},{\"code\":\"zt\"},{\"code\":\"he\"},"
                                 "{\"code\":\"nb\"},{\"code\":\"tl\"}]";
        const QByteArray newer =
            "[{\"code\":\"en\",\"targets\":[\"zh-Hans\",\"zh-Hant\"]},"
            "{\"code\":\"zh-Hans\",\"targets\":[\"en\"]},{\"code\":\"zh-Hant\",\"targets\":[\"en\"]}]";
        QTest::newRow("zh-TW as zt") << older << u"zh-TW"_s << u"en"_s << u"zt"_s << u"en"_s;
        QTest::newRow("iw as he") << older << u"iw"_s << u"en"_s << u"he"_s << u"en"_s;
        QTest::newRow("no as nb") << older << u"en"_s << u"no"_s << u"en"_s << u"nb"_s;
        QTest::newRow("tl as tl") << older << u"tl"_s << u"en"_s << u"tl"_s << u"en"_s;
        QTest::newRow("zh-CN as zh-Hans") << newer << u"en"_s << u"zh-CN"_s << u"en"_s << u"zh-Hans"_s;
        QTest::newRow("zh-TW as zh-Hant") << newer << u"zh-TW"_s << u"en"_s << u"zh-Hant"_s << u"en"_s;
    }
    void catalogueCodesAsTheServerSpellsThem()
    {
        QFETCH(QByteArray, languages);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, serverSource);
        QFETCH(QString, serverTarget);
        FakeHttpServer server;
        serveLanguages(server, languages);
        server.enqueue(FakeHttpServer::json(translated(QStringLiteral("done"))));
        Service service(upstreamAt(server));
        const Answer answer = service.translate(QStringLiteral("A short text for the server."), source, target);
        QVERIFY2(answer.hasData, qPrintable(answer.details));
        const QJsonObject body = bodyOf(server.requests().last());
        QCOMPARE(body.value(QLatin1String("source")).toString(), serverSource);
        QCOMPARE(body.value(QLatin1String("target")).toString(), serverTarget);
        QVERIFY(!body.contains(QLatin1String("api_key")));
    }

    // A direction the server lacks is refused with the server named, and no text leaves.
    void directionTheServerLacks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("named");
        QTest::newRow("language unknown there") << u"ja"_s << u"en"_s << u"Japanese (ja) to English (en)"_s;
        QTest::newRow("no such pair there") << u"iw"_s << u"no"_s << u"Hebrew (iw) to Norwegian"_s;
        QTest::newRow("Traditional Chinese lacking") << u"zh-TW"_s << u"en"_s << u"(zh-TW) to English"_s;
    }
    void directionTheServerLacks()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, named);
        FakeHttpServer server;
        serveLanguages(server);
        Service service(upstreamAt(server));
        const Answer answer = service.translate(QStringLiteral("A secret text for the server."), source, target);
        QVERIFY(!answer.hasData);
        QVERIFY2(answer.details.startsWith(u"The translation server http://"_s + server.hostAndPort() +
                                           u" does not translate from "_s),
                 qPrintable(answer.details));
        QVERIFY2(answer.details.contains(named), qPrintable(answer.details));
        for (const auto& request : server.requests())
            QVERIFY(request.method == "GET" && !request.target.contains("secret"));
    }

    void serverErrorsInWords_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong key") << 403 << QByteArray("FORBIDDEN") << QByteArray("{\"error\":\"Invalid API key\"}")
                                   << u"refused the request: Invalid API key"_s;
        QTest::newRow("rate limit") << 429 << QByteArray("TOO MANY REQUESTS")
                                    << QByteArray("{\"error\":\"Slowdown: 30 per 1 minute\"}")
                                    << u"is limiting requests: Slowdown: 30 per 1 minute"_s;
        QTest::newRow("bad request") << 400 << QByteArray("BAD REQUEST")
                                     << QByteArray("{\"error\":\"zh is not supported\"}")
                                     << u"refused the request: zh is not supported"_s;
        QTest::newRow("server failure") << 500 << QByteArray("INTERNAL SERVER ERROR")
                                        << QByteArray("{\"error\":\"Cannot translate text: out of memory\"}")
                                        << u"failed: Cannot translate text: out of memory"_s;
        QTest::newRow("gateway page") << 502 << QByteArray("Bad Gateway") << QByteArray("<html>nginx</html>")
                                      << u"failed: Bad Gateway"_s;
        QTest::newRow("moved") << 301 << QByteArray("Moved Permanently") << QByteArray()
                               << u"sends its requests elsewhere"_s;
        QTest::newRow("no translation in the reply")
            << 200 << QByteArray("OK") << QByteArray("{\"text\":\"x\"}") << u"sent a reply without a translation"_s;
        QTest::newRow("reply over the limit")
            << 200 << QByteArray("OK") << "{\"translatedText\":\"" + QByteArray(5000, 'x') + "\"}"
            << u"sent a reply larger than 4 KiB"_s;
    }
    void serverErrorsInWords()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeHttpServer server;
        serveLanguages(server);
        FakeHttpServer::Reply reply = FakeHttpServer::json(body, status);
        reply.reason = reason;
        if (status == 301)
            reply.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://elsewhere.example/translate")));
        server.enqueue(reply);
        OnlineEngineSettings upstream = upstreamAt(server, QStringLiteral("wrong-key"));
        upstream.maxReplyBytes = 4096;
        Service service(upstream);
        const Answer answer =
            service.translate(QStringLiteral("Hello, my friend."), QStringLiteral("en"), QStringLiteral("zh-CN"));
        QVERIFY(!answer.hasData);
        QVERIFY2(answer.details.startsWith(u"The translation server http://"_s + server.hostAndPort() + u' '),
                 qPrintable(answer.details));
        QVERIFY2(answer.details.endsWith(expected) || answer.details.contains(expected), qPrintable(answer.details));
        QVERIFY(!answer.details.contains(QLatin1String("wrong-key")));
        QCOMPARE(server.requests().size(), 3); // redirects are not followed
    }

    void unreachableServer_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refused") << false << u"refused the connection"_s;
        QTest::newRow("silent") << true << u"did not answer within 1 seconds"_s;
    }
    void unreachableServer()
    {
        QFETCH(bool, hang);
        QFETCH(QString, expected);
        FakeHttpServer silent;
        FakeHttpServer::Reply never;
        never.hang = true;
        silent.setReply(never);
        OnlineEngineSettings upstream = upstreamAt(silent);
        if (!hang)
            upstream.address.setPort(ClosedLoopbackPort());
        upstream.timeoutMs = 1000;
        Service service(upstream);
        const Answer answer =
            service.translate(QStringLiteral("Hello, my friend."), QStringLiteral("en"), QStringLiteral("zh-CN"));
        QVERIFY(!answer.hasData);
        QVERIFY2(answer.details.startsWith(u"The translation server "_s + upstream.address.toString()),
                 qPrintable(answer.details));
        QVERIFY2(answer.details.endsWith(expected), qPrintable(answer.details));
    }

    // The proxy handed to the service carries the requests to the server; a proxy that
    // cannot be reached is named in the reason.
    void throughTheProxy()
    {
        FakeHttpServer proxy;
        serveLanguages(proxy);
        proxy.enqueue(FakeHttpServer::json(translated(QStringLiteral("via the proxy"))));
        OnlineEngineSettings upstream;
        upstream.kind = OnlineEngineKind::LibreTranslate;
        upstream.address = QUrl(QStringLiteral("http://translate.invalid:5000"));
        upstream.proxy = ProxyAddress{QStringLiteral("127.0.0.1"), proxy.port(), {}, {}};
        {
            Service service(upstream);
            const Answer answer =
                service.translate(QStringLiteral("Hello, my friend."), QStringLiteral("en"), QStringLiteral("zh"));
            QCOMPARE(answer.translation, u"via the proxy"_s);
            QCOMPARE(proxy.requests().first().target, QByteArray("http://translate.invalid:5000/languages"));
            QCOMPARE(proxy.requests().last().target, QByteArray("http://translate.invalid:5000/translate"));
        }

        const quint16 closedPort = ClosedLoopbackPort();
        upstream.proxy.port = closedPort;
        Service service(upstream);
        const Answer answer =
            service.translate(QStringLiteral("Hello, my friend."), QStringLiteral("en"), QStringLiteral("zh"));
        QVERIFY2(answer.details.startsWith(u"The translation server http://translate.invalid:5000 could not be "
                                           u"reached through the proxy 127.0.0.1:"_s +
                                           QString::number(closedPort)),
                 qPrintable(answer.details));
    }

    void offlineDirectionNeverGoesOnline()
    {
        FakeHttpServer server;
        serveLanguages(server);
        Service service(upstreamAt(server, QStringLiteral("key")));
        const Answer answer =
            service.translate(QStringLiteral("软件和鼠标"), QStringLiteral("zh-CN"), QStringLiteral("zh-TW"));
        QCOMPARE(answer.translation, QStringLiteral("軟體和滑鼠"));
        QVERIFY(server.requests().isEmpty());
    }

    // A server with a limit on the length of a text gets the text in pieces cut at line
    // breaks and sentence ends; the blanks between them stay as they were.
    void longTextInPieces()
    {
        FakeHttpServer server;
        serveLanguages(server, kLanguages, 24);
        for (const char* piece : {"Un.", "Deux trois.", "Quatre cinq six sept.", "Huit."})
            server.enqueue(FakeHttpServer::json(translated(QString::fromLatin1(piece))));
        Service service(upstreamAt(server));
        const QString text = QStringLiteral("One.\nTwo three. Four five six seven.\n\nEight.");
        const Answer answer = service.translate(text, QStringLiteral("en"), QStringLiteral("zh"));
        QVERIFY2(answer.hasData, qPrintable(answer.details));
        QCOMPARE(answer.translation, QStringLiteral("Un.\nDeux trois. Quatre cinq six sept.\n\nHuit."));
        QStringList sent;
        for (const auto& request : server.requests().mid(2))
            sent.append(bodyOf(request).value(QLatin1String("q")).toString());
        QCOMPARE(sent, (QStringList{u"One."_s, u"Two three."_s, u"Four five six seven."_s, u"Eight."_s}));
    }

    // The server is asked about a text's language only when the offline detector is
    // unsure, and its answer comes back in the catalogue's codes.
    void detectionAsksTheServerWhenUnsure()
    {
        FakeHttpServer server;
        server.setReply(FakeHttpServer::json("[{\"confidence\":87.5,\"language\":\"zt\"}]"));
        Service service(upstreamAt(server, QStringLiteral("key")));
        QCOMPARE(service.detect(QStringLiteral("Сегодня хорошая погода, и мы идём гулять в парк.")), u"ru"_s);
        QVERIFY(server.requests().isEmpty());

        QCOMPARE(service.detect(QStringLiteral("ok")), u"zh-TW"_s);
        QCOMPARE(pathsOf(server), (QList<QByteArray>{"POST /detect"}));
        const QJsonObject body = bodyOf(server.requests().first());
        QCOMPARE(body.value(QLatin1String("q")).toString(), u"ok"_s);
        QCOMPARE(body.value(QLatin1String("api_key")).toString(), u"key"_s);

        // A failing server leaves the offline answer, unsure as it is, standing.
        server.setReply(FakeHttpServer::json("{\"error\":\"Slowdown\"}", 429));
        QCOMPARE(service.detect(QStringLiteral("ok")), u"en"_s);
    }

    void settingsNameTheServer()
    {
        WriteSettingsFile("[Services]\nUpstreamUrl = http://127.0.0.1:5000/lt/\nUpstreamApiKey= abc \n"
                          "RequestTimeoutMs=5000\n");
        const IniFile ini = IniFile::load(SettingsFilePath());
        const ServiceSettings settings = LoadServiceSettings(ini);
        const StoredOnlineEngine online = ReadOnlineEngine(ini);
        QCOMPARE(online.choice.address, QStringLiteral("http://127.0.0.1:5000/lt/"));
        QCOMPARE(online.choice.engine, QStringLiteral("libretranslate"));
        QCOMPARE(online.storedSecret, QStringLiteral("abc"));
        OnlineEngineChoice known = online.choice;
        known.secret = online.storedSecret; // once the keyring or the file has given it
        const OnlineEngineSettings upstream = OnlineEngineSettingsFor(known, settings.requestTimeoutMs);
        QCOMPARE(upstream.kind, OnlineEngineKind::LibreTranslate);
        QCOMPARE(upstream.address, QUrl(QStringLiteral("http://127.0.0.1:5000/lt/")));
        QCOMPARE(upstream.secret, QStringLiteral("abc"));
        QCOMPARE(upstream.timeoutMs, 4000); // the user reads the server's time-out, not the program's
        QVERIFY(!upstream.proxy.isSet());
        QCOMPARE(OnlineEngineSettingsFor({}, kDefaultRequestTimeoutMs).timeoutMs, 29000);
        OnlineEngineChoice bare{u"libretranslate"_s, u"127.0.0.1:5000"_s, {}, {}, {}};
        QCOMPARE(OnlineEngineSettingsFor(bare, kDefaultRequestTimeoutMs).address,
                 QUrl(QStringLiteral("http://127.0.0.1:5000")));
        QCOMPARE(OnlineEngineSettingsFor({}, kDefaultRequestTimeoutMs).kind, OnlineEngineKind::None);
    }

    void serverAddressMustBeHttp()
    {
        OnlineEngineSettings upstream;
        upstream.address = QUrl(QStringLiteral("file:///etc/passwd"));
        LibreTranslateEngine engine(upstream);
        QVERIFY(engine.covers(QStringLiteral("en"), QStringLiteral("zh-CN")));
        try {
            engine.translate(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("zh-CN"));
            QFAIL("a file address was used");
        } catch (const EngineError& e) {
            QVERIFY2(e.message().contains(QLatin1String("is not an http or https address")), qPrintable(e.message()));
        }
    }

    // From the window, as a user with the server named in the settings file.
    void chineseToEnglishFromTheWindow()
    {
        FakeHttpServer server;
        serveLanguages(server);
        server.enqueue(FakeHttpServer::json(translated(QStringLiteral("Software and mouse"))));
        StartMainWindow(m_window, "[Services]\nUpstreamUrl=http://" + server.hostAndPort().toUtf8() + "\n");
        Ui::TFrm_Main& ui = m_window->controls();
        chooseChineseToEnglish(ui);
        ui.mm_Source->setPlainText(QStringLiteral("软件和鼠标"));
        ui.btn_Translate->click();
        QCOMPARE(ui.mm_des->toPlainText(), QStringLiteral("Software and mouse\n"));

        // The script conversion stays offline.
        server.clearRequests();
        ui.CB_Des->setCurrentIndex(kRowChineseTraditional);
        ui.btn_Translate->click();
        QVERIFY(ui.mm_des->toPlainText().contains(QStringLiteral("軟體和滑鼠")));
        QVERIFY(server.requests().isEmpty());
    }

    // A proxy the user sets while the program runs carries the online server's
    // requests from the next translation on, without a restart.
    void proxySetWhileTheProgramRuns()
    {
        FakeHttpServer proxy;
        serveLanguages(proxy);
        proxy.enqueue(FakeHttpServer::json(translated(QStringLiteral("via the proxy"))));
        StartMainWindow(m_window, "[Services]\nUpstreamUrl=http://translate.invalid:5000\n");
        WithProxyDialog(*m_window, [&](TFrm_ProxySetting& dialog) {
            auto& ui = dialog.controls();
            ui.cb_IsProxy->setChecked(true);
            ui.cb_IsIeProxy->setChecked(false);
            ui.edt_Server->setText(QStringLiteral("127.0.0.1"));
            ui.edt_Port->setText(QString::number(proxy.port()));
            QTest::mouseClick(ui.btn_ok, Qt::LeftButton);
        });
        QCOMPARE(MessageBoxes::takeCaptured().size(), 1); // "设置成功"

        Ui::TFrm_Main& ui = m_window->controls();
        chooseChineseToEnglish(ui);
        ui.mm_Source->setPlainText(QStringLiteral("我的鼠标坏了"));
        ui.btn_Translate->click();
        QCOMPARE(ui.mm_des->toPlainText(), QStringLiteral("via the proxy\n"));
        QCOMPARE(proxy.requests().size(), 3);
        QCOMPARE(proxy.requests().last().target, QByteArray("http://translate.invalid:5000/translate"));
    }

    void wrongKeyFromTheWindow()
    {
        FakeHttpServer server;
        serveLanguages(server);
        server.enqueue(FakeHttpServer::json("{\"error\":\"Invalid API key\"}", 403));
        StartMainWindow(m_window, "[Services]\nUpstreamUrl=http://" + server.hostAndPort().toUtf8() +
                                      "\nUpstreamApiKey=not-the-key\n");
        Ui::TFrm_Main& ui = m_window->controls();
        chooseChineseToEnglish(ui);
        ui.mm_Source->setPlainText(QStringLiteral("软件和鼠标"));
        ui.btn_Translate->click();
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
        // Worded in the interface language, the server named, the key nowhere.
        QVERIFY2(boxes.first().text.contains(u"翻译服务器 http://"_s + server.hostAndPort()) &&
                     boxes.first().text.contains(u"API 密钥"_s) && !boxes.first().text.contains(u"not-the-key"_s),
                 qPrintable(boxes.first().text));
        QVERIFY(ui.mm_des->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestUpstream)
#include "tst_upstream.moc"
