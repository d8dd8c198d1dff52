#include "desktop/selectionshortcut.h"

#include "desktop/desktopinterface.h"
#include "desktop/globalshortcut.h"
#include "settings/shortcutsetting.h"
#include "shell/mainwindow.h"

#include <QGuiApplication>

void SetUpSelectionShortcut(GlobalShortcut& shortcut, DesktopInterface& desktop, TFrm_Main& window)
{
    QObject::connect(&shortcut, &GlobalShortcut::activated, &desktop, &DesktopInterface::TranslateSelection);
    const ShortcutSetting key = ReadTranslateSelectionShortcut(window.settingsAtStart());
    QString problem = key.warning;
    // Without a window system (tests, scripts) there is nobody to tell.
    if (!shortcut.setShortcut(key.sequence) && QGuiApplication::platformName() != u"offscreen")
        problem = shortcut.failure();
    if (!problem.isEmpty())
        window.setStatusPanelText(1, problem);
}
