#include "shell/mainwindow.h"

#include "ui_mainwindow.h"

#include "core/errors.h"
#include "history/historystore.h"
#include "settings/proxystate.h"
#include "settings/settingsfile.h"
#include "shell/about.h"
#include "shell/errorreport.h"
#include "shell/infoboxes.h"
#include "shell/languagelists.h"
#include "shell/languageswap.h"
#include "shell/messageboxes.h"
#include "shell/panehooks.h"
#include "shell/panereader.h"
#include "shell/panetext.h"
#include "shell/panetranslation.h"
#include "shell/proxysetting.h"
#include "shell/quicklinks.h"
#include "shell/selectiontranslation.h"
#include "shell/sidebar.h"
#include "shell/speaker.h"
#include "shell/statusbarpanels.h"
#include "shell/texteditor.h"
#include "shell/translationservices.h"
#include "shell/traywindow.h"
#include "shell/waitcursor.h"
#include "shell/windowhistory.h"
#include "shell/windowpictures.h"
#include "shell/windowplacement.h"
#include "shell/windowpreferences.h"
#include "translation/networkmodule.h"
#include "translation/refusalwording.h"
#include "translation/textutil.h"
#include "translation/translationsession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include <utility>

TFrm_Main::TFrm_Main(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFrm_Main>())
{
    ui->setupUi(this);
    ShowWindowPictures(*ui);
    m_menus = BuildMainMenus(*this, *ui);
    connect(ui->btn_Translate, &QPushButton::clicked, this, &TFrm_Main::btn_TranslateClick);
    connect(ui->CB_Source, &QComboBox::activated, this, &TFrm_Main::CB_SourceClick);
    connect(ui->btn_lan, &QToolButton::clicked, this, &TFrm_Main::btn_lanClick);
    connect(ui->English1, &QAction::triggered, this, &TFrm_Main::English1Click);
    connect(ui->N1, &QAction::triggered, this, &TFrm_Main::N1Click);
    connect(ui->btn_proxy, &QToolButton::clicked, this, [this] { openModalLater(&TFrm_Main::btn_proxyClick); });
    connect(ui->btn_services, &QToolButton::clicked, this, [this] { openModalLater(&TFrm_Main::btn_servicesClick); });
    connect(ui->TranslationServices1, &QAction::triggered, this,
            [this] { openModalLater(&TFrm_Main::btn_servicesClick); });
    connectShellCommands();
    m_swap = new LanguageSwap(*this, m_languages);
    m_reader = new PaneReader(*this);
    m_paneTranslation = new PaneTranslation(*this);
    m_selection = new SelectionTranslation(*this);
    m_preferences = new WindowPreferences(*this);
    ui->Splitter1->installEventFilter(this);
    RunReportingErrors(this, [this] { FormCreate(); });
    ui->mm_Source->setFocus(); // what is typed right after the start is the text to translate
}

TFrm_Main::~TFrm_Main() = default;

void TFrm_Main::FormCreate()
{
    // The design size, grown to what the layout needs, so the centred size is the one shown.
    resize(size().expandedTo(minimumSizeHint()));
    CentreOnPrimaryScreen(*this);
    new CentreOnceFramed(*this);
    m_tray = new TrayWindowState(*this, *m_menus.TrayIcon1); // shows the icon once there is a picture
    connect(m_tray, &TrayWindowState::iconDoubleClicked, this, &TFrm_Main::TrayIcon1DblClick);
    InitMainWindow();
    hookPanes();
    m_history = new WindowHistory(*this, m_menus, settingsAtStart());
    connect(m_history, &WindowHistory::entryChosen, this, &TFrm_Main::UseHistoryEntry);
    connect(m_history, &WindowHistory::notice, this, [this](const QString& notice) { setStatusPanelText(1, notice); });
    setStatusPanelText(3, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (!m_session)
        throw TramlexError(m_sessionFailure); // the window stands; its commands say the same
}

void TFrm_Main::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // Once this paint is on the screen.
        QTimer::singleShot(0, this, [this] { RunReportingErrors(this, [this] { afterFirstPaint(); }); });
    }
}

