#pragma once

#include "translation/onlineenginechoice.h"
#include "translation/onlinesetup.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QHash>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class TranslationSession;
struct OnlineTestOutcome;

namespace Ui {
class TranslationServicesDialog;
}

// The translation services dialog: offline only, or one online engine with its fields,
// for the directions the offline engines don't cover. Test translates "hello" with the
// values as entered; OK stores the choice (secrets in the keyring, the rest in the
// settings file) and the next translation uses it; Cancel changes nothing. A model
// server's models are asked for once its address is entered, to choose from. The texts
// follow the interface language in force.
class TranslationServicesDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationServicesDialog)

public:
    TranslationServicesDialog(TranslationSession& session, QWidget* parent);
    ~TranslationServicesDialog() override;

    Ui::TranslationServicesDialog& controls() { return *m_ui; }

    // The Test button: translates "hello" with the values as entered.
    void testEngine();
    // The OK button: stores the choice and closes the dialog.
    void saveChoice();
    // Asks the model server as entered for its models, unless it was just asked with the
    // same address and key; the answer fills the model box.
    void listModels();

    // The choice as entered, its secret unset when an empty field keeps the stored one.
    OnlineEngineChoice enteredChoice() const;

Q_SIGNALS:
    // A test has ended and its answer is shown.
    void testFinished();
    // A model server's answer on its models is shown.
    void modelsListed();
    // What the search for model servers on this computer found is shown.
    void localServersFound();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct EngineControls
    {
        QString engine; // the id of a row of OnlineEngineTypes(); empty: offline only
        QRadioButton* choice = nullptr;
        QWidget* page = nullptr;
        QLineEdit* address = nullptr; // only where the dialog shows the address
        QLineEdit* account = nullptr;
        QLineEdit* secret = nullptr;
        QComboBox* model = nullptr; // an editable box, filled with the models a server lists
    };

    // The engine's page: its button, and the fields its row asks for.
    EngineControls controlsOf(const OnlineEngineType& type) const;

    void fillFrom(const TranslationSession& session);
    const EngineControls& selected() const;
    void engineChanged();
    void updateWhere();
    // A stored secret is kept when its field is left empty.
    bool keepsStoredSecret(const EngineControls& engine) const;
    // The choice as entered, or nothing after saying in a box what is missing.
    std::optional<OnlineEngineChoice> checkedChoice();
    void showTestOutcome(const OnlineTestOutcome& outcome);
    void showModels(const ServerModelsOutcome& outcome);
    // The line under the model box: asking, or what the last answer said.
    void updateModelsLine();
    // Looks once for model servers on this computer, for the model server's page; the first
    // one found fills an empty address.
    void findLocalServers();
    void showLocalServers(const QList<LocalModelServer>& found);
    // The texts set here rather than in the design (they hold values).
    void retranslateHints();

    std::unique_ptr<Ui::TranslationServicesDialog> m_ui;
    TranslationSession& m_session;
    std::vector<EngineControls> m_engines;
    // What the file holds for each engine that the dialog does not show (base addresses).
    QHash<QString, OnlineEngineChoice> m_stored;
    QHash<QString, bool> m_hasStoredSecret; // the file names a secret for the engine
    QFutureWatcher<OnlineTestOutcome>* m_test = nullptr;
    QFutureWatcher<ServerModelsOutcome>* m_models = nullptr;
    std::optional<ServerModelsOutcome> m_modelsAnswer; // the last one
    QString m_modelsAskedFor;                          // the address and key of the last question on the models
    bool m_modelsWanted = false;                       // asked again while an answer was on its way
    QFutureWatcher<QList<LocalModelServer>>* m_localServers = nullptr;
    std::optional<QList<LocalModelServer>> m_localServersFound;
};
