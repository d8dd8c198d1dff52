#pragma once

#include "modaldriver.h"

#include "core/networkexchange.h"
#include "shell/mainwindow.h"
#include "shell/proxysetting.h"
#include "translation/translationsession.h"
#include "ui_mainwindow.h"
#include "ui_proxysetting.h"

#include <QNetworkProxy>

#include <functional>

// Opens the proxy dialog with the main window's proxy button and runs action on it once
// it is shown; a dialog the action leaves open is closed afterwards.
inline void WithProxyDialog(TFrm_Main& window, const std::function<void(TFrm_ProxySetting&)>& action)
{
    DriveModal<TFrm_ProxySetting>([&window] { window.controls().btn_proxy->click(); }, action);
}

// The proxy the main window's web-form requests go through, as its HTTP client takes it.
inline QNetworkProxy WebFormProxy(TFrm_Main& window)
{
    return NetworkProxyFor(window.findChild<TranslationSession*>()->webFormProxy());
}
