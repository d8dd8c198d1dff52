#include "desktop/commandlinetranslation.h"

#include "core/errors.h"
#include "desktop/commandline.h"
#include "desktop/desktopbus.h"
#include "settings/inifile.h"
#include "settings/preferences.h"
#include "settings/proxystate.h"
#include "settings/settingsfile.h"
#include "shell/interfacetexts.h"
#include "translation/networkmodule.h"
#include "translation/translationsession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>

#include <cstdio>
#include <optional>
#include <variant>

namespace {

// How long the program of this session may work on one text before the request is given
// up. A long text through an offline engine takes minutes; the wait lasts this long only
// while the program neither answers nor ends (when it ends, the bus says so at once).
constexpr int kRunningProgramAnswerMs = 10 * 60 * 1000;

// The interface language the user chose in the window: Chinese unless English was chosen,
// as the window starts.
void UseInterfaceLanguageOfPreferences()
{
    const Preferences preferences = ReadPreferences(IniFile::load(SettingsFilePath()));
    if (!preferences.english.value_or(false))
        InstallInterfaceTranslator(false);
}

// Whole, as UTF-8 whatever the locale; false when the stream would not take it.
bool Write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    return std::fflush(stream) == 0 && written;
}

// The translation from the program of this session, or nothing when none owns its name on
// the session bus. The program is never started through the bus: its name's owner is
// checked first, and the call itself starts nothing either.
std::optional<QString> AskRunningProgram(const TranslationOptions& options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(DesktopBus::serviceName());
    if (!running.isValid() || !running.value())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopBus::serviceName(), DesktopBus::objectPath(),
                                                       DesktopBus::interfaceName(), QStringLiteral("Translate"));
    call << options.text << options.sourceCode << options.targetCode;
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kRunningProgramAnswerMs);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
        reply.arguments().constFirst().metaType() == QMetaType::fromType<QString>())
        return reply.arguments().constFirst().toString();
    // The program's own errors are worded already, in its interface language.
    const QString error = reply.errorName();
    if (error == DesktopBus::busyError() || error == DesktopBus::refusedError() || error == DesktopBus::failedError() ||
        error == DesktopBus::unknownLanguageError())
        throw TramlexError(reply.errorMessage());
    if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")) {
        throw TramlexError(QCoreApplication::translate(
            "CommandLine",
            "The Tramlex that is running does not translate for other programs; quit it and try again."));
    }
    throw TramlexError(QCoreApplication::translate(
        "CommandLine", "The Tramlex that is running did not answer: it ended or stopped responding before the "
                       "translation was done."));
}

// The translation made in this process, as the window makes it: the same settings file,
// the same proxy, the built-in service for the services the settings leave unnamed.
QString TranslateHere(const TranslationOptions& options)
{
    TranslationSession session(SettingsFilePath());
    session.proxyState().load(session.settingsAtStart());
    session.begin();                        // the service starts while the proxy's password is read
    session.proxyState().waitForPassword(); // the request goes out once, with the password
    session.applyProxy();
    return session.client().translate(options.text, options.sourceCode, options.targetCode);
}

QString WithOneLineBreak(QString text)
{
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text + u'\n';
}

} // namespace

int TranslateFromCommandLine(int& argc, char* argv[])
{
    // A script reads one sentence on standard error: the libraries' own diagnostics (a
    // keyring or a bus that answers late, a socket closed at exit) stay out of it; only
    // critical ones get through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
    QCoreApplication app(argc, argv);
    UseInterfaceLanguageOfPreferences();

    QFile standardInput;
    (void)standardInput.open(stdin, QIODevice::ReadOnly);
    const auto read = ReadTranslationOptions(QCoreApplication::arguments(), standardInput);
    if (const QString* reason = std::get_if<QString>(&read)) {
        Write(stderr, *reason + u'\n' + u'\n' + ProgramUsage());
        return 2;
    }
    const TranslationOptions& options = std::get<TranslationOptions>(read);
    QString translation;
    try {
        std::optional<QString> answer = AskRunningProgram(options);
        translation = answer ? *std::move(answer) : TranslateHere(options);
    } catch (const TramlexError& e) {
        Write(stderr, e.message() + u'\n');
        return 1;
    } catch (const std::exception& e) {
        Write(stderr, QCoreApplication::translate("CommandLine", "The text could not be translated (%1).")
                              .arg(QString::fromLocal8Bit(e.what())) +
                          u'\n');
        return 1;
    }
    if (!Write(stdout, WithOneLineBreak(translation))) {
        Write(stderr,
              QCoreApplication::translate("CommandLine", "The translation could not be written to standard output.") +
                  u'\n');
        return 1;
    }
    return 0;
}
