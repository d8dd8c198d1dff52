#pragma once

#include "settings/proxysettings.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TFrm_ProxySetting;
}

// The proxy settings dialog: switch the web-form proxy on or off, take server and port
// from the system's proxy, or type server, port, user name and password. OK stores the
// settings (file and keyring), hands the new state to the main window, confirms and lets
// the main window apply it. The texts follow the interface language in force.
class TFrm_ProxySetting final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrm_ProxySetting)

public:
    // Where OK puts the new state: the main window keeps it, then applies it to its
    // web-form client.
    struct StateOwner
    {
        std::function<void(const ProxyInput&)> SaveProxyData;
        std::function<void()> ApplyProxyState;
    };

    explicit TFrm_ProxySetting(QWidget* parent = nullptr);
    ~TFrm_ProxySetting() override;

    Ui::TFrm_ProxySetting& controls() { return *ui; }
    void setStateOwner(StateOwner owner) { m_owner = std::move(owner); }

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

    std::unique_ptr<Ui::TFrm_ProxySetting> ui;
    StateOwner m_owner;
};

// The one dialog instance, empty whenever none exists.
extern QPointer<TFrm_ProxySetting> Frm_ProxySetting;
