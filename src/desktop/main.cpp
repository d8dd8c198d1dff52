#include "desktop/commandline.h"
#include "desktop/singleinstance.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tramlex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAMLEX_VERSION));
    if (const std::optional<int> exitCode = AnswerWithoutWindows(argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    // The display name stays empty: Qt would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral(TRAMLEX_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("tramlex"), QIcon(QStringLiteral(":/pictures/tramlex.svg"))));

    QCommandLineParser parser;
    AddProgramOptions(parser);
    parser.process(app); // an unknown option ends the program with its message

    // One program per session: a later start shows the first one's window and ends.
    SingleInstance instance;
    if (!instance.claim() && instance.handOver())
        return 0;

    TFrm_Main window;
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &TFrm_Main::N16Click);
    window.show();
    return QApplication::exec();
}
