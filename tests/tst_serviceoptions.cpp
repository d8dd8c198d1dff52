// tramlex-service's command line: the options it takes, the words of each refusal, and
// the directions it lists.
#include "service/apertiumengine.h"
#include "service/engines.h"
#include "service/openccengine.h"
#include "service/serviceoptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <variant>

namespace {

// A failed check returns from this helper alone: the test is marked failed, but the calling
// function goes on to its next line.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    file.write(content);
    file.close();
    // The mode is set last and explicitly, because the mode a new file gets depends on the umask,
    // while the refusals quote exact modes. It also lets directionsFromTheEngines ask for files
    // that their owner may only read, once the content is in them.
    QVERIFY(file.setPermissions(permissions));
}

// The options of a command line given without the program; "@name" stands for a file
// of that name in folder.
std::variant<ServiceOptions, QString> parse(QStringList arguments, const QTemporaryDir& folder)
{
    // The list was taken by value, so the replacements stay out of the test row it came from.
    for (QString& argument : arguments) {
        // With the folder /tmp/x, "@token" becomes "/tmp/x/token". The fixed names let the data
        // rows be written without knowing the temporary path.
        if (argument.startsWith(u'@'))
            argument = folder.filePath(argument.mid(1));
    }
    return ParseServiceOptions(QStringList{QStringLiteral("tramlex-service")} + arguments);
}

// "address port token | url key proxyhost:proxyport", or "directions".
QString summary(const ServiceOptions& options)
{
    // Nothing else is compared for a listing, so a row with --directions expects this one word
    // whatever other options it carries.
    if (options.listDirections)
        return QStringLiteral("directions");
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(options.address.toString())
                       .arg(options.port)
                       .arg(QString::fromUtf8(options.token));
    if (options.upstream) {
        const OnlineEngineSettings& upstream = *options.upstream;
        // Both values go in with a single arg call, so a percent sign in the address is not taken
        // for a place to fill. Without a key the second place is empty, and " direct" after it
        // gives the two spaces in the "online server" row.
        text += QStringLiteral(" | %1 %2").arg(upstream.address.toString(), upstream.secret);
        if (upstream.proxy.isSet())
            text += QStringLiteral(" %1:%2").arg(upstream.proxy.host).arg(upstream.proxy.port);
        else
            text += QStringLiteral(" direct");
    }
    // Shown when it differs from the default, so that rows which leave the idle time alone need
    // not know that default. The option counts in seconds and the text in milliseconds: 0.2
    // becomes "idle 200ms".
    if (options.offlineIdle != ApertiumEngine::kDefaultIdleStop)
        text += QStringLiteral(" idle %1ms").arg(options.offlineIdle.count());
    if (options.stdinControl)
        text += QStringLiteral(" stdin-control");
    return text;
}

} // namespace

