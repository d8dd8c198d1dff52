// tramlex-service: the program's built-in translation service run on its own, so that
// several desktops (or other programs that speak the same protocol) can share one.
#include "service/builtinservice.h"
#include "service/controlchannel.h"
#include "service/engines.h"
#include "service/onlineengine.h"
#include "service/servicecontrol.h"
#include "service/serviceoptions.h"
#include "service/servicetoken.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>
#include <variant>

namespace {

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

    // Help, version and unreadable command lines end here, as the parser has them.
    QCommandLineParser parser;
    AddServiceOptions(parser);
    parser.process(app);
    const std::variant<ServiceOptions, QString> read = ReadServiceOptions(parser);
    if (const QString* refusal = std::get_if<QString>(&read))
        return fail(*refusal);
    const ServiceOptions& options = std::get<ServiceOptions>(read);

    auto engines = ServiceEngines::createDefault(options.offlineIdle);
    if (options.listDirections) {
        QTextStream out(stdout);
        const QStringList directions = engines->directions();
        for (const QString& direction : directions)
            out << direction << '\n';
        // The dictionaries' directions apart: a text there is looked up, not translated.
        const QStringList wordDirections = engines->wordAndPhraseDirections();
        for (const QString& direction : wordDirections)
            out << direction << "\twords and phrases only\n";
        return 0;
    }
    if (options.upstream)
        engines->setOnlineEngine(CreateOnlineEngine(*options.upstream));

    QByteArray token = options.token;
    if (options.stdinControl) {
        const std::optional<QByteArray> read = ControlChannel::readToken(STDIN_FILENO);
        if (!read)
            return fail(QStringLiteral("--stdin-control: the standard input gave no token"));
        token = *read;
        if (const QString problem = ServiceTokenProblem(token); !problem.isEmpty())
            return fail(problem);
    }
    BuiltInService service(std::move(engines));
    service.setToken(token);
    if (!service.start(options.address, options.port))
        return fail(service.errorString());
    if (!options.address.isLoopback()) {
        QTextStream(stderr) << "tramlex-service: serving other machines on " << service.hostAndPort()
                            << ": requests and their token travel unencrypted over HTTP\n";
    }
    const QByteArray listening = ServiceListeningLine(service.hostAndPort());
    std::fwrite(listening.constData(), 1, static_cast<size_t>(listening.size()), stdout);
    std::fflush(stdout);
    if (options.stdinControl) {
        // The program that started the service ends (or is killed): the service goes too.
        auto* control = new ControlChannel(STDIN_FILENO, service.engines(), &app);
        QObject::connect(control, &ControlChannel::closed, &app, &QCoreApplication::quit);
    }
    return QCoreApplication::exec();
}
