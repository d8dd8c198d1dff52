#pragma once

#include "modaldriver.h"

#include "shell/mainwindow.h"
#include "shell/proxysetting.h"
#include "translation/translationsession.h"
#include "ui_mainwindow.h"
#include "ui_proxysetting.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <functional>

// Opens the proxy dialog with the main window's proxy button and runs action on it once
// it is shown; a dialog the action leaves open is closed afterwards.
inline void WithProxyDialog(TFrm_Main& window, const std::function<void(TFrm_ProxySetting&)>& action)
{
    DriveModal<TFrm_ProxySetting>([&window] { window.controls().btn_proxy->click(); }, action);
}

// The main window's web-form HTTP client.
inline QNetworkAccessManager& WebFormClient(TFrm_Main& window)
{
    return window.findChild<TranslationSession*>()->webFormHttp();
}