// Two tables drive the parser through parse(). It gives back either the options, which accepted()
// flattens with summary() into one comparable line, or a refusal, which refused() compares word
// for word. A change to the wording of a message therefore needs the same change in
// refused_data().
class TestServiceOptions : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is then removed with its files. The rows share the
    // three files written in initTestCase and don't change them.
    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // The line end is part of the file but not of the token: the "token file" row expects
        // "s3cret-token" without it.
        writeFile(m_folder.filePath(QStringLiteral("token")), "s3cret-token\n", ownerOnly);
        // Blanks on both sides and a line end, while the row that uses this file expects plain
        // "online-key".
        writeFile(m_folder.filePath(QStringLiteral("key")), " online-key \n", ownerOnly);
        // Read and write for the owner plus read for others makes mode 0604, the number quoted by
        // the refusals that use this file.
        writeFile(m_folder.filePath(QStringLiteral("open")), "token\n", ownerOnly | QFile::ReadOther);
    }

    void accepted_data()
    {
        // The column names and types must match the QFETCH calls in accepted(), or the fetch stops
        // the test.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("options");
        QTest::newRow("token, default address") << QStringList{"--token", "abc"} << "127.0.0.1 0 abc";
        QTest::newRow("token trimmed") << QStringList{"--token", " abc "} << "127.0.0.1 0 abc";
        QTest::newRow("token file") << QStringList{"--token-file", "@token"} << "127.0.0.1 0 s3cret-token";
        QTest::newRow("port alone") << QStringList{"--listen", "8080", "--token", "a"} << "127.0.0.1 8080 a";
        QTest::newRow("IPv6 in brackets") << QStringList{"-l", "[::1]:9000", "--token", "a"} << "::1 9000 a";
        QTest::newRow("localhost") << QStringList{"--listen", "LocalHost:80", "--token", "a"} << "127.0.0.1 80 a";
        QTest::newRow("every address") << QStringList{"--listen", "0.0.0.0:5000", "--token", "a"} << "0.0.0.0 5000 a";
        QTest::newRow("online server") << QStringList{"--token", "a", "--upstream", "https://translate.example/base"}
                                       << "127.0.0.1 0 a | https://translate.example/base  direct";
        QTest::newRow("online server with key and proxy")
            << QStringList{"--token",
                           "a",
                           "--upstream",
                           "http://127.0.0.1:5000",
                           "--upstream-key-file",
                           "@key",
                           "--upstream-proxy",
                           "proxy.example:3128"}
            << "127.0.0.1 0 a | http://127.0.0.1:5000 online-key proxy.example:3128";
        QTest::newRow("offline idle time")
            << QStringList{"--token", "a", "--offline-idle", "0.2"} << "127.0.0.1 0 a idle 200ms";
        QTest::newRow("offline programs kept running")
            << QStringList{"--token", "a", "--offline-idle", "0"} << "127.0.0.1 0 a idle 0ms";
        QTest::newRow("token on the standard input") << QStringList{"--stdin-control"} << "127.0.0.1 0  stdin-control";
        QTest::newRow("directions need nothing else") << QStringList{"--directions"} << "directions";
        // A --listen value without a port and a proxy without an online server are kinds of
        // mistakes that refused_data() expects to be refused. Here they must not matter, since the
        // listing is asked for.
        QTest::newRow("directions before any check")
            << QStringList{"--directions", "--listen", "nowhere", "--upstream-proxy", "x"} << "directions";
    }
    void accepted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, options);
        const auto parsed = parse(arguments, m_folder);
        // Null when the options were accepted. Asking this way lets the next line report the
        // refusal's own words, where std::get on the wrong alternative would throw.
        const QString* refusal = std::get_if<QString>(&parsed);
        // The message may be built even when the check passes, so it must not read through a null
        // refusal.
        QVERIFY2(!refusal, qPrintable(refusal ? *refusal : QString()));
        QCOMPARE(summary(std::get<ServiceOptions>(parsed)), options);
    }

    void refused_data()
    {
        // The expected messages carry full paths, which differ from run to run. This is the same
        // path that parse() makes of "@open".
        const QString tokenFile = m_folder.filePath(QStringLiteral("open"));
        const QString missing = m_folder.filePath(QStringLiteral("missing"));
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal");
        const QString listen = QStringLiteral("--listen wants ADDRESS:PORT, such as 127.0.0.1:8080 or [::1]:8080");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
        // A negative number, a word, and a number that can be read but is too large share one
        // refusal.
        for (const char* idle : {"-1", "soon", "1e12"}) {
            QTest::addRow("offline idle time %s", idle)
                << QStringList{"--token", "a", "--offline-idle", idle}
                << "--offline-idle wants a number of seconds, such as 300 (0 keeps the programs running)";
        }
        QTest::newRow("option without its value") << QStringList{"--token"} << "Missing value after '--token'.";
        // "::1:80" is a valid IPv6 address by itself, so without brackets nothing tells where the
        // port would begin.
        QTest::newRow("IPv6 without brackets") << QStringList{"--listen", "::1:80", "--token", "a"} << listen;
        // One more than 65535, the highest port there is.
        QTest::newRow("port too large") << QStringList{"--listen", "127.0.0.1:65536", "--token", "a"} << listen;
        QTest::newRow("host name") << QStringList{"--listen", "example.org:80", "--token", "a"} << listen;
        QTest::newRow("no token") << QStringList{}
                                  << "give the token with --token-file FILE (or --token TOKEN), one of the two";
        QTest::newRow("two tokens") << QStringList{"--token", "a", "--token-file", "@token"}
                                    << "give the token with --token-file FILE (or --token TOKEN), one of the two";
        // Blanks around a token are trimmed, as accepted_data() shows, but one inside it is
        // refused.
        QTest::newRow("token with a space")
            << QStringList{"--token", "a b"} << "the token may hold only printable ASCII characters without spaces";
        // The option was given, but trimming leaves nothing of its value, so the words differ from
        // those for no token at all.
        QTest::newRow("empty token") << QStringList{"--token", " "} << "the token is empty";
        QTest::newRow("token twice with the standard input")
            << QStringList{"--stdin-control", "--token", "a"}
            << "--stdin-control reads the token from the standard input: no --token-file or --token";
        QTest::newRow("token file others can read")
            << QStringList{"--token-file", "@open"}
            << QStringLiteral("token file %1: its group or other users may use it (mode 0604); make it owner-only: "
                              "chmod 600")
                   .arg(tokenFile);
        // The end of this message is the wording Unix systems give for the error.
        QTest::newRow("missing token file") << QStringList{"--token-file", "@missing"}
                                            << QStringLiteral("token file %1: No such file or directory").arg(missing);
        // A complete command line by itself, so a refusal in the rows built on it comes from what
        // they add.
        const QStringList online{"--token", "a", "--upstream", "http://translate.example"};
        QTest::newRow("online server not http") << QStringList{"--token", "a", "--upstream", "file:///etc/passwd"}
                                                << "--upstream wants an http or https address";
        QTest::newRow("online key file others can read")
            << online + QStringList{"--upstream-key-file", "@open"}
            << QStringLiteral("--upstream-key-file: token file %1: its group or other users may use it (mode 0604); "
                              "make it owner-only: chmod 600")
                   .arg(tokenFile);
        QTest::newRow("proxy without a port")
            << online + QStringList{"--upstream-proxy", "proxy.example"} << "--upstream-proxy wants HOST:PORT";
        QTest::newRow("proxy without a host")
            << online + QStringList{"--upstream-proxy", ":3128"} << "--upstream-proxy wants HOST:PORT";
        QTest::newRow("proxy on port 0") << online + QStringList{"--upstream-proxy", "proxy.example:0"}
                                         << "--upstream-proxy wants HOST:PORT";
        // The proxy value is well formed, which leaves the absent --upstream as the one reason to
        // refuse.
        QTest::newRow("proxy without an online server")
            << QStringList{"--token", "a", "--upstream-proxy", "127.0.0.1:3128"}
            << "--upstream-key-file and --upstream-proxy go with --upstream URL";
        QTest::newRow("key file without an online server")
            << QStringList{"--token", "a", "--upstream-key-file", "@key"}
            << "--upstream-key-file and --upstream-proxy go with --upstream URL";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        const auto parsed = parse(arguments, m_folder);
        // Checked first because std::get below would throw if the options had been accepted.
        QVERIFY(std::holds_alternative<QString>(parsed));
        QCOMPARE(std::get<QString>(parsed), refusal);
    }

    // --directions lists what the engines cover: the Chinese conversions, then the
    // offline pairs found.
    void directionsFromTheEngines()
    {
        // A folder of its own, so that the modes found are the three written here.
        QTemporaryDir modes;
        // The codes are expected back in their short form: eng-spa as en|es and dan-nob as da|no.
        // eng-xyz is expected to give no direction.
        for (const char* name : {"eng-spa", "dan-nob", "eng-xyz"})
            writeFile(modes.filePath(QLatin1String(name) + QLatin1String(".mode")), "lt-proc x\n", QFile::ReadOwner);
        ApertiumEngine::Options options;
        options.modesFolder = modes.path();
        ServiceEngines engines;
        engines.addTranslationEngine(std::make_unique<OpenCcEngine>(std::make_shared<OpenCcConverters>()));
        engines.addTranslationEngine(std::make_unique<ApertiumEngine>(options));
        // The engine added first comes first, with its 3 × 2 = 6 ways between zh, zh-CN and zh-TW.
        // The offline pairs don't follow the order in which the files were written: da|no stands
        // before en|es.
        QCOMPARE(engines.directions(), (QStringList{"zh|zh-CN", "zh|zh-TW", "zh-CN|zh", "zh-CN|zh-TW", "zh-TW|zh",
                                                    "zh-TW|zh-CN", "da|no", "en|es"}));
    }
};

// Needs no display, since this main creates an application object without a GUI.
QTEST_GUILESS_MAIN(TestServiceOptions)
#include "tst_serviceoptions.moc"
