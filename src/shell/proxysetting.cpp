#include "shell/proxysetting.h"

#include "ui_proxysetting.h"

#include "settings/proxystate.h"
#include "settings/settingsfile.h"
#include "settings/systemproxy.h"
#include "shell/errorreport.h"
#include "shell/interfacetexts.h"
#include "shell/messageboxes.h"
#include "shell/waitcursor.h"
#include "shell/windowplacement.h"
#include "translation/textutil.h"

#include <QEvent>
#include <QResizeEvent>
#include <QShowEvent>

TFrm_ProxySetting::TFrm_ProxySetting(ProxyState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TFrm_ProxySetting>()), m_state(state)
{
    m_ui->setupUi(this);
    // Neither button is pressed by Enter: typing in a box and pressing Enter stores nothing.
    m_ui->btn_ok->setAutoDefault(false);
    m_ui->btn_close->setAutoDefault(false);
    connect(m_ui->cb_IsProxy, &QCheckBox::toggled, this, &TFrm_ProxySetting::cb_IsProxyClick);
    connect(m_ui->cb_IsIeProxy, &QCheckBox::toggled, this, &TFrm_ProxySetting::cb_IsIeProxyClick);
    connect(m_ui->btn_ok, &QPushButton::clicked, this, &TFrm_ProxySetting::btn_okClick);
    connect(m_ui->btn_close, &QPushButton::clicked, this, &TFrm_ProxySetting::btn_closeClick);
    FormCreate();
}

TFrm_ProxySetting::~TFrm_ProxySetting() = default;

void TFrm_ProxySetting::FormCreate()
{
    // Centred on the whole screen at its fixed size; again with its frame once the
    // window manager has framed it.
    adjustSize();
    CentreOnPrimaryScreen(*this);
    new CentreOnceFramed(*this);
}

void TFrm_ProxySetting::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The dialog has a fixed size that the user cannot change: a new size comes from its
    // texts or the style settling after it was shown, and it stays centred.
    if (isVisible())
        CentreOnPrimaryScreen(*this);
}

void TFrm_ProxySetting::showEvent(QShowEvent* event)
{
    // The texts may have changed language, and so the size, since the dialog was created.
    adjustSize();
    CentreOnPrimaryScreen(*this);
    QDialog::showEvent(event);
}

void TFrm_ProxySetting::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

void TFrm_ProxySetting::InitData(bool aIsProxy, bool aIsIeProxy, const QString& aProxyServer, const QString& aProxyPort,
                                 const QString& aProxyUserName, const QString& aProxyPwd)
{
    m_ui->cb_IsProxy->setChecked(aIsProxy);
    m_ui->cb_IsIeProxy->setChecked(aIsIeProxy);
    m_ui->cb_IsIeProxy->setEnabled(m_ui->cb_IsProxy->isChecked());
    m_ui->edt_Server->setText(aProxyServer);
    m_ui->edt_Port->setText(aProxyPort);
    m_ui->edt_username->setText(aProxyUserName);
    m_ui->edt_pwd->setText(aProxyPwd);
}

void TFrm_ProxySetting::cb_IsProxyClick()
{
    m_ui->cb_IsIeProxy->setEnabled(m_ui->cb_IsProxy->isChecked());
}

void TFrm_ProxySetting::cb_IsIeProxyClick()
{
    if (!m_ui->cb_IsIeProxy->isChecked())
        return;
    QString system = UserSystemProxy();
    if (system.isEmpty())
        system = MachineSystemProxy();
    const ServerAndPort parts = SplitSystemProxy(system);
    m_ui->edt_Server->setText(parts.server);
    m_ui->edt_Port->setText(parts.port);
}

ProxyInput TFrm_ProxySetting::enteredSettings() const
{
    ProxyInput input;
    input.isProxy = m_ui->cb_IsProxy->isChecked();
    input.isIeProxy = m_ui->cb_IsIeProxy->isChecked();
    input.server = TrimControl(m_ui->edt_Server->text());
    input.port = TrimControl(m_ui->edt_Port->text());
    input.userName = TrimControl(m_ui->edt_username->text());
    input.password = TrimControl(m_ui->edt_pwd->text());
    return input;
}

void TFrm_ProxySetting::btn_okClick()
{
    // Errors are reported under the main window's title, as every error of the program.
    QWidget* reportWindow = parentWidget() ? parentWidget() : this;
    RunReportingErrors(reportWindow, [this] {
        const ProxyInput input = enteredSettings();
        {
            const WaitCursor wait;
            m_state.store(SettingsFilePath(), input);
        }
        const InterfaceTexts texts = InterfaceTexts::current();
        MessageBoxes::information(this, texts.TxtInformation, texts.TxtSetOk);
        m_state.apply();
        accept();
    });
}

void TFrm_ProxySetting::btn_closeClick()
{
    reject();
}
