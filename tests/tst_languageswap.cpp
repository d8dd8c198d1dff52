// The swap button between the language lists: which entries it turns round, and what it
// does with the panes' texts.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "shell/languagelists.h"
#include "shell/languageswap.h"
#include "shell/mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

// Tests the swap of source and target language at three levels: the arithmetic on list entries,
// the choice of the text that moves to the source pane, and the main window worked through its
// lists, buttons and shortcuts. The macro lets a test column hold an optional pair of entries,
// where none means that the selection can't be swapped. init() starts a window wired to a local
// fake server before each test function and each of its rows, and cleanup() takes both down, so no
// selection, text or last translation carries over.
Q_DECLARE_METATYPE(std::optional<SwappedEntries>)

class TestLanguageSwap : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, so that the windows started later find only the
    // redirected user folders.
    static void initMain() { IsolateUserFolders(); }

private:
    // Declared before the window so that it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<FakeHttpServer> m_json;
    std::unique_ptr<TFrm_Main> m_window;

    // Valid only between init() and cleanup(); the reference dies with the window of the current
    // row.
    Ui::TFrm_Main& ui() { return m_window->controls(); }

    // Picks an entry by its whole visible text, ignoring case. If the text is missing, the failure
    // is recorded and the list stays as it was, but the calling test runs on, because the macro
    // returns only from this function.
    static void select(QComboBox& list, const QString& text)
    {
        const int entry = list.findText(text, Qt::MatchFixedString);
        QVERIFY2(entry >= 0, qPrintable(text));
        list.setCurrentIndex(entry);
    }