void TFrm_Main::afterFirstPaint()
{
    Q_EMIT firstPainted();
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(ApplicationIcon());
    if (m_tray)
        m_tray->showIcon();
    if (m_session)
        m_session->begin();
}

void TFrm_Main::InitMainWindow()
{
    // A session that cannot start (an unreadable settings file) leaves the rest of the
    // window to be built: the commands that need it try again and report why.
    startSession();
    // The logo leaves the top bar and the four small buttons leave the target pane's
    // section for the status bar.
    m_statusPanels = BuildStatusBarPanels(*ui->StatusBar1, *ui->Image1, *ui->StatusButtons);
    // Tab goes through every control in reading order: the top bar, the two panes, the
    // side bar, the status bar's buttons.
    QList<QWidget*> order{ui->CB_Source, ui->btn_swap, ui->CB_Des,    ui->btn_Translate,
                          ui->chk_onTop, ui->cb_Scoll, ui->mm_Source, ui->mm_des};
    for (QWidget* panel : {static_cast<QWidget*>(ui->Panel3), ui->StatusButtons}) {
        const QList<QToolButton*> buttons = panel->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        for (QToolButton* button : buttons)
            order.append(button);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    ui->N9->setChecked(true);
    ui->N18->setChecked(true);
}

// The commands of the panes' menus, the source pane's key handler and the file drops.
void TFrm_Main::hookPanes()
{
    m_paneCommands = std::make_unique<PaneCommands>(*this);
    // CtrlSpace1 has no command: it ticks and unticks itself, and mm_SourceKeyDown reads the tick.
    m_paneCommands->connectMenuItems({
        {ui->N2, ui->mm_Source, PaneCommand::SelectAll},
        {ui->N3, ui->mm_Source, PaneCommand::Copy},
        {ui->N4, ui->mm_Source, PaneCommand::Paste},
        {ui->N5, ui->mm_Source, PaneCommand::Cut},
        {ui->N6, ui->mm_Source, PaneCommand::Clear},
        {ui->N8, ui->mm_Source, PaneCommand::LoadText},
        {ui->N7, ui->mm_Source, PaneCommand::SaveText},
        {ui->N9, ui->mm_Source, PaneCommand::WordWrap},
        {ui->N11, ui->mm_des, PaneCommand::SelectAll},
        {ui->N12, ui->mm_des, PaneCommand::Copy},
        {ui->N13, ui->mm_des, PaneCommand::Paste},
        {ui->N14, ui->mm_des, PaneCommand::Cut},
        {ui->N15, ui->mm_des, PaneCommand::Clear},
        {ui->N17, ui->mm_des, PaneCommand::SaveText},
        {ui->N18, ui->mm_des, PaneCommand::WordWrap},
    });
    new PaneKeyDown(*ui->mm_Source, [this](const QKeyEvent& key) { mm_SourceKeyDown(key); });
    new PaneFileDrop(*ui->mm_Source, [this](const QString& file) { SourceMemoWndProc(file); });
    new PaneFileDrop(*ui->mm_des, [this](const QString& file) { DesMemoWndProc(file); });
}

void TFrm_Main::startSession()
{
    try {
        m_session = new TranslationSession(SettingsFilePath(), this);
    } catch (const TramlexError& e) {
        m_sessionFailure = e.message();
        return;
    } catch (const std::exception& e) {
        m_sessionFailure =
            tr("The translation services could not be set up (%1).").arg(QString::fromLocal8Bit(e.what()));
        return;
    }
    m_sessionFailure.clear();
    connect(&m_session->proxyState(), &ProxyState::changed, this, &TFrm_Main::ApplyProxyState);
    connect(m_session, &TranslationSession::notice, this, [this](const QString& notice) {
        m_serviceNotice = notice; // also after the outcome of the translation that waits for it
        setStatusPanelText(1, notice);
    });
    LoadProxyData();
    ApplyProxyState();
}

const IniFile& TFrm_Main::settingsAtStart() const
{
    static const IniFile none;
    return m_session ? m_session->settingsAtStart() : none;
}

TranslationSession& TFrm_Main::session()
{
    // Tried again: the settings file may have been mended meanwhile, and the reason is
    // then worded in the interface language of the moment.
    if (!m_session)
        startSession();
    if (!m_session)
        throw TramlexError(m_sessionFailure);
    return *m_session;
}

void TFrm_Main::LoadProxyData()
{
    session().proxyState().load(session().settingsAtStart());
}

void TFrm_Main::SaveProxyData(bool aIsProxy, bool aIsIeProxy, const QString& aProxyServer, const QString& aProxyPort,
                              const QString& aProxyUserName, const QString& aProxyPwd)
{
    session().proxyState().set({aIsProxy, aIsIeProxy, aProxyServer, aProxyPort, aProxyUserName, aProxyPwd});
}

void TFrm_Main::ApplyProxyState()
{
    session().applyProxy();
}

void TFrm_Main::btn_proxyClick()
{
    RunReportingErrors(this, [this] {
        ProxyState& state = session().proxyState();
        state.waitForPassword(); // show the stored password, not an empty box
        const auto dialog = std::make_unique<TFrm_ProxySetting>(state, this);
        const ProxyInput shown = state.current();
        dialog->InitData(shown.isProxy, shown.isIeProxy, shown.server, shown.port, shown.userName, shown.password);
        dialog->exec();
    });
}

void TFrm_Main::btn_servicesClick()
{
    RunReportingErrors(this, [this] {
        if (m_busy)
            return;                      // not while a translation waits for its reply
        session().waitForOnlineSecret(); // show the stored key, not an empty box
        const auto dialog = std::make_unique<TranslationServicesDialog>(session(), this);
        dialog->exec();
    });
}

void TFrm_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        RunReportingErrors(this, [this] { FormShow(); });
    }
}

