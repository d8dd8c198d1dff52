#pragma once

#include "history/historystore.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class HistoryModel;
class HistoryRecorder;
class QTableView;
class QTimer;

namespace Ui {
class HistoryWindow;
}

// The history window: the translations kept, newest first, found again by words as they
// are typed, and the word book (the starred ones) with its exports for Anki and as CSV.
// Enter, a double click or "Use again" hands the chosen translation back whole through
// entryChosen(); Delete removes it, Space stars it or takes the star away. Every query
// runs on the recorder's worker: the window never waits for the database. The texts
// follow the interface language in force.
class HistoryWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryWindow)

public:
    HistoryWindow(HistoryRecorder& recorder, QWidget* parent);
    ~HistoryWindow() override;

    Ui::HistoryWindow& controls() { return *m_ui; }

    // Reads the lists again from the store (done on its own when shown, on a new
    // translation recorded and after each change made here).
    void reload();

    // The translation selected in the list shown, if any.
    std::optional<HistoryEntry> selectedEntry() const;

    // What the buttons and keys do.
    void useAgain();       // hands the selected translation back (entryChosen)
    void toggleStar();     // puts it into the word book or takes it out
    void deleteSelected(); // removes it from the history
    void clearHistory();   // after asking; the word book stays
    void exportAnki();
    void exportCsv();

Q_SIGNALS:
    // The user chose a translation to use again.
    void entryChosen(const HistoryEntry& entry);
    // The lists shown have been read from the store again.
    void reloaded();
    // An export has ended: the file written, or an error shown.
    void exportFinished(const QString& path, bool written);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ExportFormat
    {
        Anki,
        Csv
    };

    QTableView* currentView() const;
    HistoryModel* currentModel() const;
    void setUpView(QTableView* view, HistoryModel* model);
    void updateButtons();
    void retranslate();
    void changeStore(const std::function<bool(HistoryStore&)>& change);
    void exportWordBook(ExportFormat format);

    std::unique_ptr<Ui::HistoryWindow> m_ui;
    HistoryRecorder& m_recorder;
    HistoryModel* m_history = nullptr;
    HistoryModel* m_wordBook = nullptr;
    QTimer* m_searchDelay = nullptr;
    QString m_exportFolder;   // where the last export went
    quint64 m_generation = 0; // of the last reload asked for: older answers are dropped
};