private Q_SLOTS:
    // The unknown record in the middle: the target list's entries then differ from the
    // records' places.
    void entries_data()
    {
        QTest::addColumn<int>("sourceEntry");
        QTest::addColumn<int>("targetEntry");
        QTest::addColumn<std::optional<SwappedEntries>>("expected");
        // source list: detect, en→zh, zh→en, auto, A (4), unknown (5), B (6), C (7); target list: A, B, C
        QTest::newRow("A to B") << 4 << 1 << std::optional(SwappedEntries{6, 0});
        // C is entry 7 in the source list but 2 in the target list, and A is 4 and 0. The result
        // names the new source entry first, then the new target entry: {4, 2}.
        QTest::newRow("C to A") << 7 << 0 << std::optional(SwappedEntries{4, 2});
        // The unknown record takes up source entry 5 but has no target entry, so B and C stand one
        // place further on than their target entries plus four would suggest: 6 and 7, not 5 and
        // 6.
        QTest::newRow("B to C") << 6 << 2 << std::optional(SwappedEntries{7, 1});
        // The same language on both sides is still a valid pair; it swaps to itself and is not
        // reported as none.
        QTest::newRow("A to A") << 4 << 0 << std::optional(SwappedEntries{4, 0});
        // The first four source entries have no counterpart in the target list, so each gives none
        // even though the target entry is valid.
        QTest::newRow("detect entry") << 0 << 1 << std::optional<SwappedEntries>();
        QTest::newRow("English to Chinese entry") << 1 << 1 << std::optional<SwappedEntries>();
        QTest::newRow("Chinese to English entry") << 2 << 0 << std::optional<SwappedEntries>();
        QTest::newRow("auto-detect entry") << 3 << 0 << std::optional<SwappedEntries>();
        // This record is in the source list, but the target list has no entry it could move to.
        QTest::newRow("unknown") << 5 << 0 << std::optional<SwappedEntries>();
        // A combo box without a selection reports -1, so the function has to accept that on either
        // side.
        QTest::newRow("no source entry") << -1 << 0 << std::optional<SwappedEntries>();
        // Four leading entries and four records make 7 the last source entry.
        QTest::newRow("past the source list") << 8 << 0 << std::optional<SwappedEntries>();
        QTest::newRow("no target entry") << 4 << -1 << std::optional<SwappedEntries>();
        // Four records, but only three target entries, since the unknown one is left out: 3 is
        // already past the end.
        QTest::newRow("past the target list") << 4 << 3 << std::optional<SwappedEntries>();
    }
    void entries()
    {
        QFETCH(int, sourceEntry);
        QFETCH(int, targetEntry);
        QFETCH(std::optional<SwappedEntries>, expected);
        // The second record has nothing after the '#', so it carries no language code.
        const LanguageRecords records = ParseCatalogue({QStringLiteral("A=甲#aa"), QStringLiteral("UNKNOWN=未知#"),
                                                        QStringLiteral("B=乙#bb"), QStringLiteral("C=丙#cc")});
        QCOMPARE(SwapLanguageEntries(records, sourceEntry, targetEntry), expected);
    }

    // After an entry ⇄ takes line 1's first meaning, after a sentence the sentence.
    void textToSwapIn_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("equivalent"); // none: not an entry
        QTest::addColumn<QString>("expected");
        // A null string stands for "not an entry", while "" below means an entry whose equivalent
        // is empty. The two must stay distinct.
        const QString none;
        // Only the line break at the end goes; the one between the sentences stays.
        QTest::newRow("sentence") << "Good morning.\nGood night.\n" << none << "Good morning.\nGood night.";
        QTest::newRow("first meaning") << "to hit; to strike\ndǎ\n1. to beat\n"
                                       << "to hit; to strike"
                                       << "to hit";
        // The full-width semicolon of Chinese text separates meanings just as the ASCII one does.
        QTest::newRow("Chinese semicolon") << "许可；允许\n"
                                           << "许可；允许"
                                           << "许可";
        // Two steps act together: the cut at the semicolon leaves "(fig.) to make an extra
        // effort", and then the bracketed remark goes.
        QTest::newRow("remark before") << "(fig.) to make an extra effort; to cheer sb on\n"
                                       << "(fig.) to make an extra effort; to cheer sb on"
                                       << "to make an extra effort";
        QTest::newRow("remark after") << "so-so (coll.)\n"
                                      << "so-so (coll.)"
                                      << "so-so";
        // Dropping the remark would leave nothing to swap in, so it is kept when it is all there
        // is.
        QTest::newRow("only a remark") << "(abbr.)\n"
                                       << "(abbr.)"
                                       << "(abbr.)";
        QTest::newRow("one meaning") << "较好的\n1. 更好的\n"
                                     << "较好的"
                                     << "较好的";
        // With no first meaning to take, the entry is treated like a sentence: the whole text
        // without its final line break.
        QTest::newRow("entry without line 1") << "[ˈæpl]\n1. 苹果\n"
                                              << ""
                                              << "[ˈæpl]\n1. 苹果";
    }
    void textToSwapIn()
    {
        QFETCH(QString, translation);
        QFETCH(QString, equivalent);
        std::optional<DictionaryEntry> entry;
        // Tests for null, not for empty, so that the last row still builds an entry, one with an
        // empty equivalent.
        if (!equivalent.isNull()) {
            entry.emplace();
            entry->headword = QStringLiteral("word");
            entry->equivalent = equivalent;
        }
        // QTEST compares with the named column of the current row, so the expected text needs no
        // QFETCH.
        QTEST(TextToSwapIn(translation, entry), "expected");
    }

    // The server has to come first, because its address goes into the settings the window starts
    // with.
    void init()
    {
        m_json = std::make_unique<FakeHttpServer>();
        StartMainWindow(m_window, ServicesSection(m_json->hostAndPort(), m_json->hostAndPort()));
    }
    // Also runs after a failed test. The window goes first, so that it never outlives the server
    // it is set up to talk to.
    void cleanup()
    {
        m_window.reset();
        m_json.reset();
    }

    // The lists as the user left them, the target pane's text; the button's state, then the
    // lists and panes after a click.
    void swapInTheWindow_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("sourceAfter");
        QTest::addColumn<QString>("targetAfter");
        QTest::addColumn<QString>("sourceTextAfter");
        QTest::addColumn<QString>("targetTextAfter");
        // The usual case: the lists change places, the translation moves to the source pane
        // without its final line break, and the target pane is emptied.
        QTest::newRow("French to English, translated") << "法语"
                                                       << "英语"
                                                       << "Hello\n"
                                                       << true << "英语"
                                                       << "法语"
                                                       << "Hello"
                                                       << "";
        QTest::newRow("Chinese to Japanese, several lines") << "中文"
                                                            << "日语"
                                                            << "一行\n二行\n"
                                                            << true << "日语"
                                                            << "中文"
                                                            << "一行\n二行"
                                                            << "";
        // With nothing to move over, only the lists change places and the source text is kept.
        QTest::newRow("empty target pane: the source text stays") << "英语"
                                                                  << "德语"
                                                                  << "" << true << "德语"
                                                                  << "英语"
                                                                  << "原文"
                                                                  << "";
        // Blanks alone count as no translation. The target pane is then left untouched, so its
        // blank and line break are still there afterwards.
        QTest::newRow("blank target pane: the source text stays") << "英语"
                                                                  << "德语"
                                                                  << " \n"
                                                                  << true << "德语"
                                                                  << "英语"
                                                                  << "原文"
                                                                  << " \n";
        // With no single source language there is nothing to put in the target list: the button is
        // disabled, and lists and panes must stay exactly as they were.
        QTest::newRow("detect entry") << "检测语言"
                                      << "英语"
                                      << "Hello\n"
                                      << false << "检测语言"
                                      << "英语"
                                      << "原文"
                                      << "Hello\n";
        // The entry holds a pair of languages in one direction and so can't move to the target
        // list, even though the target here matches it.
        QTest::newRow("English to Chinese entry") << "英文-->中文"
                                                  << "中文"
                                                  << "你好\n"
                                                  << false << "英文-->中文"
                                                  << "中文"
                                                  << "原文"
                                                  << "你好\n";
        QTest::newRow("Chinese to English entry") << "中文-->英文"
                                                  << "英语"
                                                  << "Hi\n"
                                                  << false << "中文-->英文"
                                                  << "英语"
                                                  << "原文"
                                                  << "Hi\n";
        QTest::newRow("unknown") << "未知"
                                 << "英语"
                                 << "Hello\n"
                                 << false << "未知"
                                 << "英语"
                                 << "原文"
                                 << "Hello\n";
    }
    void swapInTheWindow()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, translation);
        QFETCH(bool, enabled);
        select(*ui().CB_Source, source);
        select(*ui().CB_Des, target);
        // Both panes are filled by hand and no translation is run, so there is no earlier source
        // text for the swap to compare with.
        ui().mm_Source->setPlainText(QStringLiteral("原文"));
        ui().mm_des->setPlainText(translation);
        QCOMPARE(ui().btn_swap->isEnabled(), enabled);
        // Qt ignores click() on a disabled button, so the rows with a disabled button check that
        // nothing changes.
        ui().btn_swap->click();
        QTEST(ui().CB_Source->currentText(), "sourceAfter");
        QTEST(ui().CB_Des->currentText(), "targetAfter");
        QTEST(ui().mm_Source->toPlainText(), "sourceTextAfter");
        QTEST(ui().mm_des->toPlainText(), "targetTextAfter");
        QCOMPARE(ui().btn_swap->isEnabled(), enabled); // a swapped pair swaps back
    }

    // From the keyboard: Ctrl+Shift+S swaps, Ctrl+Z in the source pane brings its text back
    // in one step; the button is next after the source list in the tab order.
    void keyboardAndUndo()
    {
        // Shortcuts and keyboard focus work only in an active window, so the test waits for that
        // before it sends any key.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        select(*ui().CB_Source, QStringLiteral("英语"));
        select(*ui().CB_Des, QStringLiteral("中文"));
        ui().mm_Source->setPlainText(QStringLiteral("Good morning.\nGood night."));
        ui().mm_des->setPlainText(QStringLiteral("早上好。\n晚安。\n"));
        ui().mm_Source->setFocus();
        // The key goes to the source pane, where the user would be typing, and still has to reach
        // the button's shortcut.
        QTest::keyClick(ui().mm_Source, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(ui().CB_Source->currentText(), QStringLiteral("中文")); // the button shows itself pressed first
        QCOMPARE(ui().CB_Des->currentText(), QStringLiteral("英语"));
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("早上好。\n晚安。"));
        QCOMPARE(ui().mm_des->toPlainText(), QString());
        // A single undo must restore both lines, so the swap has to replace the text as one edit;
        // setPlainText() would clear the undo history.
        QTest::keyClick(ui().mm_Source, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("Good morning.\nGood night."));

        ui().CB_Source->setFocus();
        QTest::keyClick(ui().CB_Source, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().btn_swap);
        QTest::keyClick(ui().btn_swap, Qt::Key_Space);
        // The undo gave back the text only and left the lists at 中文 and 英语, so this second swap
        // returns them to the pair chosen at the start.
        QCOMPARE(ui().CB_Source->currentText(), QStringLiteral("英语"));
        QCOMPARE(ui().CB_Des->currentText(), QStringLiteral("中文"));
    }

    // The last translation is taken only while the source pane holds the text it came from:
    // a text typed anew stays, and only the lists turn.
    void swapAfterTranslation_data()
    {
        QTest::addColumn<QString>("typedAfter"); // none: the source left as translated
        QTest::addColumn<QString>("sourceTextAfter");
        QTest::addColumn<QString>("targetTextAfter");
        // The null string leaves the source pane at Bonjour, the text that was translated, so the
        // translation moves over.
        QTest::newRow("source as translated") << QString() << "translated"
                                              << "";
        // The pane now holds Salut, but the translation belongs to Bonjour. Moving it would
        // overwrite what the user has just typed, so both panes keep their texts.
        QTest::newRow("source typed anew") << "Salut"
                                           << "Salut"
                                           << "translated\n";
    }
    void swapAfterTranslation()
    {
        QFETCH(QString, typedAfter);
        m_json->setReply(
            FakeHttpServer::json(R"({"responseData":{"translatedText":"translated"},"responseStatus":200})"));
        select(*ui().CB_Source, QStringLiteral("法语"));
        select(*ui().CB_Des, QStringLiteral("英语"));
        ui().mm_Source->setPlainText(QStringLiteral("Bonjour"));
        ui().btn_Translate->click();
        // The pane is checked with no wait, so the translation has to be complete when click()
        // returns. The pane ends the server's "translated" with a line break.
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("translated\n"));
        // Null means that the source is left alone; an empty string would instead clear the pane.
        if (!typedAfter.isNull())
            ui().mm_Source->setPlainText(typedAfter);
        ui().btn_swap->click();
        QCOMPARE(ui().CB_Source->currentText(), QStringLiteral("英语"));
        QCOMPARE(ui().CB_Des->currentText(), QStringLiteral("法语"));
        QTEST(ui().mm_Source->toPlainText(), "sourceTextAfter");
        QTEST(ui().mm_des->toPlainText(), "targetTextAfter");
    }

    // The copy button under the target pane and Ctrl+Shift+C copy the whole translation,
    // without the line break that ends it; an empty pane leaves the clipboard alone.
    void copyTranslation()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* button = m_window->findChild<QToolButton*>(QStringLiteral("btn_copyTranslation"));
        // findChild() returns null when there is no button of that name, so this check has to come
        // before the pointer is used.
        QVERIFY(button);
        // The button may be labelled by its accessible name or, when that is empty, by its text;
        // either way it must read 复制译文.
        QCOMPARE(button->accessibleName().isEmpty() ? button->text() : button->accessibleName(),
                 QStringLiteral("复制译文"));
        // Strong focus means that the button can be reached with the Tab key as well as by a
        // click.
        QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
        // A marker text: if it is still there after the click on an empty pane, the button neither
        // cleared nor replaced the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        ui().mm_des->setPlainText(QString());
        button->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        ui().mm_des->setPlainText(QStringLiteral("一行\n二行\n"));
        button->click();
        // Only the closing line break is dropped; the one between the two lines is copied.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("一行\n二行"));
        ui().mm_des->setPlainText(QStringLiteral("Hello\n"));
        // With the focus in the source pane, the shortcut must still copy the translation and not
        // the text of the pane it was pressed in.
        ui().mm_Source->setFocus();
        QTest::keyClick(ui().mm_Source, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello"));
    }

    // The button follows the lists however their entries change: also when they are filled
    // anew, which raises no selection events.
    void enabledState()
    {
        QVERIFY(ui().btn_swap->isEnabled()); // the default entries are languages
        ui().CB_Source->setCurrentIndex(kDetectEntry);
        QVERIFY(!ui().btn_swap->isEnabled());
        // The lists are filled anew while the detect entry is selected. The button must be enabled
        // afterwards although nobody picked an entry.
        ui().English1->trigger();
        QVERIFY(ui().btn_swap->isEnabled());
        // The lists now show English names, so the unknown record is found as UNKNOWN and no
        // longer as 未知.
        ui().CB_Source->setCurrentIndex(ui().CB_Source->findText(QStringLiteral("UNKNOWN")));
        QVERIFY(!ui().btn_swap->isEnabled());
        ui().N1->trigger();
        // The same must hold when the refill starts from the unknown record instead of the detect
        // entry.
        QVERIFY(ui().btn_swap->isEnabled());
    }
};

// Widgets, focus and the clipboard need the full application object, so the GUI-less main of the
// other tests won't do here.
QTEST_MAIN(TestLanguageSwap)
#include "tst_languageswap.moc"
