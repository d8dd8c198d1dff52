#include "desktop/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

void AddProgramOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Tramlex, a desktop translation assistant."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        QCommandLineOption(QStringLiteral("translate-selection"),
                           QStringLiteral("Show the window and translate the text selected in any program.")));
}

std::optional<int> AnswerWithoutWindows(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    AddProgramOptions(parser);
    const auto print = [](FILE* stream, const QString& text) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    };
    // Other options, Qt's own among them (-style, -platform …), are judged once the
    // application has taken its own: an error here is not final.
    (void)parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application object the parser cannot name the program.
        print(stdout,
              parser.helpText().replace(QLatin1String("<executable_name>"), QCoreApplication::applicationName()));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}
