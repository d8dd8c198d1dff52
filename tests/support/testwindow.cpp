#include "testwindow.h"

#include "testenv.h"

#include "translation/translationsession.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

void StartMainWindow(std::unique_ptr<TFrm_Main>& window, const std::optional<QByteArray>& settings)
{
    window.reset();
    if (settings)
        WriteSettingsFile(*settings);
    window = std::make_unique<TFrm_Main>();
    SetLocalModelServerPlaces(*window, {});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void SetLocalModelServerPlaces(TFrm_Main& window, const QList<LocalModelServer>& places)
{
    if (auto* session = window.findChild<TranslationSession*>()) // (none when the settings could not be read)
        session->setLocalModelServerPlaces(places);
}

void MinimiseFromFrame(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    handle->setWindowStates(handle->windowStates() | Qt::WindowMinimized);
    QTRY_VERIFY(window.isMinimized());
}

int RunUntilProgramEnds()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(20000);
    return QApplication::exec();
}
