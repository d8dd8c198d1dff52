#include "shell/translationservices.h"

#include "ui_translationservices.h"

#include "settings/inifile.h"
#include "settings/proxystate.h"
#include "shell/errorreport.h"
#include "shell/interfacetexts.h"
#include "shell/messageboxes.h"
#include "shell/waitcursor.h"
#include "shell/windowplacement.h"
#include "translation/onlinesetup.h"
#include "translation/textutil.h"
#include "translation/translationsession.h"

#include <QEvent>
#include <QFuture>
#include <QShowEvent>

TFrm_TranslationServices::TFrm_TranslationServices(TranslationSession& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TFrm_TranslationServices>()), m_session(session)
{
    ui->setupUi(this);
    m_engines.push_back({QString(), ui->rb_Offline, ui->page_Offline, nullptr, nullptr, nullptr});
    for (const OnlineEngineType& type : OnlineEngineTypes())
        m_engines.push_back(controlsOf(type));
    for (const EngineControls& engine : m_engines) {
        connect(engine.choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                engineChanged();
        });
        for (QLineEdit* field : {engine.address, engine.account, engine.secret}) {
            if (field)
                connect(field, &QLineEdit::textChanged, this, &TFrm_TranslationServices::updateWhere);
        }
    }
    connect(ui->btn_Test, &QPushButton::clicked, this, &TFrm_TranslationServices::btn_TestClick);
    connect(ui->btn_ok, &QPushButton::clicked, this, &TFrm_TranslationServices::btn_okClick);
    connect(ui->btn_cancel, &QPushButton::clicked, this, &TFrm_TranslationServices::btn_cancelClick);
    fillFrom(session);
    engineChanged();
    adjustSize();
    CentreOnPrimaryScreen(*this);
    new CentreOnceFramed(*this);
}

TFrm_TranslationServices::~TFrm_TranslationServices() = default;

TFrm_TranslationServices::EngineControls TFrm_TranslationServices::controlsOf(const OnlineEngineType& type) const
{
    // The page holds an edit for each value the engine's row asks for: the address of an
    // engine named by it, the account and the secret it needs or takes.
    EngineControls page;
    switch (type.kind) {
    case OnlineEngineKind::LibreTranslate:
        page = {{}, ui->rb_LibreTranslate, ui->page_LibreTranslate, ui->edt_LtAddress, nullptr, ui->edt_LtKey};
        break;
    case OnlineEngineKind::MyMemory:
        page = {{}, ui->rb_MyMemory, ui->page_MyMemory, nullptr, ui->edt_MmEmail, nullptr};
        break;
    case OnlineEngineKind::DeepL:
        page = {{}, ui->rb_DeepL, ui->page_DeepL, nullptr, nullptr, ui->edt_DeepLKey};
        break;
    case OnlineEngineKind::Baidu:
        page = {{}, ui->rb_Baidu, ui->page_Baidu, nullptr, ui->edt_BaiduAppId, ui->edt_BaiduSecret};
        break;
    case OnlineEngineKind::None:
        break;
    }
    page.engine = type.id;
    return page;
}

void TFrm_TranslationServices::fillFrom(const TranslationSession& session)
{
    const IniFile ini = IniFile::load(session.settingsPath());
    const OnlineEngineChoice& current = session.onlineEngine();
    for (const EngineControls& engine : m_engines) {
        if (engine.engine.isEmpty())
            continue;
        const StoredOnlineEngine stored = ReadOnlineEngineValues(ini, engine.engine);
        OnlineEngineChoice values = stored.choice;
        bool hasStoredSecret = !stored.storedSecret.isEmpty();
        if (engine.engine == current.engine) {
            values = current;
            if (engine.secret && current.secret) {
                engine.secret->setText(*current.secret);
                hasStoredSecret = false; // shown: emptying the field removes it
            }
        }
        m_stored.insert(engine.engine, values);
        m_hasStoredSecret.insert(engine.engine, hasStoredSecret);
        if (engine.address)
            engine.address->setText(values.address);
        if (engine.account)
            engine.account->setText(values.account);
    }
    for (const EngineControls& engine : m_engines) {
        if (engine.engine == current.engine)
            engine.choice->setChecked(true);
    }
}

const TFrm_TranslationServices::EngineControls& TFrm_TranslationServices::selected() const
{
    for (const EngineControls& engine : m_engines) {
        if (engine.choice->isChecked())
            return engine;
    }
    return m_engines.front();
}

