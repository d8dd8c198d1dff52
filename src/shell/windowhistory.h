#pragma once

#include "history/historystore.h"
#include "shell/historywindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

class HistoryRecorder;
class IniFile;
class QAction;
class QMainWindow;
struct MainMenus;

// The main window's history: the recorder, opened at the first translation or the first
// look (never before the window's first paint), the command that opens the history window
// (Ctrl+H, the panes' and the notification area's menus), and the notice of a damaged
// history file moved aside. The settings' [History] switch and limit apply from the start.
class WindowHistory final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowHistory)

public:
    WindowHistory(QMainWindow& window, const MainMenus& menus, const IniFile& settings);
    ~WindowHistory() override;

    QAction& openAction() { return *m_open; }
    // Keeps a translation that succeeded, on the recorder's worker; not one whose result is
    // its source text.
    void record(HistoryEntry entry);
    // Opens (or raises) the history window.
    void open();
    // The recorder, opened now if it is not yet.
    HistoryRecorder& recorder();
    HistoryWindow* historyWindow() const { return m_window; }

Q_SIGNALS:
    // The user chose a translation to use again.
    void entryChosen(const HistoryEntry& entry);
    // A sentence for the status bar: the history file was damaged and moved aside.
    void notice(const QString& sentence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();

    QMainWindow& m_main;
    bool m_enabled = true;
    int m_limit = 10000;       // 0: none
    QString m_unreadableLimit; // the settings file's Limit when it cannot be read
    QAction* m_open = nullptr;
    std::unique_ptr<HistoryRecorder> m_recorder;
    QPointer<HistoryWindow> m_window;
};
