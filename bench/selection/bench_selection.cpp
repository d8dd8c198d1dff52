// From the desktop-wide key to the translation painted in the target pane, with the window
// waiting hidden in the notification area, against the same key showing the window alone.
// Both runs start the key press the same way (xdotool through XTEST) and stop at the first
// paint that shows what was asked for; they alternate, after one warm-up each. Run it under
// an X server with a window manager and a notification area: bench/selection.sh does.
#include "desktop/desktopinterface.h"
#include "desktop/globalshortcut.h"
#include "shell/mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ends the loop at the first paint of the widget for which the condition holds.
class PaintWatch final : public QObject
{
public:
    PaintWatch(QWidget& widget, std::function<bool()> condition, QEventLoop& loop)
        : m_condition(std::move(condition)), m_loop(loop)
    {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_condition())
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit); // once this paint is done
        return false;
    }

private:
    std::function<bool()> m_condition;
    QEventLoop& m_loop;
};

void Select(const QString& text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("primary")});
    xclip.waitForStarted();
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    xclip.waitForFinished();
    QEventLoop settle; // the process that serves the selection takes it a moment later
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
}

void HideAndSettle(TFrm_Main& window)
{
    window.hide();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
}

// Milliseconds from the key press to the paint the watch waits for.
double PressAndWait(QWidget& watched, const std::function<bool()>& shows)
{
    QEventLoop loop;
    PaintWatch watch(watched, shows, loop);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+y")});
    loop.exec();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    TFrm_Main window;
    DesktopInterface desktop;
    desktop.setWindow(&window);
    window.show();
    Ui::TFrm_Main& ui = window.controls();

    bool translating = false;
    GlobalShortcut shortcut;
    if (!shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y))) {
        std::fprintf(stderr, "%s\n", qPrintable(shortcut.failure()));
        return 2;
    }
    QObject::connect(&shortcut, &GlobalShortcut::activated, &desktop, [&] {
        if (translating)
            desktop.TranslateSelection();
        else
            desktop.Show();
    });

    std::vector<double> bare, translated;
    for (int i = 0; i <= runs; ++i) {
        HideAndSettle(window);
        translating = false;
        const double shown = PressAndWait(window, [&] { return window.isVisible(); });

        HideAndSettle(window);
        Select(QStringLiteral("The dogs are eating %1 apples.").arg(i + 2));
        translating = true;
        const double done = PressAndWait(*ui.mm_des->viewport(), [&] { return !ui.mm_des->toPlainText().isEmpty(); });
        if (ui.mm_des->toPlainText().isEmpty()) {
            std::fprintf(stderr, "no translation arrived: %s\n", qPrintable(window.statusPanelText(1)));
            return 1;
        }
        if (i > 0) { // the first pair warms up (the offline engine starts then)
            bare.push_back(shown);
            translated.push_back(done);
        }
    }
    const double bareMedian = Median(bare), translatedMedian = Median(translated);
    std::printf("runs %d (medians, ms)\nwindow shown from the tray      %8.1f\nselection translated and shown  %8.1f\n"
                "ratio                           %8.2f\n",
                runs, bareMedian, translatedMedian, translatedMedian / bareMedian);
    return 0;
}
