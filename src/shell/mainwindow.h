#pragma once

#include "settings/preferences.h"
#include "settings/settingsfile.h"
#include "shell/deferredmodal.h"
#include "shell/interfacetexts.h"
#include "shell/mainmenus.h"
#include "shell/panecommands.h"
#include "shell/statusbarpanels.h"
#include "translation/catalogue.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class IniFile;
class LanguageSwap;
class PaneReader;
class PaneTranslation;
class QKeyEvent;
class SelectionTranslation;
class Speaker;
class TranslationSession;
class TrayWindowState;
class WindowHistory;
class WindowPreferences;
struct HistoryEntry;

namespace Ui {
class TFrm_Main;
}

// The program's one main window. Its handlers read the controls, call one operation
// and write the result back; the work lives in the translation and settings libraries.
// Each feature that came later keeps its own wiring in a class of its own: the history
// (WindowHistory), the swap button (LanguageSwap), reading aloud (PaneReader), the
// selection of another program (SelectionTranslation), the remembered choices
// (WindowPreferences), the panes' menus (PaneCommands).
class TFrm_Main final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrm_Main)

public:
    explicit TFrm_Main(QWidget* parent = nullptr);
    ~TFrm_Main() override;

    Ui::TFrm_Main& controls() { return *ui; }
    // The pop-up menus and the notification-area icon; their items are in controls().
    const MainMenus& menus() const { return m_menus; }
    const InterfaceTexts& texts() const { return m_texts; }
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString& text);
    // The settings file as the window read it at start-up (empty when it could not be read).
    const IniFile& settingsAtStart() const;
    // Whether a dialog or box that a button opens is queued or open.
    bool isModalPending() const { return m_modal.isBusy(); }

    // Handlers
    void btn_TranslateClick();
    void CB_SourceClick();
    void btn_lanClick();
    void English1Click();
    void N1Click();
    // The source pane's keys and the files dropped onto the panes; the panes' menus run
    // their commands through PaneCommands.
    void mm_SourceKeyDown(const QKeyEvent& aKey);
    // A file dropped onto mm_Source or mm_des, after the drop is over.
    void SourceMemoWndProc(const QString& aFile);
    void DesMemoWndProc(const QString& aFile);
    void btn_proxyClick();
    // The translation services dialog (status bar, notification-area menu, a refusal's box).
    void btn_servicesClick();
    // notification area, stay-on-top, exit
    void TrayIcon1DblClick();
    void N16Click();
    void N19Click();
    void chk_onTopClick();
    void btn_closeClick();
    // The side bar and the status bar's information buttons. The buttons of the quick links
    // (QuickLinkSettings) open their links without a handler of their own.
    void BitBtn2Click();
    void btn_helpClick();
    void btn_setClick();
    void btn_aboutClick();

    // Operations
    // What other programs ask for (the session bus, the selection shortcut), one request
    // at a time with the window's own.
    bool isTranslating() const { return m_busy; }
    // Puts a text selected in another program into the source pane (Ctrl+Z brings the
    // previous text back), turns the direction round when the text is already in the
    // target's language (Chinese and English), and translates it as 翻译 does.
    void TranslateSelection(const QString& aText);
    // The text translated, or the language detected, without touching the panes. Both
    // throw TramlexError (TranslationRefused when the service declined).
    QString TranslateText(const QString& aText, const QString& aSourceCode, const QString& aTargetCode);
    QString DetectText(const QString& aText);
    // The language the service detects for the text (empty when it cannot tell), one
    // request at a time with the window's others, the wait cursor shown meanwhile.
    QString DetectLanguage(const QString& aText);
    // Puts a translation from the history back: its text into the source pane (Ctrl+Z
    // brings the previous one back), its result into the target pane, its languages into
    // the lists.
    void UseHistoryEntry(const HistoryEntry& aEntry);
    // The history: its recorder, the command that opens its window.
    WindowHistory& history() { return *m_history; }
    void ApplyInterfaceLanguage(bool aIsEnglish);
    // Reading aloud goes through this speaker from now on; by default the system's speech
    // engine, created at the first reading.
    void setSpeaker(std::unique_ptr<Speaker> aSpeaker);
    void LoadLanguages(bool aIsEnglish);
    void SaveProxyData(bool aIsProxy, bool aIsIeProxy, const QString& aProxyServer, const QString& aProxyPort,
                       const QString& aProxyUserName, const QString& aProxyPwd);

Q_SIGNALS:
    // The window has been painted for the first time: what can wait for that starts now.
    void firstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override; // minimising hides the window into the notification area
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // closing the window ends the program

private:
    friend class PaneTranslation; // the translate button's work, beside the window

    // What waits until the window stands painted: the program's icon, the keyring reads,
    // the built-in service.
    void afterFirstPaint();
    // A translation's outcome for the status bar, followed by the built-in service's
    // notice when one came during it.
    QString withServiceNotice(const QString& status);
    void FormCreate();
    void FormShow();
    void FormResize();
    void InitMainWindow();
    void hookPanes();
    // Sets up the session from the settings file; on failure m_sessionFailure says why.
    void startSession();
    // The session, or TramlexError with the reason it could not start.
    TranslationSession& session();
    void LoadProxyData();
    void ApplyProxyState();
    void switchInterfaceLanguage(bool aIsEnglish);
    void connectShellCommands();
    void reportOpenFailure(const QString& failure);
    void openForUser(const std::function<QString()>& open);
    // Runs a handler that opens a modal window once the current one has returned.
    using Step = void (TFrm_Main::*)();
    void openModalLater(Step open);

    // Keeps a translation that just succeeded in the history, in the direction it took.
    void recordTranslation(const QString& text, const QString& result);

    std::unique_ptr<Ui::TFrm_Main> ui;
    MainMenus m_menus;
    // The clients, the proxy, the built-in service and the translation client; a child of
    // the window, so that its clients are found among the window's.
    TranslationSession* m_session = nullptr;
    QString m_sessionFailure; // why m_session is missing
    bool m_painted = false;   // the window has been painted once
    QString m_serviceNotice;  // what the built-in service said, until a translation's outcome
    std::unique_ptr<PaneCommands> m_paneCommands;
    LanguageRecords m_languages; // behind the entries of both lists
    InterfaceTexts m_texts;
    StatusBarPanels m_statusPanels;
    DeferredModal m_modal{*this};
    bool m_busy = false; // a request to the service is under way
    bool m_shown = false;
    // The features, children of the window.
    TrayWindowState* m_tray = nullptr;
    WindowHistory* m_history = nullptr;
    LanguageSwap* m_swap = nullptr;
    PaneReader* m_reader = nullptr;
    PaneTranslation* m_paneTranslation = nullptr;
    SelectionTranslation* m_selection = nullptr;
    WindowPreferences* m_preferences = nullptr;
};
