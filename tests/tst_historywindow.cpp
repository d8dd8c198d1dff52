// The history window on a real history file: the list, the search, using a translation
// again, deleting, clearing, the word book and its exports, the keyboard and both
// interface languages.
#include "modaldriver.h"
#include "testenv.h"

#include "history/historystore.h"
#include "shell/historymodel.h"
#include "shell/historywindow.h"
#include "shell/interfacetexts.h"
#include "shell/messageboxes.h"
#include "ui_history.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Only the fields set below differ between entries. The rest, the id among them, keep the values
// that value-initialisation gives them, so a test comparing with a stored entry must fill in the
// id first.
HistoryEntry Entry(const QString& time, const QString& source, const QString& result, const QString& from = u"en"_qs,
                   const QString& to = u"zh"_qs)
{
    HistoryEntry entry{};
    entry.time = QDateTime::fromString(time, Qt::ISODate);
    entry.sourceCode = from;
    entry.targetCode = to;
    entry.sourceText = source;
    entry.result = result;
    entry.engine = u"apertium"_qs;
    return entry;
}

// The source texts of a list as the window shows them, top to bottom.
QStringList SourcesShown(const QTableView& view)
{
    // Reads through the view's own model rather than the store, so a test sees the rows the window
    // has loaded so far. Callers wait for a reload first.
    QStringList sources;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        sources << view.model()->index(row, HistoryModel::SourceColumn).data().toString();
    return sources;
}

} // namespace

// Each test starts from init() with a new history file of three entries. Newest first, row 0 is
// "good morning", row 1 the Chinese sentence and row 2 "apple", and the tests pick rows by these
// numbers. The store answers later, not within the call, so the helpers below run the event loop
// until a signal or callback arrives.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain() before it creates the application object, so the user folders are
    // already redirected when anything asks for them.
    static void initMain() { IsolateUserFolders(); }

private:
    // The order matters: members are destroyed from last to first, so the window goes before the
    // recorder it refers to, and the recorder before the folder holding its file.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<HistoryRecorder> m_recorder;
    std::unique_ptr<HistoryWindow> m_window;

    Ui::HistoryWindow& ui() { return m_window->controls(); }

    // Runs fn on the recorder's worker and waits for its answer.
    QVariant query(const std::function<QVariant(HistoryStore&)>& fn)
    {
        // The optional tells "no answer yet" from an answer that is itself an invalid QVariant.
        std::optional<QVariant> answer;
        // The callback writes to a local variable by reference, so this function must not return
        // before it has run. That is why a timeout ends the program with qFatal. QVERIFY would not
        // do here either, as it returns without a value.
        m_recorder->withStore(fn, this, [&answer](const QVariant& value) { answer = value; });
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
            qFatal("the history store did not answer");
        return *answer;
    }

    // Returns once the recorder has reported the entry, so entries recorded one after another are
    // stored in that order. A failed QVERIFY leaves only this helper: the test is marked as
    // failed, but its caller runs on.
    void record(const HistoryEntry& entry)
    {
        QSignalSpy recorded(m_recorder.get(), &HistoryRecorder::recorded);
        m_recorder->record(entry);
        QVERIFY(recorded.wait(5000));
    }

    // Waits until the window has read the store again after what act does.
    void reloadingAfter(const std::function<void()>& act)
    {
        // The spy has to exist before act runs. wait() counts only signals that arrive while it is
        // waiting, so act must start the reload and not finish it: a signal sent inside act would
        // lead to a timeout. An act that causes no reload fails after five seconds.
        QSignalSpy reloaded(m_window.get(), &HistoryWindow::reloaded);
        act();
        QVERIFY(reloaded.wait(5000));
    }

    // Asks the store, not the table in the window, so a test can check the saved stars apart from
    // what is displayed.
    QStringList wordBookSources()
    {
        // The list travels through query() inside a QVariant. The type named in value() must match
        // the one wrapped here, or the result is an empty list with no error.
        const QList<HistoryEntry> wordBook = query([](HistoryStore& store) {
                                                 return QVariant::fromValue(store.wordBook());
                                             }).value<QList<HistoryEntry>>();
        QStringList sources;
        for (const HistoryEntry& entry : wordBook)
            sources << entry.sourceText;
        return sources;
    }

