// tramlex --translate as a script runs it, with no display: what it prints where, and its
// exit code; by a session of its own, and through the program of this session on the
// (private) session bus, which it never starts.
#include "fakehttpserver.h"
#include "testenv.h"

#include "desktop/desktopbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the real program as a child process and checks its standard output, standard error and exit
// code. A test writes the settings file first, because the child reads it when it starts, then
// calls RunTramlex, which keeps the event loop turning so that the fakes in this process can
// answer the child. On the private bus the child finds either FakeProgram under the name from
// DesktopBus or no owner at all. The exit codes told apart are 0 for a translation, 1 for a
// translation that failed or was refused, and 2 for wrong options or input. The bus name is shared
// by all tests, so init() waits until it is free.
const QByteArray kEnglishInterface = "[Preferences]\nLanguage=en\n";
const QString kUsage = u"--translate <TEXT>"_s; // a line of the usage, in either language

enum class Bus
{
    None,    // the session bus address answers nothing
    Private, // the test's own session bus
};

struct Run
{
    // Stays -1 when the program did not start, ran out of time or crashed. No test expects -1, so
    // those cases fail at the exit code even where empty output is the expected output.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program as a script starts it: no display, the test's own user folders.
Run RunTramlex(const QStringList& arguments, const QByteArray& input, Bus bus,
               const QList<QPair<QString, QString>>& extraEnvironment = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as "offscreen", set for the test run, would let a GUI
    // start without a display and hide that the command line needs one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Bus::Private needs no branch, since the child then inherits the bus address of the test
    // itself.
    if (bus == Bus::None)
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s);
    // Inserted last, so a caller's value replaces an inherited one, as with LC_ALL and LANG in
    // longTextArrivesWhole().
    for (const auto& [name, value] : extraEnvironment)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(TRAMLEX_PROGRAM_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closes the channel once the input is written. A child reading its text from "-" waits for
    // the end of the input and would otherwise hang until the time limit.
    process.closeWriteChannel();
    // The event loop runs meanwhile: the fake services and the fake program answer.
    if (!finished.wait(240000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Run run;
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The program of this session as the bus shows it to others: its name and its object,
// on a connection of its own (so that it can go away), answering Translate as told.
class FakeProgram final : public QDBusVirtualObject
{
public:
    enum class Answer
    {
        Translation, // "<target>: <text>"
        Error,       // the error name and message given
        GoesAway,    // leaves the bus without answering
    };

    FakeProgram()
    {
        // No copy of the connection is kept: it closes once disconnected.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        // The object comes before the name. A caller that sees the name owned can then already
        // reach the object; in the other order an early call could find nothing at the path.
        bus.registerVirtualObject(DesktopBus::objectPath(), this);
        bus.interface()->registerService(DesktopBus::serviceName());
    }
    // Leaving the bus releases the name, which the next test's init() waits for. After
    // Answer::GoesAway the connection is already gone from Qt's list and this has nothing left to
    // do.
    ~FakeProgram() override { QDBusConnection::disconnectFromBus(kConnection); }

    Answer answer = Answer::Translation;
    QString errorName;
    QString errorMessage;
    // The Translate calls received, in order, whatever the answer was, so a test can check both
    // their number and their arguments.
    QList<QDBusMessage> calls;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves other messages to Qt. They are not recorded, so they cannot
        // disturb the count of Translate calls.
        if (message.interface() != DesktopBus::interfaceName() || message.member() != u"Translate"_s)
            return false;
        calls.append(message);
        const QList<QVariant> arguments = message.arguments();
        switch (answer) {
        case Answer::Translation:
            // The arguments are text, source and target. "Good morning" from "en" to "es" gives
            // "es: Good morning", which no real engine would produce, so the output shows who
            // translated.
            connection.send(
                message.createReply(QString(arguments.value(2).toString() + u": " + arguments.value(0).toString())));
            break;
        case Answer::Error:
            connection.send(message.createErrorReply(errorName, errorMessage));
            break;
        case Answer::GoesAway:
            // Queued, because the connection is still delivering this message and must not be
            // dropped from inside its own handler. No reply is sent; once the connection closes,
            // the bus itself reports to the caller that none will come.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QDBusConnection::disconnectFromBus(kConnection); },
                Qt::QueuedConnection);
            break;
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    static inline const QString kConnection = u"fake-program"_s;
};

// Asks over the test's own connection, not the one of FakeProgram, so it sees what another program
// would see. A failed query counts as no owner.
bool NameHasOwner()
{
    const QDBusReply<bool> owned =
        QDBusConnection::sessionBus().interface()->isServiceRegistered(DesktopBus::serviceName());
    return owned.isValid() && owned.value();
}

QByteArray ResultPage(const QString& translation)
{
    // Escaping comes first: done after the replacement, it would turn the <br> tags into visible
    // text. "a<b", a line break and "c" become "a&lt;b<br>c".
    QString markup = translation.toHtmlEscaped();
    markup.replace(u'\n', u"<br>"_s);
    return "<html><body><div id=gt-text-top><span id=result_box class=long_text>" + markup.toUtf8() +
           "</span></div><div id=gt-res-tools><div>Listen</div></div></body></html>";
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

public:
    // QTest calls this before it creates the application object, so the folders are set before Qt
    // or a child process can look them up.
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    // The bus handles the disconnection of the previous FakeProgram in its own time. Without the
    // wait, a test that expects no running program could still find the old name.
    void init() { QTRY_VERIFY(!NameHasOwner()); }

    // With no bus, by a session of its own: the built-in service's offline engines, the
    // interface language of the preferences, and options a script gets wrong.
    void answersAsAScriptExpects_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("errFirstLine"); // contains; stderr empty when exit code 0

        const QStringList enToEs{u"--from"_s, u"en"_s, u"--to"_s, u"es"_s};
        const QByteArray buenosDias = u"Buenos días\n"_s.toUtf8();
        QTest::newRow("offline English to Spanish")
            << QByteArray() << QStringList{u"--translate"_s, u"Good morning"_s} + enToEs << QByteArray() << 0
            << buenosDias << QString();
        // Two line breaks go in after the text and a single one comes out, the same output as for
        // a text given as an argument.
        QTest::newRow("standard input, one line break kept")
            << QByteArray() << QStringList{u"--translate"_s, u"-"_s} + enToEs << QByteArray("Good morning\n\n") << 0
            << buenosDias << QString();
        QTest::newRow("codes in any letter case")
            << QByteArray() << QStringList{u"--translate=Good morning"_s, u"--from=EN"_s, u"--to"_s, u"Es"_s}
            << QByteArray() << 0 << buenosDias << QString();

        const QStringList enToDe{u"--translate"_s, u"Hello, how are you?"_s, u"--from"_s, u"en"_s, u"--to"_s, u"de"_s};
        QTest::newRow("refused, Chinese interface")
            << QByteArray() << enToDe << QByteArray() << 1 << QByteArray()
            << u"已安装的引擎只能把英语的单词和短语译成德语，不能翻译整段文本；"_s;
        QTest::newRow("refused, English interface")
            << kEnglishInterface << enToDe << QByteArray() << 1 << QByteArray()
            << u"No installed engine translates texts from English into German, only single words"_s;

        // Adds a row for a wrong command line or input: exit code 2 and nothing on standard
        // output, with the given reason expected in the first line of standard error.
        const auto bad = [&](const char* name, const QByteArray& settings, const QStringList& arguments,
                             const QByteArray& input, const QString& reason) {
            QTest::newRow(name) << settings << arguments << input << 2 << QByteArray() << reason;
        };
        bad("no --to", kEnglishInterface, {u"--translate"_s, u"Good morning"_s, u"--from"_s, u"en"_s}, {}, u"(--to)"_s);
        bad("no --from", kEnglishInterface, {u"--translate"_s, u"Good morning"_s, u"--to"_s, u"es"_s}, {},
            u"(--from)"_s);
        bad("a code the catalogue lacks", kEnglishInterface,
            {u"--translate"_s, u"Good morning"_s, u"--from"_s, u"en"_s, u"--to"_s, u"xx"_s}, {},
            u"\"xx\" (--to) is not a language code; the codes are: ar, bg, zh, zh-CN"_s);
        // --translate stands last here, so no argument follows that could be taken for its text.
        bad("no text after --translate", kEnglishInterface, enToEs + QStringList{u"--translate"_s}, {},
            u"--translate"_s);
        // A text of nothing but white space counts as empty.
        bad("an empty text", kEnglishInterface, QStringList{u"--translate"_s, u" \n"_s} + enToEs, {},
            u"There is no text to translate."_s);
        bad("empty standard input", kEnglishInterface, QStringList{u"--translate"_s, u"-"_s} + enToEs, {},
            u"There is no text to translate."_s);
        // The byte E9 opens a three-byte sequence in UTF-8, and here the input ends right after
        // it.
        bad("standard input not UTF-8", kEnglishInterface, QStringList{u"--translate"_s, u"-"_s} + enToEs, "caf\xe9",
            u"The standard input is not UTF-8 text."_s);
        bad("an unknown option", kEnglishInterface,
            QStringList{u"--translate"_s, u"Good morning"_s, u"--colour"_s} + enToEs, {}, u"colour"_s);
        bad("a text of several words unquoted", kEnglishInterface,
            QStringList{u"--translate"_s, u"Good"_s, u"morning"_s} + enToEs, {}, u"\"morning\""_s);
        bad("no text, Chinese interface", QByteArray(), QStringList{u"--translate"_s, u""_s} + enToEs, {},
            u"没有要翻译的文本。"_s);
    }
    void answersAsAScriptExpects()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, errFirstLine);
        WriteSettingsFile(settings);

        const Run run = RunTramlex(arguments, input, Bus::None);
        QCOMPARE(run.out, out);
        const QString err = QString::fromUtf8(run.err);
        // Checked with the error text as the message, since a wrong exit code alone would not tell
        // what the program complained about.
        QVERIFY2(run.exitCode == exitCode, qPrintable(err));
        if (exitCode == 0)
            QVERIFY2(err.isEmpty(), qPrintable(err));
        else
            QVERIFY2(err.section(u'\n', 0, 0).contains(errFirstLine), qPrintable(err));
        if (exitCode == 1) // the sentence alone
            QCOMPARE(err.count(u'\n'), 1);
        if (exitCode == 2) // the reason, then the usage
            QVERIFY2(err.section(u'\n', 1).contains(kUsage), qPrintable(err));
    }

    // A long text goes to the web form in one request, and its whole translation comes
    // back as UTF-8 whatever the locale.
    void longTextArrivesWhole()
    {
        FakeHttpServer form;
        form.setHandler([](const FakeHttpServer::Request& request) {
            const qsizetype at = request.body.indexOf("&text=");
            // The 6 is the length of "&text=". Everything after it is taken as the text, so this
            // relies on the text being the last field of the body.
            const QString text = QString::fromUtf8(PercentDecoded(request.body.mid(at + 6)));
            // Upper case makes the reply differ from the request, so a program that merely echoed
            // its input would fail.
            return FakeHttpServer::page(ResultPage(text.toUpper()));
        });
        // Both services point to the same fake server, so the count of one request below also
        // rules out a request to the other service.
        WriteSettingsFile(ServicesSection(form.hostAndPort(), form.hostAndPort(), 120000));
        QString text;
        // Grows the text to at least 1,048,576 UTF-16 units. The numbered lines differ from each
        // other, so a lost or swapped piece changes the result.
        for (int line = 0; text.size() < 1024 * 1024; ++line)
            text += u"Line %1: good morning, día 日本語 — the weather is fine today.\n"_s.arg(line);
        // Drops the last line break, so the only one at the end of the output is the one the
        // program adds; hence the + 1 in the size below.
        text.chop(1);

        const Run run = RunTramlex({u"--translate"_s, u"-"_s, u"--from"_s, u"en"_s, u"--to"_s, u"es"_s}, text.toUtf8(),
                                   Bus::None, {{u"LC_ALL"_s, u"C"_s}, {u"LANG"_s, u"C"_s}});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(form.requests().size(), 1);
        QCOMPARE(form.requests().constFirst().method, QByteArray("POST"));
        // The size is compared first, so a cut-off output shows up as two numbers rather than as a
        // bare failure on a megabyte of text.
        QCOMPARE(run.out.size(), text.toUpper().toUtf8().size() + 1);
        QVERIFY(run.out == text.toUpper().toUtf8() + '\n');
    }

    // The program of this session translates when it owns its name on the bus; its own
    // errors reach standard error as it worded them, any other failure in words.
    void runningProgramTranslates_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err"); // the first line starts with it; stderr empty when exit code 0

        // Chinese although the interface is set to English: the program must pass the sentence on
        // and not word it anew. The line break added in the rows makes sure that nothing follows
        // it on the line.
        const QString busy = u"正在翻译，请稍候。"_s;
        QTest::newRow("translation") << int(FakeProgram::Answer::Translation) << QString() << 0
                                     << u"es: Good morning 日本\n"_s.toUtf8() << QString();
        QTest::newRow("busy") << int(FakeProgram::Answer::Error) << DesktopBus::busyError() << 1 << QByteArray()
                              << busy + u'\n';
        QTest::newRow("refused") << int(FakeProgram::Answer::Error) << DesktopBus::refusedError() << 1 << QByteArray()
                                 << busy + u'\n';
        // The fake sends the same Chinese sentence with this error too, yet the program's own
        // English sentence is expected: the error name decides, not the message.
        QTest::newRow("another error is not passed on")
            << int(FakeProgram::Answer::Error) << u"org.freedesktop.DBus.Error.AccessDenied"_s << 1 << QByteArray()
            << u"The Tramlex that is running did not answer"_s;
        QTest::newRow("the program goes away") << int(FakeProgram::Answer::GoesAway) << QString() << 1 << QByteArray()
                                               << u"The Tramlex that is running did not answer"_s;
    }
    void runningProgramTranslates()
    {
        QFETCH(int, answer);
        QFETCH(QString, errorName);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        WriteSettingsFile(kEnglishInterface);
        FakeProgram program;
        program.answer = FakeProgram::Answer(answer);
        program.errorName = errorName;
        program.errorMessage = u"正在翻译，请稍候。"_s;
        // The child must not start before the bus shows the name, or it would find nobody and
        // translate by itself.
        QTRY_VERIFY(NameHasOwner());

        const Run run = RunTramlex({u"--translate"_s, u"Good morning 日本"_s, u"--from"_s, u"en"_s, u"--to"_s, u"es"_s},
                                   {}, Bus::Private);
        QCOMPARE(run.out, out);
        QVERIFY2(run.exitCode == exitCode, run.err.constData());
        if (exitCode == 0)
            QVERIFY2(run.err.isEmpty(), run.err.constData());
        else
            QVERIFY2(QString::fromUtf8(run.err).startsWith(err), run.err.constData());
        QVERIFY(!run.err.contains("org.freedesktop"));
        QVERIFY2(run.err.count('\n') == (exitCode == 0 ? 0 : 1), run.err.constData());

        // Exactly one call, also after an error or a lost program: the request is not repeated.
        QCOMPARE(program.calls.size(), 1);
        const QDBusMessage& call = program.calls.constFirst();
        QCOMPARE(call.arguments(), (QList<QVariant>{u"Good morning 日本"_s, u"en"_s, u"es"_s}));
        QCOMPARE(call.path(), DesktopBus::objectPath());
    }

