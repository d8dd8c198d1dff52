// The Translate command from the main window, end to end against services on 127.0.0.1.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "networkmodule/urlencode.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "shell/panetext.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
// The answer init() installs on m_json, so a test that needs no special reply sees "translated".
// The pane checks expect "translated" plus one line break, because the window ends the translation
// with a break of its own.
const QByteArray kOk =
    R"({"responseData":{"translatedText":"translated"},"responseDetails":null,"responseStatus":200})";

// The argument goes in as raw markup, not escaped, so callers can pass nested spans and breaks.
// The "Listen" block after the result box is there so that a comparison of the whole pane also
// shows that text outside the box is left out.
QByteArray resultPage(const QByteArray& translation)
{
    return "<html><body><div id=gt-text-top><span id=result_box class=long_text>" + translation +
           "</span></div><div id=gt-res-tools><div>Listen</div></div></body></html>";
}
} // namespace

// Runs the real window against two local servers, m_json for short texts and m_form for long ones.
// A test sets the replies, calls startWindow(), then translate(), and reads the panes, the status
// panel and the requests the servers recorded. Message boxes are captured rather than answered,
// and a test has to take those it expects, because cleanup() fails on leftovers.
class TestMainWindowTranslate : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain() before it creates the application object, so the folders are
    // already redirected when anything asks for a settings path.
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<FakeHttpServer> m_json;
    std::unique_ptr<FakeHttpServer> m_form;
    // Declared after the servers, so it is destroyed before them even if cleanup() did not run.
    std::unique_ptr<TFrm_Main> m_window;

    // Dereferences m_window, so it may be used only after startWindow().
    Ui::TFrm_Main& ui() { return m_window->controls(); }

    // An empty jsonHost means m_json's own address; refusedConnection() passes another one. Both
    // servers must already exist, because their addresses are written into the settings the window
    // starts with.
    void startWindow(const QString& jsonHost = {}, int timeoutMs = 1500)
    {
        StartMainWindow(m_window, ServicesSection(jsonHost.isEmpty() ? m_json->hostAndPort() : jsonHost,
                                                  m_form->hostAndPort(), timeoutMs));
    }

    // click() runs the handler directly, and the callers check the result on the next line. They
    // rely on the command waiting for the answer before click() returns.
    void translate(const QString& text)
    {
        ui().mm_Source->setPlainText(text);
        ui().btn_Translate->click();
    }

    // The state a failed translation has to leave behind. A failing check here returns only from
    // this helper and the calling test runs on, so callers should not depend on it having stopped
    // them.
    void checkFailedTranslation(const QString& mentions)
    {
        // Taking the boxes also empties the capture, which lets the count in cleanup() come out as
        // zero.
        const auto boxes = MessageBoxes::takeCaptured();
        // Has to come before first(), which must not be called on an empty list; a failed
        // comparison returns here.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
        QCOMPARE(boxes.first().title, m_window->windowTitle());
        QVERIFY2(boxes.first().text.contains(mentions), qPrintable(boxes.first().text));
        QCOMPARE(ui().mm_des->toPlainText(), QString());
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("翻译失败")); // not "translating" any more
        // Null only when each override cursor that was set has been restored, so a wait cursor
        // left over from the error path shows up here.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so the request counts start from zero.
    // Capturing is switched on before there is a window that could show a box.
    void init()
    {
        MessageBoxes::setCapturing(true);
        m_json = std::make_unique<FakeHttpServer>();
        m_form = std::make_unique<FakeHttpServer>();
        m_json->setReply(FakeHttpServer::json(kOk));
        // The inner span makes the default page exercise the removal of tags, while the resulting
        // text equals that of kOk. A test can therefore expect the same pane text whichever
        // service was used.
        m_form->setReply(FakeHttpServer::page(resultPage("<span>translated</span>")));
    }
    void cleanup()
    {
        // The window goes first, while the servers it was given still exist. The check for
        // leftover boxes comes last, so a failure cannot skip the resets and a box shown while
        // closing is counted too.
        m_window.reset();
        m_json.reset();
        m_form.reset();
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    // The source list opens with four entries that are not languages, then the languages follow,
    // so sourceStart reaches index 6, the default Chinese. sourceLast is an entry that must be
    // missing from the target list.
    void listsAfterFill_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("sourceStart");
        QTest::addColumn<QString>("sourceLast");
        QTest::addColumn<QString>("targetFirst");
        QTest::addColumn<QString>("targetLast");
        QTest::addColumn<QString>("targetSelected");
        QTest::newRow("chinese") << false << QStringList{"检测语言", "英文-->中文", "中文-->英文", "自动检测",
                                                         "阿拉伯语", "保加利亚语",  "中文"}
                                 << "未知"
                                 << "阿拉伯语"
                                 << "越南语"
                                 << "英语";
        QTest::newRow("english") << true << QStringList{"Detect Language",
                                                        "English-->Chinese",
                                                        "Chinese-->English",
                                                        "Auto-detect",
                                                        "ARABIC",
                                                        "BULGARIAN",
                                                        "CHINESE"}
                                 << "UNKNOWN"
                                 << "ARABIC"
                                 << "VIETNAMESE"
                                 << "ENGLISH";
    }
    void listsAfterFill()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, sourceStart);
        QFETCH(QString, sourceLast);
        QFETCH(QString, targetFirst);
        QFETCH(QString, targetLast);
        QFETCH(QString, targetSelected);
        startWindow();
        // The window starts in Chinese, so only the English row has to switch: one call for the
        // texts and one to fill the lists again.
        if (english) {
            m_window->ApplyInterfaceLanguage(true);
            m_window->LoadLanguages(true);
        }
        QComboBox& source = *ui().CB_Source;
        QComboBox& target = *ui().CB_Des;
        // 41 is 4 leading entries, 36 languages shared with the target list, and the unknown
        // language at the end.
        QCOMPARE(source.count(), 41);
        QCOMPARE(target.count(), 36);
        for (int i = 0; i < sourceStart.size(); ++i)
            QCOMPARE(source.itemText(i), sourceStart.at(i));
        QCOMPARE(source.itemText(40), sourceLast);
        QCOMPARE(source.currentIndex(), kDefaultSourceEntry);
        QCOMPARE(RecordAt(source, kDefaultSourceEntry)->LanCode, QStringLiteral("zh"));
        QCOMPARE(target.itemText(0), targetFirst);
        QCOMPARE(target.itemText(35), targetLast);
        QCOMPARE(target.currentIndex(), 10);
        QCOMPARE(target.currentText(), targetSelected);
        QCOMPARE(target.findText(sourceLast), -1);
        // This name is in mixed case in the English list, unlike ARABIC or CHINESE, so a
        // comparison must not assume upper case.
        QCOMPARE(source.itemText(13), english ? QStringLiteral("Dutch") : QStringLiteral("荷兰语"));
        // The leading entries carry no language record, so code that calls RecordAt() on the
        // source list has to expect null for them.
        for (int i = 0; i < kFirstSourceLanguage; ++i)
            QCOMPARE(RecordAt(source, i), nullptr);
        // Compares pointers, not contents. The rows are shifted by the four leading entries:
        // target row 10, English, is source entry 14.
        for (int row = 0; row < 36; ++row)
            QCOMPARE(RecordAt(source, row + kFirstSourceLanguage), RecordAt(target, row)); // one record for both
        // The unknown language does have a record, with an empty code, which sets it apart from
        // the leading entries that have none.
        QCOMPARE(RecordAt(source, 40)->LanCode, QString());
        QCOMPARE(RecordAt(source, kFirstSourceLanguage + 1)->LanCode, QStringLiteral("bg"));
    }

    // Both selections are first moved off their defaults, so the test would notice a refill that
    // kept the old index. The source pane is not part of a refill and must keep its text.
    void refillRestoresTheDefaults()
    {
        startWindow();
        ui().CB_Source->setCurrentIndex(20);
        ui().CB_Des->setCurrentIndex(3);
        ui().mm_Source->setPlainText(QStringLiteral("kept"));
        m_window->LoadLanguages(false);
        QCOMPARE(ui().CB_Source->currentIndex(), kDefaultSourceEntry);
        QCOMPARE(ui().CB_Des->currentIndex(), 10);
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("kept"));
    }

    void shortTextTranslatedEndToEnd()
    {
        startWindow();
        // Old text in the pane shows that a new translation replaces it and is not appended.
        ui().mm_des->setPlainText(QStringLiteral("old translation"));
        QCOMPARE(m_window->statusPanelText(1), QString());
        translate(QStringLiteral("你好"));
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("translated\n"));
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("翻译完成"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(m_json->requests().size(), 1);
        // The default pair, Chinese into English, with the bar between the codes sent as %7C.
        QVERIFY(m_json->requests().first().target.endsWith("&langpair=zh%7Cen"));
        // Compared after decoding, so the test fixes the bytes that are sent but not how they are
        // escaped.
        QCOMPARE(PercentDecoded(m_json->requests().first().queryItem("q")), QByteArray("你好"));
    }

    void multiLineTranslationAndStatusInEnglish()
    {
        // In a raw string the backslashes stay as they are, so these are JSON escapes that the
        // client decodes. CR LF, LF and a lone CR must each become one line break, and the final
        // break is added as usual.
        m_json->setReply(FakeHttpServer::json(R"({"responseData":{"translatedText":"one\r\ntwo\nthree\rfour"}})"));
        startWindow();
        m_window->ApplyInterfaceLanguage(true);
        m_window->LoadLanguages(true);
        translate(QStringLiteral("  lines \r\n kept  "));
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("one\ntwo\nthree\nfour\n"));
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("Finish translating"));
        // The whole text goes out, blanks and the line break (as CR LF) included.
        QCOMPARE(PercentDecoded(m_json->requests().first().queryItem("q")), QByteArray("  lines \r\n kept  "));
    }

    // The limit for the JSON service is 600 bytes of UTF-8, not characters and not percent
    // escapes. 中 takes three bytes, so 200 of them make 600 and still fit, while 201 make 603 and
    // go to the web form.
    void serviceChosenByEncodedLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("json");
        QTest::newRow("600 ascii") << QString(600, u'a') << true;
        QTest::newRow("601 ascii") << QString(601, u'a') << false;
        QTest::newRow("200 chinese") << QString(200, u'中') << true;
        QTest::newRow("201 chinese") << QString(201, u'中') << false;
        // 299 + 2 + 299 = 600, just within the limit; one more letter in the next row makes 601.
        // Counting the break as one byte would send that row to the wrong service.
        QTest::newRow("line break counts two bytes: 600") << (QString(299, u'a') + u'\n' + QString(299, u'a')) << true;
        QTest::newRow("line break counts two bytes: 601") << (QString(299, u'a') + u'\n' + QString(300, u'a')) << false;
    }
    void serviceChosenByEncodedLength()
    {
        QFETCH(QString, text);
        QFETCH(bool, json);
        startWindow();
        translate(text);
        // Counting on both servers shows that the text went to one service and that the other was
        // not tried as well.
        QCOMPARE(m_json->requests().size(), json ? 1 : 0);
        QCOMPARE(m_form->requests().size(), json ? 0 : 1);
        if (!json) {
            QCOMPARE(m_form->requests().first().method, QByteArray("POST"));
            QCOMPARE(m_form->requests().first().target, QByteArray("/"));
        }
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("translated\n"));
    }

    void longTextTranslatedThroughTheWebForm_data()
    {
        QTest::addColumn<QString>("text");
        QString english;
        // Each sentence with its break is 45 characters, so the loop stops after 45 of them at
        // 2025. The cut to 2000 leaves 44 breaks and a last line that ends in a blank, which must
        // be sent too.
        while (english.size() < 2000)
            english += QStringLiteral("The quick brown fox jumps over the lazy dog.\n");
        QTest::newRow("601 characters") << QString(601, u'a');
        QTest::newRow("2000 English characters in lines") << english.left(2000);
        QTest::newRow("700 Chinese characters") << QString(700, u'译');
    }
    void longTextTranslatedThroughTheWebForm()
    {
        QFETCH(QString, text);
        // The closing span after the two blanks balances the opening of the result box itself, yet
        // "third" comes after it and belongs to the translation. Reading must therefore not stop
        // at the first balanced closing tag.
        m_form->setReply(FakeHttpServer::page(
            resultPage("<span>first line</span><br><span>second?</span><br>  </span><span>third</span>"),
            "text/html; charset=UTF-8"));
        startWindow();
        translate(text);
        // toPlainText() would turn the no-break spaces into ordinary blanks, so PaneText() is used
        // to see that the indentation was kept as U+00A0.
        QCOMPARE(PaneText(*ui().mm_des), QStringLiteral("first line\r\nsecond?\r\n\u00a0\u00a0third\r\n"));
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("翻译完成"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(m_json->requests().size(), 0);
        QCOMPARE(m_form->requests().size(), 1);
        // The pane's lines go out joined by CR LF, encoded once, after the default pair.
        QString sent = text;
        sent.replace(u'\n', QStringLiteral("\r\n"));
        // The raw body is compared, so the order of the fields and the form of the escapes are
        // fixed here, unlike in the JSON tests, which decode the query first.
        QCOMPARE(m_form->requests().first().body,
                 "js=n&prev=_t&hl=zh-CN&ie=UTF-8&layout=2&eotf=1&sl=zh&tl=en&text=" + UrlEncode(sent).toLatin1());
    }

    void webFormFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The status line itself is the expected message, so a redirect counts as a failure and is
        // not followed.
        QTest::newRow("redirect") << 302 << QByteArray("Found") << QByteArray() << QStringLiteral("HTTP/1.1 302 Found");
        QTest::newRow("unavailable") << 503 << QByteArray("Service Unavailable") << QByteArray()
                                     << QStringLiteral("HTTP/1.1 503 Service Unavailable");
        // Status 200 is not enough: a page without the result box has to be reported as an error,
        // not shown as an empty translation.
        QTest::newRow("page without the translation")
            << 200 << QByteArray("OK") << QByteArray("<html><body>We're sorry...</body></html>")
            << QStringLiteral("翻译网页返回的结果页中没有译文。");
    }
    void webFormFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeHttpServer::Reply reply = FakeHttpServer::status(
            status, reason, {qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/"))});
        reply.body = body;
        m_form->setReply(reply);
        startWindow();
        // 601 bytes is the shortest text that reaches the web form.
        translate(QString(601, u'a'));
        checkFailedTranslation(message);
        // One request means that a failure is not retried.
        QCOMPARE(m_form->requests().size(), 1);
    }

    void detectEntryShowsTheMessageOnly_data()
    {
        QTest::addColumn<QString>("text");
        // The empty row fixes the order of the checks: the detect entry gives its message even
        // without text, whereas blank text with an ordinary source language gives none.
        QTest::newRow("with text") << QStringLiteral("hello");
        QTest::newRow("empty") << QString();
    }
    void detectEntryShowsTheMessageOnly()
    {
        QFETCH(QString, text);
        startWindow();
        ui().mm_des->setPlainText(QStringLiteral("previous"));
        // Selected after the start, because filling the lists sets the default source entry.
        ui().CB_Source->setCurrentIndex(kDetectEntry);
        translate(text);
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Information);
        QCOMPARE(boxes.first().text, QStringLiteral("检测语言失败"));
        QCOMPARE(boxes.first().title, QStringLiteral("TramlexV1.5"));
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("previous"));
        QCOMPARE(m_window->statusPanelText(1), QString());
        QCOMPARE(m_json->requests().size(), 0);
    }

    // Blanks, tabs and line breaks alone send nothing and leave the pane and status alone. That no
    // box appears either is checked by cleanup().
    void blankTextDoesNothing()
    {
        startWindow();
        ui().mm_des->setPlainText(QStringLiteral("previous"));
        translate(QStringLiteral(" \t\r\n  \n"));
        QCOMPARE(m_json->requests().size(), 0);
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("previous"));
        QCOMPARE(m_window->statusPanelText(1), QString());
    }

    void ideographicSpacesAreTranslated()
    {
        startWindow();
        // U+3000 counts as white space in Unicode, and QString::trimmed() would remove it. The
        // test for blank text therefore has to be narrower than trimming.
        translate(QStringLiteral("\u3000\u3000"));
        QCOMPARE(m_json->requests().size(), 1);
        QCOMPARE(PercentDecoded(m_json->requests().first().queryItem("q")), QStringLiteral("\u3000\u3000").toUtf8());
    }

    void noBreakSpaceIsSentAsItIs()
    {
        startWindow();
        translate(QStringLiteral("a\u00A0b"));
        // The literal is split because a hex escape takes as many hex digits as follow, so an
        // unbroken one would read the letter b as part of \xA0.
        QCOMPARE(PercentDecoded(m_json->requests().first().queryItem("q")), QByteArray("a\xC2\xA0"
                                                                                       "b"));
    }

    void refusedConnection()
    {
        // Kept in a variable because the same address has to appear in the message.
        const QString host = ClosedLoopbackHostAndPort();
        startWindow(host);
        translate(QStringLiteral("hello"));
        checkFailedTranslation(QStringLiteral("服务器 %1 拒绝了连接").arg(host));
    }

    void timeout()
    {
        FakeHttpServer::Reply hang;
        hang.hang = true;
        m_json->setReply(hang);
        // 400 ms is reported as 1 second, so the message must not cut the time down to 0.
        startWindow({}, 400);
        translate(QStringLiteral("hello"));
        checkFailedTranslation(QStringLiteral("服务器 %1 在 1 秒内没有应答").arg(m_json->hostAndPort()));
    }

    void refusalIsAnError()
    {
        // The refusal is told by the JSON body, with null data and a status of its own, and the
        // service's explanation has to reach the user.
        m_json->setReply(FakeHttpServer::json(
            R"({"responseData": null, "responseDetails": "invalid translation language pair", "responseStatus": 400})"));
        startWindow();
        translate(QStringLiteral("hello"));
        checkFailedTranslation(QStringLiteral("invalid translation language pair"));
    }

    void handlerGoesOnAfterAnError()
    {
        m_json->setReply(FakeHttpServer::json("not json"));
        m_json->enqueue(FakeHttpServer::json(kOk));
        startWindow();
        translate(QStringLiteral("first"));
        // Takes the box of the first, unreadable answer, so that cleanup() would notice a box from
        // the second translation.
        QCOMPARE(MessageBoxes::takeCaptured().size(), 1);
        translate(QStringLiteral("second"));
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("translated\n"));
        QCOMPARE(m_window->statusPanelText(1), QStringLiteral("翻译完成"));
    }

    void secondTranslateDuringTheWaitIsIgnored()
    {
        FakeHttpServer::Reply slow = FakeHttpServer::json(kOk);
        // Longer than the 150 ms of the timer below and shorter than the 1500 ms timeout, so the
        // clicks fall into the wait and the answer still arrives in time.
        slow.delayMs = 600;
        m_json->setReply(slow);
        startWindow();
        int extraClicks = 0;
        QTimer::singleShot(150, this, [&] {
            // A click that reaches the window as input is discarded...
            QTest::mouseClick(ui().btn_Translate, Qt::LeftButton);
            // ...and one that arrives another way finds the command busy.
            ui().btn_Translate->click();
            ++extraClicks;
        });
        translate(QStringLiteral("hello"));
        // Shows that the timer fired while translate() was still waiting; without this the test
        // could pass with no extra click made.
        QCOMPARE(extraClicks, 1);
        QTest::qWait(100); // anything queued by the clicks would run now
        QCOMPARE(m_json->requests().size(), 1);
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("translated\n"));
    }

    // A finished answer opens at its beginning, 自动滚屏 or not: it follows only an answer
    // that is still arriving.
    void autoScroll_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }
    void autoScroll()
    {
        QFETCH(bool, ticked);
        QString many;
        // The doubled backslash puts the JSON escape for a line break into the answer, since a raw
        // break is not allowed inside a JSON string. 200 lines are meant to overflow the pane.
        for (int i = 0; i < 200; ++i)
            many += QStringLiteral("line %1\\n").arg(i);
        m_json->setReply(FakeHttpServer::json(R"({"responseData":{"translatedText":")" + many.toUtf8() + R"("}})"));
        startWindow();
        ui().cb_Scoll->setChecked(ticked);
        translate(QStringLiteral("hello"));
        QScrollBar* bar = ui().mm_des->verticalScrollBar();
        // Without a scroll range, a value of 0 would say nothing about where the answer opens.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(ui().mm_des->textCursor().position(), 0);
    }
};

// The moc output is included after the class because Q_OBJECT is used in a source file, and the
// generated code needs the full class definition.
QTEST_MAIN(TestMainWindowTranslate)
#include "tst_mainwindow_translate.moc"
