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

#include <QComboBox>
#include <QEvent>
#include <QFuture>
#include <QShowEvent>
#include <QTimer>

#include <utility>

TranslationServicesDialog::TranslationServicesDialog(TranslationSession& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TranslationServicesDialog>()), m_session(session)
{
    m_ui->setupUi(this);
    m_engines.push_back({QString(), m_ui->rb_Offline, m_ui->page_Offline, nullptr, nullptr, nullptr});
    for (const OnlineEngineType& type : OnlineEngineTypes())
        m_engines.push_back(controlsOf(type));
    for (const EngineControls& engine : m_engines) {
        connect(engine.choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                engineChanged();
        });
        for (QLineEdit* field : {engine.address, engine.account, engine.secret}) {
            if (field)
                connect(field, &QLineEdit::textChanged, this, &TranslationServicesDialog::updateWhere);
        }
        if (engine.model) {
            for (QLineEdit* field : {engine.address, engine.secret})
                connect(field, &QLineEdit::editingFinished, this, &TranslationServicesDialog::listModels);
        }
    }
    connect(m_ui->btn_Test, &QPushButton::clicked, this, &TranslationServicesDialog::testEngine);
    connect(m_ui->btn_ok, &QPushButton::clicked, this, &TranslationServicesDialog::saveChoice);
    connect(m_ui->btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    fillFrom(session);
    retranslateHints();
    engineChanged();
    adjustSize();
    CentreOnPrimaryScreen(*this);
    new CentreOnceFramed(*this);
}

TranslationServicesDialog::~TranslationServicesDialog() = default;

TranslationServicesDialog::EngineControls TranslationServicesDialog::controlsOf(const OnlineEngineType& type) const
{
    // The page holds an edit for each value the engine's row asks for: the address of an
    // engine named by it, the account and the secret it needs or takes.
    EngineControls page;
    switch (type.kind) {
    case OnlineEngineKind::LibreTranslate:
        page = {{}, m_ui->rb_LibreTranslate, m_ui->page_LibreTranslate, m_ui->edt_LtAddress, nullptr, m_ui->edt_LtKey};
        break;
    case OnlineEngineKind::MyMemory:
        page = {{}, m_ui->rb_MyMemory, m_ui->page_MyMemory, nullptr, m_ui->edt_MmEmail, nullptr};
        break;
    case OnlineEngineKind::DeepL:
        page = {{}, m_ui->rb_DeepL, m_ui->page_DeepL, nullptr, nullptr, m_ui->edt_DeepLKey};
        break;
    case OnlineEngineKind::Baidu:
        page = {{}, m_ui->rb_Baidu, m_ui->page_Baidu, nullptr, m_ui->edt_BaiduAppId, m_ui->edt_BaiduSecret};
        break;
    case OnlineEngineKind::ModelServer:
        page = {{},      m_ui->rb_ModelServer, m_ui->page_ModelServer, m_ui->edt_MsAddress,
                nullptr, m_ui->edt_MsKey,      m_ui->cmb_MsModel};
        break;
    case OnlineEngineKind::None:
        break;
    }
    page.engine = type.id;
    return page;
}

void TranslationServicesDialog::fillFrom(const TranslationSession& session)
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
        if (engine.model)
            engine.model->setEditText(values.model);
    }
    for (const EngineControls& engine : m_engines) {
        if (engine.engine == current.engine)
            engine.choice->setChecked(true);
    }
}

const TranslationServicesDialog::EngineControls& TranslationServicesDialog::selected() const
{
    for (const EngineControls& engine : m_engines) {
        if (engine.choice->isChecked())
            return engine;
    }
    return m_engines.front();
}

void TranslationServicesDialog::engineChanged()
{
    const EngineControls& engine = selected();
    m_ui->stk_Fields->setCurrentWidget(engine.page);
    m_ui->btn_Test->setEnabled(!engine.engine.isEmpty() && !m_test);
    m_ui->lbl_TestResult->clear();
    updateWhere();
    findLocalServers();
    listModels();
}

