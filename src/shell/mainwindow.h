#pragma once

#include "settings/settingsfile.h"
#include "shell/interfacetexts.h"
#include "translation/catalogue.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class TranslationClient;

namespace Ui {
class TFrm_Main;
}

// The program's one main window. Its handlers read the controls, call one operation
// and write the result back; the work lives in the translation and settings libraries.
class TFrm_Main final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrm_Main)

public:
    explicit TFrm_Main(QWidget* parent = nullptr);
    ~TFrm_Main() override;

    Ui::TFrm_Main& controls() { return *ui; }
    const InterfaceTexts& texts() const { return FTexts; }
    QString statusPanelText(int panel) const;

    // Handlers
    void btn_TranslateClick();
    void CB_SourceClick();

    // Operations
    void ApplyInterfaceLanguage(bool aIsEnglish);
    void LoadLanguages(bool aIsEnglish);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void InitMainWindow();
    void setStatusPanelText(int panel, const QString& text);

    std::unique_ptr<Ui::TFrm_Main> ui;
    QNetworkAccessManager* FHttpReq = nullptr; // JSON service: the system's connection settings
    QNetworkAccessManager* IdHTTP1 = nullptr;  // web form: the program's own proxy
    std::unique_ptr<TranslationClient> FClient;
    LanguageRecords FLanguages;
    InterfaceTexts FTexts;
    std::array<QLabel*, 4> FStatusPanels{};
    bool FBusy = false;
    bool FShown = false;
};