// Runs at the first show only: the window brought back from the notification area keeps
// the interface language and the lists the user chose. The defaults come first, then what
// the user chose at earlier starts; a settings file without preferences starts with the
// defaults alone.
void TFrm_Main::FormShow()
{
    ApplyInterfaceLanguage(false);
    LoadLanguages(false);
    // From the file as the session read it at start-up (an unreadable file: the defaults).
    // A first start with the program's own service finds each text's language; a service
    // the settings name is asked in the directions the lists show.
    m_preferences->apply(m_session ? ReadPreferences(m_session->settingsAtStart()) : Preferences{},
                         m_session && m_session->usesBuiltInService());
}

void TFrm_Main::closeEvent(QCloseEvent* event)
{
    m_preferences->write();
    QMainWindow::closeEvent(event);
}

void TFrm_Main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_tray)
        m_tray->windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
}

bool TFrm_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Splitter1 && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

// Every resize splits the text area in half again; a border dragged with the splitter
// lasts until the next resize.
void TFrm_Main::FormResize()
{
    SplitInHalf(*ui->Splitter1);
}

void TFrm_Main::ApplyInterfaceLanguage(bool aIsEnglish)
{
    InstallInterfaceTranslator(aIsEnglish);
    ui->retranslateUi(this); // captions, menu items and the hints that follow the language
    SideBarHints::apply(*ui, aIsEnglish);
    m_texts = InterfaceTexts::current();
    setWindowTitle(m_texts.TxtTitle);
    if (m_paneTranslation)
        m_paneTranslation->retranslate();
}

void TFrm_Main::btn_lanClick()
{
    // At the pointer when the button was clicked there; under the button when it was
    // pressed from the keyboard or by an accessibility tool.
    const QPoint pointer = QCursor::pos();
    const bool clicked = ui->btn_lan->rect().contains(ui->btn_lan->mapFromGlobal(pointer));
    m_menus.PopupMenu3->popup(clicked ? pointer : ui->btn_lan->mapToGlobal(QPoint(0, ui->btn_lan->height())));
}

void TFrm_Main::openModalLater(Step open)
{
    m_modal.request([this, open] { (this->*open)(); });
}

void TFrm_Main::English1Click()
{
    switchInterfaceLanguage(true);
}

void TFrm_Main::N1Click()
{
    switchInterfaceLanguage(false);
}