void TranslationServicesDialog::updateWhere()
{
    const EngineControls& engine = selected();
    const QString secret = engine.secret ? TrimControl(engine.secret->text()) : QString();
    m_ui->lbl_Where->setText(WhereTextsGo(enteredChoice(), secret, m_session.usesBuiltInService()));
    for (const EngineControls& each : m_engines) {
        if (each.secret) {
            each.secret->setPlaceholderText(
                m_hasStoredSecret.value(each.engine) ? tr("Kept in the keyring; leave empty to keep it") : QString());
        }
    }
}

bool TranslationServicesDialog::keepsStoredSecret(const EngineControls& engine) const
{
    return engine.secret && engine.secret->text().trimmed().isEmpty() && m_hasStoredSecret.value(engine.engine);
}

OnlineEngineChoice TranslationServicesDialog::enteredChoice() const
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
    if (engine.model)
        choice.model = TrimControl(engine.model->currentText());
    if (!engine.secret)
        choice.secret = QString();
    else if (keepsStoredSecret(engine))
        choice.secret.reset();
    else
        choice.secret = TrimControl(engine.secret->text());
    return choice;
}

std::optional<OnlineEngineChoice> TranslationServicesDialog::checkedChoice()
{
    const OnlineEngineChoice choice = enteredChoice();
    const QString problem = ChoiceProblem(choice, keepsStoredSecret(selected()));
    if (problem.isEmpty())
        return choice;
    MessageBoxes::error(this, windowTitle(), problem);
    return std::nullopt;
}

void TranslationServicesDialog::testEngine()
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
        m_ui->lbl_TestResult->setText(tr("Testing..."));
        m_ui->btn_Test->setEnabled(false);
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

void TranslationServicesDialog::showTestOutcome(const OnlineTestOutcome& outcome)
{
    m_ui->btn_Test->setEnabled(!selected().engine.isEmpty());
    m_ui->lbl_TestResult->setText(outcome.translated ? tr("Test passed: \"hello\" is \"%1\".").arg(outcome.text)
                                                     : tr("Test failed: %1").arg(outcome.text));
    Q_EMIT testFinished();
}

void TranslationServicesDialog::listModels()
{
    const EngineControls& engine = selected();
    if (!engine.model || !isVisible())
        return;
    OnlineEngineChoice choice = enteredChoice();
    const QString question = choice.address + u'\n' + engine.secret->text();
    if (choice.address.isEmpty() || question == m_modelsAskedFor)
        return;
    if (m_models) {
        m_modelsWanted = true; // once the answer on the last address is in
        return;
    }
    m_modelsAskedFor = question;
    try {
        if (!choice.secret) {
            const WaitCursor wait;
            choice.secret = SecretOf(choice, IniFile::load(m_session.settingsPath()));
        }
        const QFuture<ServerModelsOutcome> listing = m_session.listServerModels(choice);
        m_models = new QFutureWatcher<ServerModelsOutcome>(this);
        updateModelsLine();
        connect(m_models, &QFutureWatcher<ServerModelsOutcome>::finished, this, [this] {
            const ServerModelsOutcome outcome = m_models->result();
            m_models->deleteLater();
            m_models = nullptr;
            showModels(outcome);
            if (std::exchange(m_modelsWanted, false))
                listModels();
        });
        m_models->setFuture(listing);
    } catch (const std::exception& e) {
        // Said beside the box, which stays open for a name typed in.
        showModels({false, {}, QString::fromUtf8(e.what())});
    }
}

void TranslationServicesDialog::showModels(const ServerModelsOutcome& outcome)
{
    if (outcome.listed) {
        QComboBox& box = *m_ui->cmb_MsModel;
        const QString typed = box.currentText();
        box.clear();
        box.addItems(outcome.models);
        box.setEditText(typed.isEmpty() ? outcome.models.value(0) : typed);
    }
    m_modelsAnswer = outcome;
    updateModelsLine();
    Q_EMIT modelsListed();
}

