#pragma once

#include "shell/mainwindow.h"
#include "translation/onlinesetup.h"

#include <QByteArray>
#include <QWidget>

#include <memory>
#include <optional>

// Starts the main window as a user starts the program: the window held is closed first,
// the settings file is written when given (else it stays as it is), then a new window is
// created, shown and waited for. Run the test's initMain() through IsolateUserFolders().
void StartMainWindow(std::unique_ptr<TFrm_Main>& window, const std::optional<QByteArray>& settings = std::nullopt);

// Where the window looks for model servers on this computer (none after StartMainWindow,
// so that one the developer runs stays out of the tests).
void SetLocalModelServerPlaces(TFrm_Main& window, const QList<LocalModelServer>& places);

// What the frame's minimise button does: the desktop minimises the native window and
// tells the widget afterwards.
void MinimiseFromFrame(QWidget& window);

// Runs the event loop until the program ends (0) or, should it not, gives up (2).
int RunUntilProgramEnds();
