// The reference for the start-up benchmark: the smallest Qt Widgets window with a status bar.
// With --cjk its status bar shows a Chinese text, so that it loads a CJK font as Tramlex's
// Chinese interface does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(605, 419);
    window.statusBar();
    if (app.arguments().contains(QStringLiteral("--cjk")))
        window.statusBar()->addWidget(new QLabel(QStringLiteral("中文界面")));
    window.show();
    return QApplication::exec();
}
