#include "service/serviceoptions.h"

#include "service/servicetoken.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QUrl>

#include <cmath>

namespace {

const QString kListen = QStringLiteral("listen");
const QString kTokenFile = QStringLiteral("token-file");
const QString kToken = QStringLiteral("token");
const QString kDirections = QStringLiteral("directions");
const QString kUpstream = QStringLiteral("upstream");
const QString kUpstreamKeyFile = QStringLiteral("upstream-key-file");
const QString kUpstreamProxy = QStringLiteral("upstream-proxy");
const QString kOfflineIdle = QStringLiteral("offline-idle");
const QString kStdinControl = QStringLiteral("stdin-control");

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

} // namespace

void AddServiceOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Tramlex's offline translation service on its own: language detection, Simplified <-> Traditional\n"
        "Chinese, and every direction of the Apertium pairs installed on this machine (apt install\n"
        "apertium-eng-spa, ...), over HTTP with the JSON and web-form protocols the program speaks:\n"
        "  GET  /ajax/services/language/translate?v=1.0&q=TEXT&langpair=SRC%7CDST\n"
        "  GET  /ajax/services/language/detect?v=1.0&q=TEXT\n"
        "  POST /   (the translation form: sl, tl, text)\n"
        "  POST /tramlex/v1/translate, /tramlex/v1/detect   (JSON: text, source, target; answers in JSON lines)\n"
        "Every request must carry the token in the header X-Tramlex-Token; others are refused."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QString defaultIdle =
        QString::number(std::chrono::duration_cast<std::chrono::seconds>(ApertiumEngine::kDefaultIdleStop).count());
    parser.addOptions({
        QCommandLineOption(
            QStringList{QStringLiteral("l"), kListen},
            QStringLiteral("Address and port to listen on: 127.0.0.1:PORT (the default address; port 0 "
                           "takes a free one, printed at start), [::1]:PORT, or another address of this machine "
                           "to serve other machines."),
            QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:0")),
        QCommandLineOption(kTokenFile,
                           QStringLiteral("Read the token from FILE, which must be a regular file that only its "
                                          "owner (you or root) can read and write."),
                           QStringLiteral("FILE")),
        QCommandLineOption(kToken,
                           QStringLiteral("The token itself. Other users of this machine can see a command line: "
                                          "prefer --token-file."),
                           QStringLiteral("TOKEN")),
        QCommandLineOption(kStdinControl,
                           QStringLiteral("For the program that starts the service for itself: read the token and "
                                          "the online engine's settings as lines on the standard input, and exit "
                                          "when it closes.")),
        QCommandLineOption(kDirections,
                           QStringLiteral("List the installed offline translation directions, then the offline "
                                          "dictionaries' (marked \"words and phrases only\"), and exit.")),
        QCommandLineOption(kUpstream,
                           QStringLiteral("Send the directions no offline engine covers to this "
                                          "LibreTranslate-compatible server (http or https address)."),
                           QStringLiteral("URL")),
        QCommandLineOption(kUpstreamKeyFile,
                           QStringLiteral("Read the online server's API key from FILE, which must be a regular "
                                          "file that only its owner (you or root) can read and write."),
                           QStringLiteral("FILE")),
        QCommandLineOption(kUpstreamProxy, QStringLiteral("Reach the online server through this HTTP proxy."),
                           QStringLiteral("HOST:PORT")),
        QCommandLineOption(kOfflineIdle,
                           QStringLiteral("Stop an offline translation direction's programs after SECONDS without "
                                          "a request, which gives their memory back (some 200 MiB a direction); "
                                          "the next request starts them again (under half a second). 0 keeps "
                                          "them running. Default: %1.")
                               .arg(defaultIdle),
                           QStringLiteral("SECONDS"), defaultIdle),
    });
}

namespace {

// Where the token comes from (the control pipe, a file or the command line), and the
// token itself when it is given here; what is wrong with them, empty when nothing.
QString readToken(const QCommandLineParser& parser, ServiceOptions& options)
{
    if (options.stdinControl) {
        if (parser.isSet(kTokenFile) || parser.isSet(kToken))
            return QStringLiteral(
                "--stdin-control reads the token from the standard input: no --token-file or --token");
    } else if (parser.isSet(kTokenFile) == parser.isSet(kToken)) {
        return QStringLiteral("give the token with --token-file FILE (or --token TOKEN), one of the two");
    }
    if (parser.isSet(kTokenFile)) {
        QString error;
        const std::optional<QByteArray> read = ReadServiceTokenFile(parser.value(kTokenFile), &error);
        if (!read)
            return error;
        options.token = *read;
    } else if (parser.isSet(kToken)) {
        options.token = parser.value(kToken).trimmed().toUtf8();
        return ServiceTokenProblem(options.token);
    }
    return {};
}

} // namespace

std::variant<ServiceOptions, QString> ReadServiceOptions(const QCommandLineParser& parser)
{
    ServiceOptions options;
    if (parser.isSet(kDirections)) {
        options.listDirections = true;
        return options;
    }

    const std::optional<ListenAddress> listen = parseListen(parser.value(kListen));
    if (!listen)
        return QStringLiteral("--listen wants ADDRESS:PORT, such as 127.0.0.1:8080 or [::1]:8080");
    options.address = listen->address;
    options.port = listen->port;

    options.stdinControl = parser.isSet(kStdinControl);
    if (const QString problem = readToken(parser, options); !problem.isEmpty())
        return problem;

    bool idleOk = false;
    const double idleSeconds = parser.value(kOfflineIdle).toDouble(&idleOk);
    // Up to a year: a number of milliseconds that fits.
    if (!idleOk || !(idleSeconds >= 0 && idleSeconds <= 365.0 * 24 * 3600))
        return QStringLiteral("--offline-idle wants a number of seconds, such as 300 (0 keeps the programs running)");
    options.offlineIdle = std::chrono::milliseconds(std::llround(idleSeconds * 1000));

    if (!parser.isSet(kUpstream)) {
        if (parser.isSet(kUpstreamKeyFile) || parser.isSet(kUpstreamProxy))
            return QStringLiteral("--upstream-key-file and --upstream-proxy go with --upstream URL");
        return options;
    }
    OnlineEngineSettings upstream;
    upstream.kind = OnlineEngineKind::LibreTranslate;
    upstream.address = QUrl(parser.value(kUpstream));
    if (!upstream.address.isValid() || (upstream.address.scheme() != u"http" && upstream.address.scheme() != u"https"))
        return QStringLiteral("--upstream wants an http or https address");
    if (parser.isSet(kUpstreamKeyFile)) {
        QString error;
        const std::optional<QByteArray> key = ReadServiceTokenFile(parser.value(kUpstreamKeyFile), &error);
        if (!key)
            return QStringLiteral("--upstream-key-file: ") + error;
        upstream.secret = QString::fromUtf8(*key);
    }
    if (parser.isSet(kUpstreamProxy)) {
        const QString value = parser.value(kUpstreamProxy);
        const QString host = value.section(u':', 0, -2);
        bool ok = false;
        const uint port = value.section(u':', -1).toUInt(&ok);
        if (host.isEmpty() || !ok || port == 0 || port > 65535)
            return QStringLiteral("--upstream-proxy wants HOST:PORT");
        upstream.proxy = ProxyAddress{host, static_cast<quint16>(port), {}, {}};
    }
    options.upstream = std::move(upstream);
    return options;
}

std::variant<ServiceOptions, QString> ParseServiceOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddServiceOptions(parser);
    if (!parser.parse(arguments))
        return parser.errorText();
    return ReadServiceOptions(parser);
}
