#include "shell/mainwindow.h"

#include "ui_mainwindow.h"

#include "settings/inifile.h"
#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/messageboxes.h"
#include "shell/panetext.h"
#include "shell/waitcursor.h"
#include "translation/errors.h"
#include "translation/textutil.h"
#include "translation/translationclient.h"
#include "translation/urlencode.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QShowEvent>

namespace {
constexpr std::array<int, 4> kStatusPanelWidths{90, 150, 260, 50};
}

TFrm_Main::TFrm_Main(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFrm_Main>())
{
    ui->setupUi(this);
    connect(ui->btn_Translate, &QPushButton::clicked, this, &TFrm_Main::btn_TranslateClick);
    connect(ui->CB_Source, &QComboBox::activated, this, &TFrm_Main::CB_SourceClick);
    RunReportingErrors(this, [this] { FormCreate(); });
}

TFrm_Main::~TFrm_Main() = default;

void TFrm_Main::FormCreate()
{
    FHttpReq = new QNetworkAccessManager(this);
    IdHTTP1 = new QNetworkAccessManager(this);
    IdHTTP1->setCookieJar(new QNetworkCookieJar(IdHTTP1));
    IdHTTP1->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    IdHTTP1->setProxy(QNetworkProxy::NoProxy);
    InitMainWindow();
    setStatusPanelText(3, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TFrm_Main::InitMainWindow()
{
    FClient = std::make_unique<TranslationClient>(*FHttpReq, *IdHTTP1,
                                                  LoadServiceSettings(IniFile::load(SettingsFilePath())));
    for (std::size_t i = 0; i < FStatusPanels.size(); ++i) {
        auto* label = new QLabel(ui->StatusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(kStatusPanelWidths[i]);
        FStatusPanels[i] = label;
        if (i + 1 < FStatusPanels.size())
            ui->StatusBar1->addWidget(label);
        else
            ui->StatusBar1->addPermanentWidget(label);
    }
}

void TFrm_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown && !event->spontaneous()) {
        FShown = true;
        RunReportingErrors(this, [this] { FormShow(); });
    }
}

void TFrm_Main::FormShow()
{
    ApplyInterfaceLanguage(false);
    LoadLanguages(false);
}

void TFrm_Main::ApplyInterfaceLanguage(bool aIsEnglish)
{
    InstallInterfaceTranslator(aIsEnglish);
    ui->retranslateUi(this);
    FTexts = InterfaceTexts::current();
    setWindowTitle(FTexts.TxtTitle);
}

void TFrm_Main::LoadLanguages(bool aIsEnglish)
{
    LanguageRecords fresh = ParseCatalogue(CatalogueLines());
    FillLanguageLists(*ui->CB_Source, *ui->CB_Des, fresh, FTexts, aIsEnglish);
    FLanguages = std::move(fresh); // the lists now refer to the new records only
}

QString TFrm_Main::statusPanelText(int panel) const
{
    return FStatusPanels.at(panel) ? FStatusPanels.at(panel)->text() : QString();
}

void TFrm_Main::setStatusPanelText(int panel, const QString& text)
{
    FStatusPanels.at(panel)->setText(text);
}

void TFrm_Main::btn_TranslateClick()
{
    RunReportingErrors(this, [this] {
        if (FBusy)
            return; // one request at a time: a second start during the wait is ignored
        if (ui->CB_Source->currentIndex() == kDetectEntry) {
            MessageBoxes::information(this, windowTitle(), FTexts.TxtDetectFailed);
            return;
        }
        if (TrimControl(PaneText(*ui->mm_Source)).isEmpty())
            return;

        const BusyScope busy(FBusy);
        const WaitCursor wait;
        ui->mm_des->clear();
        setStatusPanelText(1, FTexts.TxtTranslating);
        const QString encoded = UrlEncode(PaneText(*ui->mm_Source));
        const TTransLan* source = RecordAt(*ui->CB_Source, ui->CB_Source->currentIndex());
        const TTransLan* target = RecordAt(*ui->CB_Des, ui->CB_Des->currentIndex());
        if (!source || !target)
            throw TramlexError(tr("Choose a source language and a target language first."));
        const QString translation = TranslationClient::UsesJsonService(encoded)
                                        ? FClient->TranslateByApi(encoded, source->LanCode, target->LanCode)
                                        : FClient->TranslateByWebForm(encoded, source->LanCode, target->LanCode);
        AppendLine(*ui->mm_des, translation);
        if (ui->cb_Scoll->isChecked())
            ScrollToEnd(*ui->mm_des);
        setStatusPanelText(1, FTexts.TxtTranslateDone);
    });
}

void TFrm_Main::CB_SourceClick()
{
    RunReportingErrors(this, [this] {
        if (FBusy)
            return; // one request at a time
        const WaitCursor wait;
        switch (ui->CB_Source->currentIndex()) {
        case kDetectEntry: {
            const BusyScope busy(FBusy);
            const QString code = FClient->DetectLanguage(PaneText(*ui->mm_Source));
            if (code.isEmpty()) {
                MessageBoxes::information(this, windowTitle(), FTexts.TxtDetectFailed);
                return;
            }
            if (const int entry = LastSourceEntryWithCode(*ui->CB_Source, code); entry >= 0)
                ui->CB_Source->setCurrentIndex(entry);
            break;
        }
        case kEnToZhEntry:
            ui->CB_Source->setCurrentIndex(ui->CB_Source->findText(FTexts.TxtEnglish, Qt::MatchFixedString));
            ui->CB_Des->setCurrentIndex(ui->CB_Des->findText(FTexts.TxtChinese, Qt::MatchFixedString));
            break;
        case kZhToEnEntry:
            ui->CB_Source->setCurrentIndex(ui->CB_Source->findText(FTexts.TxtChinese, Qt::MatchFixedString));
            ui->CB_Des->setCurrentIndex(ui->CB_Des->findText(FTexts.TxtEnglish, Qt::MatchFixedString));
            break;
        default:
            break; // a language: nothing to do
        }
    });
}
