#include "desktop/commandline.h"
#include "desktop/commandlinetranslation.h"
#include "desktop/desktopinterface.h"
#include "desktop/globalshortcut.h"
#include "desktop/selectionshortcut.h"
#include "desktop/singleinstance.h"
#include "shell/groupframestyle.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tramlex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAMLEX_VERSION));
    if (const std::optional<int> exitCode = AnswerHelpOrVersion(argc, argv))
        return *exitCode;
    if (AsksForTranslation(argc, argv))
        return TranslateFromCommandLine(argc, argv);

    QApplication app(argc, argv);
    // The display name stays empty: Qt would append it to every window title. The window
    // sets the program's icon once it is painted.
    QGuiApplication::setDesktopFileName(QStringLiteral(TRAMLEX_APP_ID));
    UseGroupFrameStyle();

    QCommandLineParser parser;
    AddProgramOptions(parser);
    parser.process(app); // an unknown option ends the program with its message
    const bool translateSelection = parser.isSet(QStringLiteral("translate-selection"));

    // One program per session: a later start hands its request to the first one and ends.
    DesktopInterface desktop;
    SingleInstance instance(desktop);
    if (!instance.claim()) {
        QString refusal;
        const auto request =
            translateSelection ? SingleInstance::Request::TranslateSelection : SingleInstance::Request::Show;
        if (instance.handOver(request, &refusal)) {
            if (refusal.isEmpty())
                return 0;
            std::fprintf(stderr, "%s\n", refusal.toUtf8().constData());
            return 1;
        }
    }

    TFrm_Main window;
    desktop.setWindow(&window);
    window.show();

    // The key is grabbed once the window stands painted.
    GlobalShortcut shortcut;
    QObject::connect(
        &window, &TFrm_Main::firstPainted, &shortcut,
        [&shortcut, &desktop, &window] { SetUpSelectionShortcut(shortcut, desktop, window); },
        Qt::SingleShotConnection);
    if (translateSelection)
        QTimer::singleShot(0, &desktop, &DesktopInterface::TranslateSelection);
    return QApplication::exec();
}
