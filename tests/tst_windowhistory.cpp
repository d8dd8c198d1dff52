// The main window keeps its translations: one made with 翻译 or asked for over the bus
// lands in the history file with who answered; Ctrl+H opens the history window, and an
// entry used again fills the panes and the lists (Ctrl+Z brings the old source back).
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "history/historystore.h"
#include "shell/historywindow.h"
#include "shell/languagelists.h"
#include "shell/panetext.h"
#include "shell/windowhistory.h"
#include "ui_history.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QWindow>

class TestWindowHistory : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(HistoryStore::defaultPath());
        m_service.setReply(FakeHttpServer::json(R"({"responseData":{"translatedText":"Hola"}})"));
    }
    void cleanup() { m_window.reset(); }

    void translationsAreKeptAndUsedAgain()
    {
        StartMainWindow(m_window, ServicesSection(m_service.hostAndPort(), m_service.hostAndPort(), 10000));
        Ui::TFrm_Main& ui = m_window->controls();
        ui.mm_Source->setPlainText(QStringLiteral("Hello"));
        ui.CB_Source->setCurrentIndex(LastSourceEntryWithCode(*ui.CB_Source, QStringLiteral("en")));
        ui.CB_Des->setCurrentIndex(TargetEntryWithCode(*ui.CB_Des, QStringLiteral("es")));
        m_window->btn_TranslateClick();
        QCOMPARE(m_window->TranslateText(QStringLiteral("Good night"), QStringLiteral("en"), QStringLiteral("fr")),
                 QStringLiteral("Hola"));

        const QList<HistoryEntry> kept = latest(2);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).sourceText, QStringLiteral("Good night"));
        QCOMPARE(kept.at(0).targetCode, QStringLiteral("fr"));
        QCOMPARE(kept.at(1).sourceText, QStringLiteral("Hello"));
        QCOMPARE(kept.at(1).sourceCode, QStringLiteral("en"));
        QCOMPARE(kept.at(1).targetCode, QStringLiteral("es"));
        QCOMPARE(kept.at(1).result, QStringLiteral("Hola"));
        QCOMPARE(kept.at(1).engine, m_service.hostAndPort()); // a service the settings name: its host

        // Ctrl+H, then the older entry used again from the history window.
        ui.mm_Source->setPlainText(QStringLiteral("something else"));
        ui.mm_des->clear();
        QTest::keyClick(ui.mm_Source, Qt::Key_H, Qt::ControlModifier);
        HistoryWindow* history = m_window->history().historyWindow();
        QVERIFY(history);
        QTRY_VERIFY(history->isVisible());
        QTableView* list = history->controls().tbl_History;
        QTRY_COMPARE(list->model()->rowCount(), 2);
        list->selectRow(1);
        history->useAgain();
        // The history window steps back behind the panes it filled, still open.
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
        QVERIFY(history->isVisible());
        QVERIFY(!history->windowHandle()->transientParent());
        QCOMPARE(PaneText(*ui.mm_Source), QStringLiteral("Hello"));
        QCOMPARE(PaneText(*ui.mm_des), QStringLiteral("Hola"));
        QCOMPARE(RecordAt(*ui.CB_Des, ui.CB_Des->currentIndex())->LanCode, QStringLiteral("es"));
        ui.mm_Source->undo();
        QCOMPARE(PaneText(*ui.mm_Source), QStringLiteral("something else"));
    }

    // A text that comes back as it was is not kept; one translated again is one entry, made
    // twice.
    void unchangedAndRepeated()
    {
        m_service.setHandler([](const FakeHttpServer::Request& request) {
            const bool same =
                QByteArray::fromPercentEncoding(request.target + request.body).contains(QByteArray("电脑"));
            return FakeHttpServer::json(same ? R"({"responseData":{"translatedText":"电脑 "}})"
                                             : R"({"responseData":{"translatedText":"Hola"}})");
        });
        StartMainWindow(m_window, ServicesSection(m_service.hostAndPort(), m_service.hostAndPort(), 10000));
        QCOMPARE(m_window->TranslateText(QStringLiteral("电脑"), QStringLiteral("zh-CN"), QStringLiteral("zh-TW")),
                 QStringLiteral("电脑 "));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(m_window->TranslateText(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es")),
                     QStringLiteral("Hola"));
        const QList<HistoryEntry> kept = latest(5);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().sourceText, QStringLiteral("Hello"));
        QCOMPARE(kept.first().times, 2);
    }

    void recordingSwitchedOff()
    {
        StartMainWindow(m_window, ServicesSection(m_service.hostAndPort(), m_service.hostAndPort(), 10000) +
                                      "[History]\nRecord=false\n");
        QCOMPARE(m_window->TranslateText(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es")),
                 QStringLiteral("Hola"));
        QVERIFY(latest(5).isEmpty());
    }

private:
    // What the window's recorder holds, read on its worker.
    QList<HistoryEntry> latest(int count)
    {
        auto entries = std::make_shared<QList<HistoryEntry>>();
        bool done = false;
        m_window->history().recorder().withStore(
            [count, entries](HistoryStore& store) {
                *entries = store.latest(count); // read here once done() has run
                return QVariant();
            },
            this, [&done](const QVariant&) { done = true; });
        [&] { QTRY_VERIFY(done); }();
        return *entries;
    }

    FakeHttpServer m_service;
    std::unique_ptr<TFrm_Main> m_window;
};

QTEST_MAIN(TestWindowHistory)
#include "tst_windowhistory.moc"