private Q_SLOTS:
    void init()
    {
        // The English texts are installed before the window is built, because several tests
        // compare labels and one test switches the language.
        InstallInterfaceTranslator(true);
        MessageBoxes::setCapturing(true);
        // Drops boxes left over from an earlier test, so the counts taken later cover this test
        // alone.
        MessageBoxes::takeCaptured();
        m_folder = std::make_unique<QTemporaryDir>();
        m_recorder = std::make_unique<HistoryRecorder>(m_folder->filePath(u"history.sqlite"_qs), nullptr);
        // All three are stored before the window exists, so its first load finds them together.
        record(Entry(u"2024-05-01T09:00:00Z"_qs, u"apple"_qs, u"苹果"_qs));
        record(Entry(u"2024-05-02T09:00:00Z"_qs, u"我们明天去图书馆"_qs, u"We go to the library tomorrow"_qs, u"zh"_qs,
                     u"en"_qs));
        record(Entry(u"2024-05-03T09:00:00Z"_qs, u"good morning"_qs, u"早上好"_qs));
        m_window = std::make_unique<HistoryWindow>(*m_recorder, nullptr);
        // Showing the window starts the first load. Waiting for it here lets each test select rows
        // at once.
        reloadingAfter([this] { m_window->show(); });
    }

    void cleanup()
    {
        // The window holds a reference to the recorder, and the recorder works on a file in the
        // folder, so they are taken down in this order.
        m_window.reset();
        m_recorder.reset();
        m_folder.reset();
        MessageBoxes::setCapturing(false);
    }

    void listsNewestFirstAndFindsByWords()
    {
        QCOMPARE(SourcesShown(*ui().tbl_History),
                 (QStringList{u"good morning"_qs, u"我们明天去图书馆"_qs, u"apple"_qs}));
        // A translation made while the window is open comes on top.
        reloadingAfter([this] { m_recorder->record(Entry(u"2024-05-04T09:00:00Z"_qs, u"pear"_qs, u"梨"_qs)); });
        // value(0) gives an empty string for an empty list, so a failed reload shows up as a
        // failed comparison and not as an index out of range.
        QCOMPARE(SourcesShown(*ui().tbl_History).value(0), u"pear"_qs);

        // The list follows the search box once typing pauses; a Chinese word finds the
        // translation with it in either text.
        reloadingAfter([this] { QTest::keyClicks(ui().edt_Search, u"morning"_qs); });
        QCOMPARE(SourcesShown(*ui().tbl_History), QStringList{u"good morning"_qs});
        // setText replaces the earlier word, so each search stands alone. This word is in a source
        // text, while the next one is only in a result: searching for 苹果 has to bring up the row
        // whose source is "apple".
        reloadingAfter([this] { ui().edt_Search->setText(u"图书馆"_qs); });
        QCOMPARE(SourcesShown(*ui().tbl_History), QStringList{u"我们明天去图书馆"_qs});
        reloadingAfter([this] { ui().edt_Search->setText(u"苹果"_qs); });
        QCOMPARE(SourcesShown(*ui().tbl_History), QStringList{u"apple"_qs});
        // The search field's clear button says what it does, in the interface language.
        auto* clear = ui().edt_Search->findChild<QToolButton*>();
        QVERIFY(clear);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(clear);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), u"Clear the search"_qs);
        reloadingAfter([clear] { clear->click(); });
        QCOMPARE(ui().edt_Search->text(), QString());
        // Three entries from init() and the pear added above.
        QCOMPARE(SourcesShown(*ui().tbl_History).size(), 4);
    }

    // Tries three ways of choosing, each on its own row: Return on row 1, the button on row 2 and
    // a double-click on row 0. The order of the signals then shows which way sent which entry.
    void usingAgainHandsTheEntryBackWhole()
    {
        QSignalSpy chosen(m_window.get(), &HistoryWindow::entryChosen);
        QTableView* view = ui().tbl_History;
        view->setFocus();
        view->selectRow(1);
        QTest::keyClick(view, Qt::Key_Return);
        view->selectRow(2);
        ui().btn_UseAgain->click();
        // visualRect() is in viewport coordinates, so the mouse events below go to the viewport
        // and not to the view.
        const QPoint cell = view->visualRect(view->model()->index(0, HistoryModel::ResultColumn)).center();
        // An item view takes a double-click on a cell that was not pressed before as a plain
        // press, so a single click comes first. The total of three signals also shows that the
        // single click alone chooses nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(chosen.size(), 3);

        const auto first = chosen.at(0).at(0).value<HistoryEntry>();
        HistoryEntry recorded = Entry(u"2024-05-02T09:00:00Z"_qs, u"我们明天去图书馆"_qs,
                                      u"We go to the library tomorrow"_qs, u"zh"_qs, u"en"_qs);
        QVERIFY(first.id > 0);
        // The store gave the entry its id, which the test can't know beforehand. Copying it over
        // lets the comparison below turn on the other fields.
        recorded.id = first.id;
        QVERIFY(first == recorded);
        QCOMPARE(chosen.at(1).at(0).value<HistoryEntry>().sourceText, u"apple"_qs);
        QCOMPARE(chosen.at(2).at(0).value<HistoryEntry>().sourceText, u"good morning"_qs);
    }

    void deletesAndClearsAfterAsking()
    {
        QTableView* view = ui().tbl_History;
        view->setFocus();
        // Row 1 is the middle of three, so after the deletion "apple" moves up from row 2 to row 1
        // and the selection can stay at the same place.
        view->selectRow(1);
        reloadingAfter([view] { QTest::keyClick(view, Qt::Key_Delete); });
        QCOMPARE(SourcesShown(*view), (QStringList{u"good morning"_qs, u"apple"_qs}));
        // The row that took the deleted one's place is selected.
        QCOMPARE(m_window->selectedEntry()->sourceText, u"apple"_qs);

        // Answering No keeps everything, Yes empties the history.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            // The first function opens the box and the second answers it by clicking the real
            // button, so the window's own handling of the answer is run.
            DriveModal<QMessageBox>([this] { ui().btn_ClearHistory->click(); },
                                    [answer](QMessageBox& box) { box.button(answer)->click(); });
            if (answer == QMessageBox::Yes)
                QTRY_COMPARE(view->model()->rowCount(), 0);
            else
                QCOMPARE(view->model()->rowCount(), 2);
        }
        // Counts in the store as well, since an empty table alone would not prove that the saved
        // history is gone.
        QCOMPARE(query([](HistoryStore& store) { return store.count(); }).toInt(), 0);
        QVERIFY(!ui().btn_UseAgain->isEnabled());
        // The confirmation boxes answered above are not among the captured ones, so zero here
        // means that no other message was shown.
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    void starsAndExportsTheWordBook()
    {
        // Space on the list and the button star two translations.
        QTableView* view = ui().tbl_History;
        view->setFocus();
        view->selectRow(0);
        reloadingAfter([view] { QTest::keyClick(view, Qt::Key_Space); });
        view->selectRow(2);
        // The button names what it would do to the selected row. Row 2 has no star yet, so it
        // offers to add, and after the click the same row makes it offer to remove.
        QCOMPARE(ui().btn_Star->text(), u"Add to word &book"_qs);
        reloadingAfter([this] { ui().btn_Star->click(); });
        QCOMPARE(ui().btn_Star->text(), u"Remove from word &book"_qs);
        QCOMPARE(wordBookSources().size(), 2);
        QCOMPARE(SourcesShown(*ui().tbl_WordBook).size(), 2);

        // Taken from the store before exporting, so the expected bytes below are made from the
        // same entries, in the same order, as the word book holds.
        const QList<HistoryEntry> wordBook = query([](HistoryStore& store) {
                                                 return QVariant::fromValue(store.wordBook());
                                             }).value<QList<HistoryEntry>>();
        ui().tab_Views->setCurrentWidget(ui().page_WordBook);
        const struct
        {
            QPushButton* button;
            QString name;
            QByteArray bytes;
        } exports[] = {{ui().btn_ExportAnki, u"anki"_qs, AnkiExport(wordBook)},
                       {ui().btn_ExportCsv, u"table"_qs, CsvExport(wordBook)}};
        for (const auto& format : exports) {
            // The name typed without an extension gets the format's.
            const QString typed = m_folder->filePath(format.name);
            // A new spy for each format, so at(0) is the signal of this export and not of the one
            // before.
            QSignalSpy finished(m_window.get(), &HistoryWindow::exportFinished);
            DriveModal<QFileDialog>([&format] { format.button->click(); },
                                    [&typed](QFileDialog& dialog) {
                                        dialog.selectFile(typed);
                                        // QFileDialog declares accept() protected, but it is
                                        // public in QDialog. The cast only gets past the access
                                        // check: the call is virtual, so the file dialog's own
                                        // version still runs.
                                        static_cast<QDialog&>(dialog).accept(); // as the Save button does
                                    });
            QVERIFY(finished.wait(5000));
            const QString written = finished.at(0).at(0).toString();
            QCOMPARE(QFileInfo(written).dir(), QDir(m_folder->path()));
            // The typed name must be kept whole with an extension added after it, such as "anki"
            // followed by a dot and more.
            QVERIFY(written.startsWith(typed + u'.'));
            QCOMPARE(ReadBytes(written), format.bytes);
        }

        // Space on the word book takes the star away again.
        ui().tbl_WordBook->setFocus();
        // Two entries are starred at this point, so removing the first must leave one in the
        // store.
        ui().tbl_WordBook->selectRow(0);
        reloadingAfter([this] { QTest::keyClick(ui().tbl_WordBook, Qt::Key_Space); });
        QCOMPARE(wordBookSources().size(), 1);
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    // Nothing is starred in this test, so the export button also has to open its dialog for an
    // empty word book.
    void exportErrorIsSaidInWords()
    {
        ui().tab_Views->setCurrentWidget(ui().page_WordBook);
        // The parent folder does not exist, so the file can't be created there.
        const QString path = m_folder->filePath(u"no-such-folder/anki.txt"_qs);
        QSignalSpy finished(m_window.get(), &HistoryWindow::exportFinished);
        DriveModal<QFileDialog>([this] { ui().btn_ExportAnki->click(); },
                                [&path](QFileDialog& dialog) {
                                    dialog.selectFile(path);
                                    static_cast<QDialog&>(dialog).accept(); // as the Save button does
                                });
        // The failure may already have been reported while the dialog was being driven. wait()
        // looks only for a further signal, so calling it then would time out.
        if (finished.isEmpty())
            QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).kind, MessageBoxes::Kind::Error);
        // The message must name the path that failed; the folder's name stands for it here.
        QVERIFY2(boxes.at(0).text.contains(u"no-such-folder"_qs), qPrintable(boxes.at(0).text));
    }

    void keyboardReachesEveryControlByName()
    {
        // Without an active window focusWidget() can be null, and the key clicks below would have
        // no target.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Controls on the page that is not current are hidden and skipped by the check below, so
        // each page is walked in turn.
        for (QWidget* page : {ui().page_History, ui().page_WordBook}) {
            ui().tab_Views->setCurrentWidget(page);
            ui().edt_Search->setFocus();
            QSet<QWidget*> reached;
            // Twenty steps must be enough to go once round the tab order; going round again does
            // no harm, as the set drops repeats. Raise the number if a page gets more stops than
            // that. A table that kept Tab for moving between its cells would hold the focus and
            // fail this check.
            for (int step = 0; step < 20; ++step) {
                reached.insert(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            for (QWidget* control : m_window->findChildren<QWidget*>()) {
                // Leaves out what Tab can't land on: hidden or disabled widgets, those without tab
                // focus, and those with a focus proxy, which hand the focus to another widget and
                // so never appear as the focused one.
                if (!control->isVisibleTo(m_window.get()) || !control->isEnabled() ||
                    !(control->focusPolicy() & Qt::TabFocus) || control->focusProxy() || !control->isVisible())
                    continue;
                QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                         qPrintable(control->objectName()));
            }
        }
        // Down from the search box goes into the list; Enter there uses the selected one.
        QSignalSpy chosen(m_window.get(), &HistoryWindow::entryChosen);
        ui().tab_Views->setCurrentWidget(ui().page_History);
        ui().edt_Search->setFocus();
        // No row is selected by the test itself, so the window must have the newest entry selected
        // for Return to choose "good morning".
        QTest::keyClick(ui().edt_Search, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), ui().tbl_History);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).value<HistoryEntry>().sourceText, u"good morning"_qs);
    }

    void followsTheInterfaceLanguage()
    {
        // Reads the texts anew on each call, so the same list can be compared before and after a
        // switch. It mixes labels held by widgets with texts made on request. An empty export
        // leaves just the header line once the three bytes of the mark and the line ending are cut
        // off.
        const auto texts = [this] {
            return QStringList{
                m_window->windowTitle(),
                ui().btn_UseAgain->text(),
                ui().btn_ClearHistory->text(),
                ui().tab_Views->tabText(1),
                ui().btn_ExportAnki->text(),
                ui().tbl_History->model()->headerData(HistoryModel::TimeColumn, Qt::Horizontal).toString(),
                HistoryModel::engineShown(u"dictionary"_qs),
                HistoryModel::engineShown(u"gloss"_qs),
                QString::fromUtf8(CsvExport({}).mid(3)).trimmed()}; // after the byte-order mark
        };
        const QStringList english{u"History"_qs,
                                  u"&Use again"_qs,
                                  u"Clear &history"_qs,
                                  u"&Word book"_qs,
                                  u"Export for &Anki..."_qs,
                                  u"Time"_qs,
                                  u"Dictionary"_qs,
                                  u"Word by word"_qs,
                                  u"Time,Times,Source language,Target language,Source text,Result,Reading,Engine,"
                                  u"Starred"_qs};
        QCOMPARE(texts(), english);
        // The window hears of the change from the event loop.
        InstallInterfaceTranslator(false);
        // QTRY_COMPARE calls texts() again and again while events are processed, until the whole
        // list matches or time runs out. A plain comparison could still see the old labels.
        QTRY_COMPARE(texts(), (QStringList{u"历史记录"_qs, u"放回(&U)"_qs, u"清空历史(&H)"_qs, u"生词本(&W)"_qs,
                                           u"导出到 Anki(&A)..."_qs, u"时间"_qs, u"词典"_qs, u"逐词释义"_qs,
                                           u"时间,次数,源语言,目标语言,原文,译文,读音,引擎,生词本"_qs}));
        // The engine column too, with the built-in engines' own names.
        QCOMPARE(ui().tbl_History->model()->index(0, HistoryModel::EngineColumn).data().toString(), u"Apertium"_qs);
        QCOMPARE(ui().btn_Star->text(), u"加入生词本(&B)"_qs);
        // Switching back shows that the texts follow in both directions, and not only away from
        // the language the window was built in.
        InstallInterfaceTranslator(true);
        QTRY_COMPARE(texts(), english);
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests, with init()
// before and cleanup() after each. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