    // Nobody owns the name: the bus could start a program for it, but the translation is
    // made here and nothing is started.
    void nobodyRunningStartsNothing()
    {
        QTemporaryDir folder;
        const QString marker = folder.filePath(u"started"_s);
        // The session bus also looks for service files in this folder under the runtime directory.
        const QString services = qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/dbus-1/services"_s;
        QVERIFY(QDir().mkpath(services));
        const QString serviceFile = services + u'/' + DesktopBus::serviceName() + u".service"_s;
        // Started by the bus, this leaves the marker file as a trace and exits without taking the
        // name, so the name stays free for the run below.
        WriteBytes(serviceFile, "[D-BUS Service]\nName=" + DesktopBus::serviceName().toUtf8() +
                                    "\nExec=/bin/sh -c 'touch " + marker.toUtf8() + "; exit 1'\n");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage reload = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus"_s, u"ReloadConfig"_s);
        // Makes the bus read the new service file now instead of whenever it notices the change.
        QCOMPARE(bus.call(reload).type(), QDBusMessage::ReplyMessage);
        // The bus does start what the file names.
        (void)bus.interface()->startService(DesktopBus::serviceName());
        QTRY_VERIFY(QFile::exists(marker));
        // Removed before the run, so that a marker found afterwards can only come from a start
        // that the run caused.
        QVERIFY(QFile::remove(marker));

        WriteSettingsFile("");
        const Run run = RunTramlex({u"--translate"_s, u"Good morning"_s, u"--from"_s, u"en"_s, u"--to"_s, u"es"_s}, {},
                                   Bus::Private);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, u"Buenos días\n"_s.toUtf8());
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!NameHasOwner());
        // Taken away again so that the bus does not keep a command to start under this name for
        // later tests.
        QVERIFY(QFile::remove(serviceFile));
    }
};

// Guiless gives a QCoreApplication: the test needs an event loop for processes, sockets and D-Bus,
// but no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
