#include "shell/historywindow.h"

#include "ui_history.h"

#include "shell/errorreport.h"
#include "shell/historymodel.h"
#include "shell/windowplacement.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSaveFile>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// The newest translations the window lists; searching reaches the older ones.
constexpr int kShown = 500;
// How long typing may pause before the list follows the search box.
constexpr int kSearchDelayMs = 200;

// What one reload reads from the store.
struct HistoryLists
{
    QList<HistoryEntry> history;
    QList<HistoryEntry> wordBook;
    QString notice; // why the store cannot be used, if it cannot
};

// True when every word is in the source text or in the result, case aside.
bool HasAllWords(const HistoryEntry& entry, const QStringList& words)
{
    for (const QString& word : words) {
        if (!entry.sourceText.contains(word, Qt::CaseInsensitive) && !entry.result.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The search field's clear button, named for a screen reader and in its hint.
void NameClearButton(QLineEdit& search)
{
    if (auto* clear = search.findChild<QToolButton*>()) {
        clear->setAccessibleName(QCoreApplication::translate("HistoryWindow", "Clear the search"));
        clear->setToolTip(clear->accessibleName());
    }
}

} // namespace

HistoryWindow::HistoryWindow(HistoryRecorder& recorder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::HistoryWindow>()), m_recorder(recorder), m_history(new HistoryModel(this)),
      m_wordBook(new HistoryModel(this)), m_searchDelay(new QTimer(this))
{
    m_ui->setupUi(this);
    NameClearButton(*m_ui->edt_Search);
    m_ui->lbl_Notice->hide();
    setUpView(m_ui->tbl_History, m_history);
    setUpView(m_ui->tbl_WordBook, m_wordBook);
    m_ui->edt_Search->installEventFilter(this);

    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(kSearchDelayMs);
    connect(m_searchDelay, &QTimer::timeout, this, &HistoryWindow::reload);
    connect(m_ui->edt_Search, &QLineEdit::textChanged, m_searchDelay, qOverload<>(&QTimer::start));
    connect(m_ui->tab_Views, &QTabWidget::currentChanged, this, &HistoryWindow::updateButtons);

    connect(m_ui->btn_UseAgain, &QPushButton::clicked, this, &HistoryWindow::useAgain);
    connect(m_ui->btn_Star, &QPushButton::clicked, this, &HistoryWindow::toggleStar);
    connect(m_ui->btn_Delete, &QPushButton::clicked, this, &HistoryWindow::deleteSelected);
    connect(m_ui->btn_ClearHistory, &QPushButton::clicked, this, &HistoryWindow::clearHistory);
    connect(m_ui->btn_ExportAnki, &QPushButton::clicked, this, &HistoryWindow::exportAnki);
    connect(m_ui->btn_ExportCsv, &QPushButton::clicked, this, &HistoryWindow::exportCsv);
    connect(m_ui->btn_Close, &QPushButton::clicked, this, &QDialog::reject);

    // A translation made while the window is open shows up in it.
    connect(&m_recorder, &HistoryRecorder::recorded, this, [this] {
        if (isVisible())
            reload();
    });

    updateButtons();
    CentreOnPrimaryScreen(*this);
    new CentreOnceFramed(*this);
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::setUpView(QTableView* view, HistoryModel* model)
{
    view->setModel(model);
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    for (int column : {HistoryModel::StarColumn, HistoryModel::TimeColumn, HistoryModel::DirectionColumn,
                       HistoryModel::EngineColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(HistoryModel::SourceColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(HistoryModel::ResultColumn, QHeaderView::Stretch);
    view->installEventFilter(this);
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != HistoryModel::StarColumn)
            useAgain();
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &HistoryWindow::updateButtons);
    connect(model, &HistoryModel::starToggled, this, [this](qint64 id, bool starred) {
        changeStore([id, starred](HistoryStore& store) { return store.setStarred(id, starred); });
    });
    connect(model, &QAbstractItemModel::modelReset, this, &HistoryWindow::updateButtons);
}

QTableView* HistoryWindow::currentView() const
{
    return m_ui->tab_Views->currentWidget() == m_ui->page_WordBook ? m_ui->tbl_WordBook : m_ui->tbl_History;
}

HistoryModel* HistoryWindow::currentModel() const
{
    return currentView() == m_ui->tbl_WordBook ? m_wordBook : m_history;
}

std::optional<HistoryEntry> HistoryWindow::selectedEntry() const
{
    const QModelIndex current = currentView()->selectionModel()->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return currentModel()->entry(current.row());
}

void HistoryWindow::reload()
{
    m_searchDelay->stop();
    const quint64 generation = ++m_generation;
    const QString words = m_ui->edt_Search->text().simplified();
    m_recorder.withStore(
        [words](HistoryStore& store) {
            HistoryLists lists;
            if (!store.isOpen()) {
                lists.notice = store.notice();
                return QVariant::fromValue(lists);
            }
            lists.history = words.isEmpty() ? store.latest(kShown) : store.search(words, kShown);
            lists.wordBook = store.wordBook();
            const QStringList wordList = words.split(u' ', Qt::SkipEmptyParts);
            lists.wordBook.removeIf([&wordList](const HistoryEntry& entry) { return !HasAllWords(entry, wordList); });
            return QVariant::fromValue(lists);
        },
        this,
        [this, generation](const QVariant& answer) {
            if (generation != m_generation)
                return;
            const auto lists = answer.value<HistoryLists>();
            m_ui->lbl_Notice->setText(lists.notice);
            m_ui->lbl_Notice->setVisible(!lists.notice.isEmpty());
            const std::pair<QTableView*, const QList<HistoryEntry>*> views[] = {{m_ui->tbl_History, &lists.history},
                                                                                {m_ui->tbl_WordBook, &lists.wordBook}};
            for (const auto& [view, entries] : views) {
                // The same translation stays selected; where it is gone, the one now in its row.
                auto* model = static_cast<HistoryModel*>(view->model());
                const QModelIndex current = view->selectionModel()->currentIndex();
                const qint64 id = current.isValid() ? model->entry(current.row()).id : -1;
                const int oldRow = current.isValid() ? current.row() : 0;
                model->setEntries(*entries);
                int row = model->rowOf(id);
                if (row < 0)
                    row = std::min(oldRow, model->rowCount() - 1);
                if (row >= 0)
                    view->selectionModel()->setCurrentIndex(model->index(row, HistoryModel::SourceColumn),
                                                            QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
            }
            updateButtons();
            Q_EMIT reloaded();
        });
}

void HistoryWindow::changeStore(const std::function<bool(HistoryStore&)>& change)
{
    // Nothing comes back when the change was made, the store's notice when it was not.
    m_recorder.withStore(
        [change](HistoryStore& store) { return change(store) ? QVariant() : QVariant(store.notice()); }, this,
        [this](const QVariant& answer) {
            if (answer.isValid()) {
                const QString notice = answer.toString();
                ShowErrorReport(this, notice.isEmpty() ? tr("The history could not be changed.")
                                                       : tr("The history could not be changed: %1").arg(notice));
            }
            reload();
        });
}

void HistoryWindow::updateButtons()
{
    const std::optional<HistoryEntry> entry = selectedEntry();
    m_ui->btn_UseAgain->setEnabled(entry.has_value());
    m_ui->btn_Star->setEnabled(entry.has_value());
    m_ui->btn_Delete->setEnabled(entry.has_value());
    m_ui->btn_Star->setText(entry && entry->starred ? tr("Remove from word &book") : tr("Add to word &book"));
}

void HistoryWindow::retranslate()
{
    m_ui->retranslateUi(this);
    NameClearButton(*m_ui->edt_Search);
    m_history->retranslate();
    m_wordBook->retranslate();
    updateButtons();
}

void HistoryWindow::useAgain()
{
    if (const std::optional<HistoryEntry> entry = selectedEntry())
        Q_EMIT entryChosen(*entry);
}

void HistoryWindow::toggleStar()
{
    const QModelIndex current = currentView()->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    currentModel()->setStarred(current.row(), !currentModel()->entry(current.row()).starred);
    updateButtons();
}

void HistoryWindow::deleteSelected()
{
    const std::optional<HistoryEntry> entry = selectedEntry();
    if (!entry)
        return;
    const qint64 id = entry->id;
    changeStore([id](HistoryStore& store) { return store.remove(id); });
}

void HistoryWindow::clearHistory()
{
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         tr("Clear the history? The translations in the word book are kept."),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    changeStore([](HistoryStore& store) { return store.clear(); });
}

void HistoryWindow::exportAnki()
{
    exportWordBook(ExportFormat::Anki);
}

void HistoryWindow::exportCsv()
{
    exportWordBook(ExportFormat::Csv);
}

void HistoryWindow::exportWordBook(ExportFormat format)
{
    const bool anki = format == ExportFormat::Anki;
    // Qt's own dialog, as the program's other file dialogs.
    QFileDialog dialog(this, anki ? tr("Export the word book for Anki") : tr("Export the word book as CSV"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({anki ? tr("Text files (*.txt)") : tr("CSV files (*.csv)"), tr("All files (*)")});
    dialog.setDefaultSuffix(anki ? QStringLiteral("txt") : QStringLiteral("csv"));
    const QString name = anki ? tr("word-book-anki.txt") : tr("word-book.csv");
    dialog.selectFile(QDir(m_exportFolder.isEmpty() ? QDir::homePath() : m_exportFolder).filePath(name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    m_exportFolder = QFileInfo(path).absolutePath();

    // Written whole or not at all: a file the export replaces is never left half-written.
    m_recorder.withStore(
        [anki, path](HistoryStore& store) {
            const QList<HistoryEntry> wordBook = store.wordBook();
            const QByteArray bytes = anki ? AnkiExport(wordBook) : CsvExport(wordBook);
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                return QVariant(file.errorString());
            return QVariant(QString());
        },
        this,
        [this, path](const QVariant& answer) {
            const QString error = answer.toString();
            if (!error.isEmpty())
                ShowErrorReport(
                    this,
                    tr("The word book could not be written to %1: %2").arg(QDir::toNativeSeparators(path), error));
            Q_EMIT exportFinished(path, error.isEmpty());
        });
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (watched == m_ui->edt_Search) {
        // Down goes from the search box into the list.
        if (press && plain && key->key() == Qt::Key_Down) {
            currentView()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if ((watched != m_ui->tbl_History && watched != m_ui->tbl_WordBook) || !plain)
        return QDialog::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (press)
            useAgain();
        return true;
    case Qt::Key_Delete:
        if (press)
            deleteSelected();
        return true;
    case Qt::Key_Space:
        // Both press and release: the check box of a star cell would take the release.
        if (press && !key->isAutoRepeat())
            toggleStar();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void HistoryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    reload();
}

void HistoryWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}
