#include "shell/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tramlex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAMLEX_VERSION));
    // The display name stays empty: Qt would append it to every window title.
    QGuiApplication::setDesktopFileName(QStringLiteral(TRAMLEX_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("tramlex"), QIcon(QStringLiteral(":/pictures/tramlex.svg"))));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tramlex, a desktop translation assistant."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    TFrm_Main window;
    window.show();
    return QApplication::exec();
}
