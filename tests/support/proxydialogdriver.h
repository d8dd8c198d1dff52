#pragma once

#include "shell/mainwindow.h"
#include "shell/proxysetting.h"
#include "ui_mainwindow.h"
#include "ui_proxysetting.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <functional>

// Opens the proxy dialog with the main window's proxy button and runs action on
// it once it is shown. A dialog the action leaves open is closed afterwards, so that a
// failed check cannot leave the test waiting in the modal loop.
inline void WithProxyDialog(TFrm_Main& window, const std::function<void(TFrm_ProxySetting&)>& action)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        QPointer<TFrm_ProxySetting> dialog = window.findChild<TFrm_ProxySetting*>();
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        action(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    window.controls().btn_proxy->click();
}

// The main window's web-form HTTP client.
inline QNetworkAccessManager& WebFormClient(TFrm_Main& window)
{
    return *window.findChild<QNetworkAccessManager*>(QStringLiteral("IdHTTP1"));
}
