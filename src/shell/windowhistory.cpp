#include "shell/windowhistory.h"

#include "settings/historysettings.h"
#include "shell/historywindow.h"
#include "shell/mainmenus.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>

WindowHistory::WindowHistory(QMainWindow& window, const MainMenus& menus, const IniFile& settings)
    : QObject(&window), m_main(window)
{
    const HistorySettings history = ReadHistorySettings(settings);
    m_enabled = history.record;
    m_limit = history.limit;
    m_unreadableLimit = history.unreadableLimit;

    m_open = new QAction(&window);
    m_open->setObjectName(QStringLiteral("History1"));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_open->setShortcutContext(Qt::WindowShortcut);
    window.addAction(m_open); // the key works wherever the focus is in the window
    connect(m_open, &QAction::triggered, this, &WindowHistory::open);
    // Before the last item of each pane's menu and before Exit in the notification area's.
    for (QMenu* menu : {menus.PopupMenu1, menus.PopupMenu2}) {
        if (menu) {
            menu->addSeparator();
            menu->addAction(m_open);
        }
    }
    if (QMenu* tray = menus.PopupMenu4; tray && !tray->actions().isEmpty())
        tray->insertAction(tray->actions().constLast(), m_open);
    retranslate();
    window.installEventFilter(this);
}

WindowHistory::~WindowHistory()
{
    delete m_window; // it queries the recorder, which goes next
}

HistoryRecorder& WindowHistory::recorder()
{
    if (!m_recorder) {
        m_recorder = std::make_unique<HistoryRecorder>(HistoryStore::defaultPath());
        m_recorder->setEnabled(m_enabled);
        m_recorder->setLimit(m_limit);
        connect(m_recorder.get(), &HistoryRecorder::noticeRaised, this, &WindowHistory::notice);
        if (!m_unreadableLimit.isEmpty()) {
            // Said once, when the history is first used.
            const QString sentence = tr("The history's limit in the settings file (Limit=%1) cannot be read: no "
                                        "entries are removed until it is a whole number.")
                                         .arg(m_unreadableLimit);
            QMetaObject::invokeMethod(
                this, [this, sentence] { Q_EMIT notice(sentence); }, Qt::QueuedConnection);
        }
    }
    return *m_recorder;
}

void WindowHistory::record(HistoryEntry entry)
{
    // A text that came back as it was (电脑 converted to Simplified Chinese) is nothing to
    // find again.
    if (m_enabled && entry.result.trimmed() != entry.sourceText.trimmed())
        recorder().record(std::move(entry));
}

void WindowHistory::open()
{
    if (!m_window) {
        // A window of its own, not one kept above the main window: "Use again" steps it back
        // behind the panes it filled. It goes with the main window (see the destructor).
        m_window = new HistoryWindow(recorder(), nullptr);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        connect(m_window, &HistoryWindow::entryChosen, this, [this](const HistoryEntry& entry) {
            Q_EMIT entryChosen(entry); // the main window comes to the front with it
            if (m_window)
                m_window->lower();
        });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool WindowHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void WindowHistory::retranslate()
{
    m_open->setText(tr("&History..."));
    m_open->setToolTip(tr("The translations made, found again by their words, and the word book (Ctrl+H)"));
}