void TFrm_TranslationServices::engineChanged()
{
    const EngineControls& engine = selected();
    ui->stk_Fields->setCurrentWidget(engine.page);
    ui->btn_Test->setEnabled(!engine.engine.isEmpty() && !m_test);
    ui->lbl_TestResult->clear();
    updateWhere();
}

void TFrm_TranslationServices::updateWhere()
{
    const EngineControls& engine = selected();
    const QString secret = engine.secret ? TrimControl(engine.secret->text()) : QString();
    ui->lbl_Where->setText(WhereTextsGo(enteredChoice(), secret, m_session.usesBuiltInService()));
    for (const EngineControls& each : m_engines) {
        if (each.secret) {
            each.secret->setPlaceholderText(
                m_hasStoredSecret.value(each.engine) ? tr("Kept in the keyring; leave empty to keep it") : QString());
        }
    }
}

bool TFrm_TranslationServices::keepsStoredSecret(const EngineControls& engine) const
{
    return engine.secret && engine.secret->text().trimmed().isEmpty() && m_hasStoredSecret.value(engine.engine);
}

OnlineEngineChoice TFrm_TranslationServices::enteredChoice() const
{
    const EngineControls& engine = selected();
    if (engine.engine.isEmpty())
        return {};
    OnlineEngineChoice choice = m_stored.value(engine.engine);
    choice.engine = engine.engine;
    if (engine.address)
        choice.address = TrimControl(engine.address->text());
    if (engine.account)
        choice.account = TrimControl(engine.account->text());
    if (!engine.secret)
        choice.secret = QString();
    else if (keepsStoredSecret(engine))
        choice.secret.reset();
    else
        choice.secret = TrimControl(engine.secret->text());
    return choice;
}

std::optional<OnlineEngineChoice> TFrm_TranslationServices::checkedChoice()
{
    const OnlineEngineChoice choice = enteredChoice();
    const QString problem = ChoiceProblem(choice, keepsStoredSecret(selected()));
    if (problem.isEmpty())
        return choice;
    MessageBoxes::error(this, windowTitle(), problem);
    return std::nullopt;
}

void TFrm_TranslationServices::btn_TestClick()
{
    QWidget* reportWindow = parentWidget() ? parentWidget() : this;
    RunReportingErrors(reportWindow, [this] {
        if (m_test)
            return; // one test at a time
        std::optional<OnlineEngineChoice> choice = checkedChoice();
        if (!choice || !choice->isOnline())
            return;
        if (!choice->secret) {
            const WaitCursor wait;
            choice->secret = SecretOf(*choice, IniFile::load(m_session.settingsPath()));
        }
        const QFuture<OnlineTestOutcome> test = m_session.testOnlineEngine(*choice); // nothing changed when it throws
        ui->lbl_TestResult->setText(tr("Testing..."));
        ui->btn_Test->setEnabled(false);
        m_test = new QFutureWatcher<OnlineTestOutcome>(this);
        connect(m_test, &QFutureWatcher<OnlineTestOutcome>::finished, this, [this] {
            const OnlineTestOutcome outcome = m_test->result();
            m_test->deleteLater();
            m_test = nullptr;
            showTestOutcome(outcome);
        });
        m_test->setFuture(test);
    });
}

void TFrm_TranslationServices::showTestOutcome(const OnlineTestOutcome& outcome)
{
    ui->btn_Test->setEnabled(!selected().engine.isEmpty());
    ui->lbl_TestResult->setText(outcome.translated ? tr("Test passed: \"hello\" is \"%1\".").arg(outcome.text)
                                                   : tr("Test failed: %1").arg(outcome.text));
    Q_EMIT testFinished();
}

void TFrm_TranslationServices::btn_okClick()
{
    QWidget* reportWindow = parentWidget() ? parentWidget() : this;
    RunReportingErrors(reportWindow, [this] {
        const std::optional<OnlineEngineChoice> choice = checkedChoice();
        if (!choice)
            return;
        {
            const WaitCursor wait;
            m_session.chooseOnlineEngine(*choice);
        }
        const InterfaceTexts texts = InterfaceTexts::current();
        MessageBoxes::information(this, texts.TxtInformation, texts.TxtSetOk);
        accept();
    });
}

void TFrm_TranslationServices::btn_cancelClick()
{
    reject();
}

void TFrm_TranslationServices::showEvent(QShowEvent* event)
{
    adjustSize();
    CentreOnPrimaryScreen(*this);
    QDialog::showEvent(event);
}

void TFrm_TranslationServices::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        updateWhere();
    }
    QDialog::changeEvent(event);
}