void TFrm_Main::switchInterfaceLanguage(bool aIsEnglish)
{
    RunReportingErrors(this, [this, aIsEnglish] {
        ApplyInterfaceLanguage(aIsEnglish);
        LoadLanguages(aIsEnglish);
        ui->English1->setChecked(aIsEnglish);
        ui->N1->setChecked(!aIsEnglish);
        m_preferences->write();
    });
}

void TFrm_Main::LoadLanguages(bool aIsEnglish)
{
    LanguageRecords fresh = NewCatalogueRecords();
    FillLanguageLists(*ui->CB_Source, *ui->CB_Des, fresh, m_texts, aIsEnglish);
    m_languages = std::move(fresh); // the lists now refer to the new records only
    m_swap->updateButton();
}

QString TFrm_Main::statusPanelText(int panel) const
{
    return m_statusPanels.textOf(panel);
}

void TFrm_Main::setStatusPanelText(int panel, const QString& text)
{
    m_statusPanels.setText(panel, text);
}

QString TFrm_Main::withServiceNotice(const QString& status)
{
    const QString notice = std::exchange(m_serviceNotice, QString());
    return notice.isEmpty() ? status : status + QLatin1Char(' ') + notice;
}

void TFrm_Main::btn_TranslateClick()
{
    m_paneTranslation->translate();
}

void TFrm_Main::CB_SourceClick()
{
    RunReportingErrors(this, [this] {
        if (m_busy)
            return; // one request at a time
        const WaitCursor wait;
        if (ui->CB_Source->currentIndex() != kDetectEntry) {
            SelectQuickDirection(*ui->CB_Source, *ui->CB_Des, m_texts);
            return;
        }
        const BusyScope busy(m_busy);
        const QString code = session().client().DetectLanguage(PaneText(*ui->mm_Source));
        if (code.isEmpty()) {
            MessageBoxes::information(this, windowTitle(), m_texts.TxtDetectFailed);
            return;
        }
        SelectDetectedLanguage(*ui->CB_Source, code);
    });
}

void TFrm_Main::TranslateSelection(const QString& aText)
{
    m_selection->translate(aText);
}

void TFrm_Main::setSpeaker(std::unique_ptr<Speaker> aSpeaker)
{
    m_reader->setSpeaker(std::move(aSpeaker));
}

QString TFrm_Main::TranslateText(const QString& aText, const QString& aSourceCode, const QString& aTargetCode)
{
    const BusyScope busy(m_busy);
    QString translation = session().client().translate(aText, aSourceCode, aTargetCode);
    recordTranslation(aText, translation);
    return translation;
}

void TFrm_Main::recordTranslation(const QString& text, const QString& result)
{
    const TranslationRequests& client = session().client();
    HistoryEntry entry;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.sourceCode = client.lastDirection().source; // the language found for "auto"
    entry.targetCode = client.lastDirection().target;
    entry.sourceText = text;
    entry.result = result;
    entry.engine = client.lastAnswer();
    if (const std::optional<DictionaryEntry> looked = client.lastEntry())
        entry.reading = looked->reading; // found again by it, with or without tones
    m_history->record(std::move(entry));
}

void TFrm_Main::UseHistoryEntry(const HistoryEntry& aEntry)
{
    RunReportingErrors(this, [this, &aEntry] {
        if (m_busy)
            return; // one request at a time
        PaneCommands::replaceText(*ui->mm_Source, aEntry.sourceText);
        ui->mm_des->setPlainText(aEntry.result);
        if (const int entry = LastSourceEntryWithCode(*ui->CB_Source, aEntry.sourceCode); entry >= 0)
            ui->CB_Source->setCurrentIndex(entry);
        if (const int entry = TargetEntryWithCode(*ui->CB_Des, aEntry.targetCode); entry >= 0)
            ui->CB_Des->setCurrentIndex(entry);
        m_tray->restore();
    });
}

QString TFrm_Main::DetectLanguage(const QString& aText)
{
    const BusyScope busy(m_busy);
    const WaitCursor wait;
    return session().client().DetectLanguage(aText);
}