void TranslationServicesDialog::updateModelsLine()
{
    QString line;
    if (m_models)
        line = tr("Asking the server for its models...");
    else if (m_modelsAnswer && !m_modelsAnswer->listed)
        line = tr("The server did not list its models: %1 Type the model's name.").arg(m_modelsAnswer->problem);
    else if (m_modelsAnswer && m_modelsAnswer->models.isEmpty())
        line = tr("The server lists no models: type the model's name.");
    else if (m_modelsAnswer)
        line = tr("Choose one of the models the server lists, or type another name.");
    m_ui->lbl_MsModels->setText(line);
}

void TranslationServicesDialog::findLocalServers()
{
    if (m_localServers || m_localServersFound || selected().page != m_ui->page_ModelServer || !isVisible())
        return;
    try {
        const QFuture<QList<LocalModelServer>> finding = m_session.findLocalModelServers();
        m_localServers = new QFutureWatcher<QList<LocalModelServer>>(this);
        connect(m_localServers, &QFutureWatcher<QList<LocalModelServer>>::finished, this, [this] {
            const QList<LocalModelServer> found = m_localServers->result();
            m_localServers->deleteLater();
            m_localServers = nullptr;
            showLocalServers(found);
        });
        m_localServers->setFuture(finding);
        retranslateHints();
    } catch (const std::exception&) {
        showLocalServers({}); // (the test and the list say why the network cannot be used)
    }
}

void TranslationServicesDialog::showLocalServers(const QList<LocalModelServer>& found)
{
    m_localServersFound = found;
    retranslateHints();
    if (!found.isEmpty() && m_ui->edt_MsAddress->text().trimmed().isEmpty()) {
        m_ui->edt_MsAddress->setText(found.first().address);
        m_ui->cmb_MsModel->setEditText(found.first().model);
        listModels();
    }
    Q_EMIT localServersFound();
}

void TranslationServicesDialog::retranslateHints()
{
    updateModelsLine();
    QString found;
    if (m_localServers) {
        found = tr("Looking for model servers on this computer...");
    } else if (m_localServersFound && m_localServersFound->isEmpty()) {
        QStringList names;
        for (const LocalModelServer& place : KnownLocalModelServers())
            names.append(place.name);
        found = tr("No model server answers at its usual address on this computer (%1).")
                    .arg(names.join(QLatin1String(", ")));
    } else if (m_localServersFound) {
        QStringList servers;
        for (const LocalModelServer& server : *m_localServersFound)
            servers.append(tr("%1 with the model %2 at %3").arg(server.name, server.model, server.address));
        found = tr("Found on this computer: %1.").arg(servers.join(QLatin1String("; ")));
    }
    m_ui->lbl_MsFound->setText(found);
    m_ui->lbl_MsFound->setVisible(!found.isEmpty());
    m_ui->lbl_MsHint->setText(tr("Texts longer than %L1 characters go to the server in pieces, cut at paragraph or "
                                 "sentence ends. A server on this computer (Ollama, llama.cpp, LM Studio, vLLM) "
                                 "needs no key.")
                                  .arg(kModelServerPieceChars));
}

void TranslationServicesDialog::saveChoice()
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
        accept(); // the dialog closing is the confirmation
    });
}

void TranslationServicesDialog::showEvent(QShowEvent* event)
{
    adjustSize();
    CentreOnPrimaryScreen(*this);
    QDialog::showEvent(event);
    // Once the dialog is painted: a stored key may have to come from the keyring first.
    QTimer::singleShot(0, this, [this] {
        findLocalServers();
        listModels();
    });
}

void TranslationServicesDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        retranslateHints();
        updateWhere();
    }
    QDialog::changeEvent(event);
}
