#include "desktop/selectedtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

QString SelectedText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        const QString selected = clipboard->text(QClipboard::Selection);
        if (!selected.trimmed().isEmpty())
            return selected;
    }
    return clipboard->text(QClipboard::Clipboard);
}

void WhenSelectionReadable(QWidget& window, std::function<void()> then, int timeoutMs)
{
    const bool waitForActivation =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !window.isActiveWindow();
    if (!waitForActivation) {
        QTimer::singleShot(0, &window, std::move(then));
        return;
    }
    // Whichever comes first: the window's activation or the deadline; once only.
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    auto context = new QObject(&window);
    const auto run = [pending, context] {
        if (*pending) {
            const std::function<void()> body = std::exchange(*pending, nullptr);
            context->deleteLater();
            body();
        }
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, context, [&window, run](QWindow* focused) {
        if (focused && focused == window.windowHandle())
            run();
    });
    QTimer::singleShot(timeoutMs, context, run);
}
