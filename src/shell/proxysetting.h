#pragma once

#include "settings/proxysettings.h"

#include <QDialog>

#include <memory>

class ProxyState;

namespace Ui {
class TFrm_ProxySetting;
}

// The proxy settings dialog: switch the web-form proxy on or off, take server and port
// from the system's proxy, or type server, port, user name and password. OK stores the
// settings (file and keyring) into the program's proxy state, confirms, and has the state
// applied to every client that uses it. The texts follow the interface language in force.
class TFrm_ProxySetting final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrm_ProxySetting)

public:
    TFrm_ProxySetting(ProxyState& state, QWidget* parent);
    ~TFrm_ProxySetting() override;

    Ui::TFrm_ProxySetting& controls() { return *m_ui; }

    // Fills the controls from a proxy state, the port as text.
    void InitData(bool aIsProxy, bool aIsIeProxy, const QString& aProxyServer, const QString& aProxyPort,
                  const QString& aProxyUserName, const QString& aProxyPwd);

    // Handlers
    void cb_IsProxyClick();
    void cb_IsIeProxyClick();
    void btn_okClick();
    void btn_closeClick();

    // The settings as entered: check marks and trimmed texts.
    ProxyInput enteredSettings() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TFrm_ProxySetting> m_ui;
    ProxyState& m_state;
};