QString TFrm_Main::DetectText(const QString& aText)
{
    const BusyScope busy(m_busy);
    const QString code = session().client().DetectLanguage(aText);
    if (code.isEmpty())
        throw TramlexError(m_texts.TxtDetectFailed);
    return code;
}

void TFrm_Main::mm_SourceKeyDown(const QKeyEvent& aKey)
{
    // The translation runs to its end here; the pane gets the key afterwards all the same.
    if (ui->CtrlSpace1->isChecked() && IsTranslateShortcut(aKey))
        ui->btn_Translate->click();
}

void TFrm_Main::SourceMemoWndProc(const QString& aFile)
{
    RunReportingErrors(this, [&] { PaneCommands::loadFile(*ui->mm_Source, aFile); });
}

void TFrm_Main::DesMemoWndProc(const QString& aFile)
{
    RunReportingErrors(this, [&] { PaneCommands::loadFile(*ui->mm_des, aFile); });
}

void TFrm_Main::connectShellCommands()
{
    connect(ui->N16, &QAction::triggered, this, &TFrm_Main::N16Click);
    connect(ui->N19, &QAction::triggered, this, &TFrm_Main::N19Click);
    // Whatever ticked it: a click, the keyboard, an accessibility tool, a program.
    connect(ui->chk_onTop, &QCheckBox::toggled, this, &TFrm_Main::chk_onTopClick);
    connect(ui->btn_close, &QToolButton::clicked, this, &TFrm_Main::btn_closeClick);
    // The web sites, the maker's shops and mail address: a button for each.
    for (const QuickLinkSetting& setting : QuickLinkSettings()) {
        auto* button = findChild<QToolButton*>(setting.button);
        Q_ASSERT(button);
        connect(button, &QToolButton::clicked, this,
                [this, link = setting.link] { openForUser([link] { return OpenQuickLink(link); }); });
    }
    connect(ui->BitBtn2, &QToolButton::clicked, this, &TFrm_Main::BitBtn2Click);
    connect(ui->btn_help, &QToolButton::clicked, this, [this] { openModalLater(&TFrm_Main::btn_helpClick); });
    ui->btn_help->setShortcut(QKeySequence::HelpContents); // its hint promises F1
    connect(ui->btn_set, &QToolButton::clicked, this, [this] { openModalLater(&TFrm_Main::btn_setClick); });
    connect(ui->btn_about, &QToolButton::clicked, this, [this] { openModalLater(&TFrm_Main::btn_aboutClick); });
}

// Status panel 1 says what the desktop could not open; the desktop itself says nothing.
void TFrm_Main::reportOpenFailure(const QString& failure)
{
    if (!failure.isEmpty())
        setStatusPanelText(1, failure);
}

void TFrm_Main::openForUser(const std::function<QString()>& open)
{
    RunReportingErrors(this, [&] { reportOpenFailure(open()); });
}

void TFrm_Main::TrayIcon1DblClick()
{
    RunReportingErrors(this, [this] { m_tray->restore(); });
}

void TFrm_Main::N16Click()
{
    TrayIcon1DblClick();
}

void TFrm_Main::N19Click()
{
    RunReportingErrors(this, [this] { CloseProgram(*this); });
}

void TFrm_Main::chk_onTopClick()
{
    RunReportingErrors(this, [this] { m_tray->setStayOnTop(ui->chk_onTop->isChecked()); });
}

void TFrm_Main::btn_closeClick()
{
    N19Click();
}

void TFrm_Main::BitBtn2Click()
{
    openForUser([] { return StartPlainTextEditor(); });
}

void TFrm_Main::btn_helpClick()
{
    RunReportingErrors(this, [this] { ShowHelpBox(this, ui->btn_lan->text()); });
}

void TFrm_Main::btn_setClick()
{
    RunReportingErrors(this, [this] { ShowAdvertisingBox(this, ui->btn_lan->text()); });
}

void TFrm_Main::btn_aboutClick()
{
    RunReportingErrors(
        this, [this] { ShowAboutDialog(*this, [this](const QString& failure) { reportOpenFailure(failure); }); });
}
