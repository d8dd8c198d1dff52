#include "shell/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tramlex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAMLEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tramlex, a desktop translation assistant."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    TFrm_Main window;
    window.show();
    return QApplication::exec();
}
