// tramlex-service: the program's built-in translation service run on its own, so that
// several desktops (or other programs that speak the same protocol) can share one.
#include "service/apertiumengine.h"
#include "service/builtinservice.h"
#include "service/engines.h"
#include "service/servicetoken.h"
#include "service/upstreamengine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QUrl>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

struct ListenAddress
{
    QHostAddress address;
    quint16 port = 0;
};

// "127.0.0.1:8080", "[::1]:8080", "localhost:8080", or a port alone (on 127.0.0.1).
std::optional<ListenAddress> parseListen(const QString& text)
{
    QString host = QStringLiteral("127.0.0.1");
    QString port = text;
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon >= 0) {
        host = text.left(colon);
        port = text.mid(colon + 1);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        else if (host.contains(u':'))
            return std::nullopt; // an IPv6 address needs its brackets
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number > 65535)
        return std::nullopt;
    ListenAddress listen;
    listen.port = static_cast<quint16>(number);
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        listen.address = QHostAddress(QHostAddress::LocalHost);
    else if (!listen.address.setAddress(host))
        return std::nullopt;
    return listen;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "tramlex-service: " << message << '\n';
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tramlex-service"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAMLEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tramlex's offline translation service on its own: language detection, Simplified <-> Traditional\n"
        "Chinese, and every direction of the Apertium pairs installed on this machine (apt install\n"
        "apertium-eng-spa, ...), over HTTP with the JSON and web-form protocols the program speaks:\n"
        "  GET  /ajax/services/language/translate?v=1.0&q=TEXT&langpair=SRC%7CDST\n"
        "  GET  /ajax/services/language/detect?v=1.0&q=TEXT\n"
        "  POST /   (the translation form: sl, tl, text)\n"
        "Every request must carry the token in the header X-Tramlex-Token; others are refused."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(
        QStringList{QStringLiteral("l"), QStringLiteral("listen")},
        QStringLiteral("Address and port to listen on: 127.0.0.1:PORT (the default address; port 0 "
                       "takes a free one, printed at start), [::1]:PORT, or another address of this machine "
                       "to serve other machines."),
        QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:0"));
    const QCommandLineOption tokenFileOption(
        QStringLiteral("token-file"),
        QStringLiteral("Read the token from FILE, which must be a regular file that only its owner (you or "
                       "root) can read and write."),
        QStringLiteral("FILE"));
    const QCommandLineOption tokenOption(
        QStringLiteral("token"),
        QStringLiteral("The token itself. Other users of this machine can see a command line: prefer "
                       "--token-file."),
        QStringLiteral("TOKEN"));
    const QCommandLineOption directionsOption(QStringLiteral("directions"),
                                              QStringLiteral("List the installed offline translation directions "
                                                             "and exit."));
    const QCommandLineOption upstreamOption(
        QStringLiteral("upstream"),
        QStringLiteral("Send the directions no offline engine covers to this LibreTranslate-compatible server "
                       "(http or https address)."),
        QStringLiteral("URL"));
    const QCommandLineOption upstreamKeyFileOption(
        QStringLiteral("upstream-key-file"),
        QStringLiteral("Read the online server's API key from FILE, which must be a regular file that only its "
                       "owner (you or root) can read and write."),
        QStringLiteral("FILE"));
    const QCommandLineOption upstreamProxyOption(
        QStringLiteral("upstream-proxy"),
        QStringLiteral("Reach the online server through this HTTP proxy."), QStringLiteral("HOST:PORT"));
    parser.addOptions({listenOption, tokenFileOption, tokenOption, directionsOption, upstreamOption,
                       upstreamKeyFileOption, upstreamProxyOption});
    parser.process(app);

    if (parser.isSet(directionsOption)) {
        QTextStream out(stdout);
        out << "zh|zh-CN\nzh|zh-TW\nzh-CN|zh\nzh-CN|zh-TW\nzh-TW|zh\nzh-TW|zh-CN\n";
        const QStringList directions = ApertiumEngine().Directions();
        for (const QString& direction : directions)
            out << direction << '\n';
        return 0;
    }

    const std::optional<ListenAddress> listen = parseListen(parser.value(listenOption));
    if (!listen)
        return fail(QStringLiteral("--listen wants ADDRESS:PORT, such as 127.0.0.1:8080 or [::1]:8080"));

    if (parser.isSet(tokenFileOption) == parser.isSet(tokenOption))
        return fail(QStringLiteral("give the token with --token-file FILE (or --token TOKEN), one of the two"));
    QByteArray token;
    if (parser.isSet(tokenFileOption)) {
        QString error;
        const std::optional<QByteArray> read = ReadServiceTokenFile(parser.value(tokenFileOption), &error);
        if (!read)
            return fail(error);
        token = *read;
    } else {
        token = parser.value(tokenOption).trimmed().toUtf8();
        if (const QString problem = ServiceTokenProblem(token); !problem.isEmpty())
            return fail(problem);
    }

    auto engines = ServiceEngines::CreateDefault();
    if (parser.isSet(upstreamOption)) {
        UpstreamSettings upstream;
        upstream.url = QUrl(parser.value(upstreamOption));
        if (!upstream.url.isValid() || (upstream.url.scheme() != u"http" && upstream.url.scheme() != u"https"))
            return fail(QStringLiteral("--upstream wants an http or https address"));
        if (parser.isSet(upstreamKeyFileOption)) {
            QString error;
            const std::optional<QByteArray> key = ReadServiceTokenFile(parser.value(upstreamKeyFileOption), &error);
            if (!key)
                return fail(QStringLiteral("--upstream-key-file: ") + error);
            upstream.apiKey = QString::fromUtf8(*key);
        }
        if (parser.isSet(upstreamProxyOption)) {
            const QString value = parser.value(upstreamProxyOption);
            const QString host = value.section(u':', 0, -2);
            bool ok = false;
            const uint port = value.section(u':', -1).toUInt(&ok);
            if (host.isEmpty() || !ok || port == 0 || port > 65535)
                return fail(QStringLiteral("--upstream-proxy wants HOST:PORT"));
            upstream.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port));
        }
        AddUpstreamEngine(*engines, upstream);
    } else if (parser.isSet(upstreamKeyFileOption) || parser.isSet(upstreamProxyOption)) {
        return fail(QStringLiteral("--upstream-key-file and --upstream-proxy go with --upstream URL"));
    }

    BuiltInService service(std::move(engines));
    service.SetToken(token);
    if (!service.Start(listen->address, listen->port))
        return fail(service.errorString());
    if (!listen->address.isLoopback()) {
        QTextStream(stderr) << "tramlex-service: serving other machines on " << service.hostAndPort()
                            << ": requests and their token travel unencrypted over HTTP\n";
    }
    QTextStream(stdout) << "Listening on " << service.hostAndPort() << Qt::endl;
    return QCoreApplication::exec();
}
