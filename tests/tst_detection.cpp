// Language detection and the two direction entries of the source list, against a
// service on 127.0.0.1.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QTest>

namespace {
// Builds the service's JSON answer around a language code. The code is pasted in unescaped, so it
// must hold no quotes or backslashes; an empty one gives "language":"" in an otherwise valid
// reply, which the tests use for "no language found".
QByteArray detected(const QByteArray& code)
{
    return "{\"responseData\":{\"language\":\"" + code +
           "\",\"isReliable\":true,\"confidence\":0.9},"
           "\"responseDetails\":null,\"responseStatus\":200}";
}
} // namespace

// Each test run gets its own fake service and window. A test sets the service's reply, calls
// startWindow, fills the panes and picks an entry, then compares straight away without waiting, so
// the detection must have finished by the time pick returns.
class TestDetection : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it creates the application object, so the folders are already
    // redirected when the application starts.
    static void initMain() { IsolateUserFolders(); }

private:
    // Declared before the window, so it is destroyed after it, the same order that cleanup
    // follows.
    std::unique_ptr<FakeHttpServer> m_service;
    std::unique_ptr<TFrm_Main> m_window;

    // Dereferences m_window, so it may be called only after startWindow.
    Ui::TFrm_Main& ui() { return m_window->controls(); }

    // With no argument the window talks to the fake service of this run; refusedConnection passes
    // an address of its own instead.
    void startWindow(const QString& host = {})
    {
        const QString h = host.isEmpty() ? m_service->hostAndPort() : host;
        StartMainWindow(m_window, ServicesSection(h, h));
    }

    // The user picks an entry of the source list, as a click on it would.
    void pick(int entry)
    {
        // Changing the index from code does not emit activated, which is what the window reacts
        // to, so the signal is raised by hand. The index goes first so that the handler finds the
        // list already on the picked entry.
        ui().CB_Source->setCurrentIndex(entry);
        Q_EMIT ui().CB_Source->activated(entry);
    }

private Q_SLOTS:
    // Runs before each data row as well as each plain test, so request counts start from zero.
    void init()
    {
        MessageBoxes::setCapturing(true);
        m_service = std::make_unique<FakeHttpServer>();
    }
    void cleanup()
    {
        m_window.reset();
        m_service.reset();
        // An override cursor still set here would mean that a request ended without restoring the
        // pointer.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Taking the boxes also empties the list. A test that expects a box must therefore take it
        // itself, and one that shows up unexpectedly fails here; this is how the "nothing" rows
        // prove that no message appeared.
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    void detectedCodeSelectsItsEntry_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("entry");
        QTest::newRow("zh-CN") << QByteArray("zh-CN") << 7;
        QTest::newRow("en") << QByteArray("en") << 14;
        QTest::newRow("letter case differs: nothing") << QByteArray("zh-cn") << kDetectEntry;
        QTest::newRow("code of no entry: nothing") << QByteArray("xx") << kDetectEntry;
    }
    void detectedCodeSelectsItsEntry()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, entry);
        m_service->setReply(FakeHttpServer::json(detected(code)));
        startWindow();
        // An arbitrary entry, set beforehand so that a change of the target would be noticed.
        ui().CB_Des->setCurrentIndex(20);
        ui().mm_Source->setPlainText(QStringLiteral("  今天天气很好\n第二行 "));
        pick(kDetectEntry);
        QCOMPARE(ui().CB_Source->currentIndex(), entry);
        QCOMPARE(ui().CB_Des->currentIndex(), 20); // detection leaves the target alone
        QCOMPARE(m_service->requests().size(), 1);
        const FakeHttpServer::Request& r = m_service->requests().first();
        QCOMPARE(r.path(), QByteArray("/ajax/services/language/detect"));
        QVERIFY2(r.target.startsWith("/ajax/services/language/detect?v=1.0&q="), r.target.constData());
        // the whole text, untrimmed, with CR LF; nothing after it
        QCOMPARE(QString::fromUtf8(PercentDecoded(r.target.mid(r.target.indexOf("&q=") + 3))),
                 QStringLiteral("  今天天气很好\r\n第二行 "));
    }

    // Four replies that yield no language, from no body at all to well-formed JSON with an empty
    // code; all must end in the same message.
    void noLanguageShowsTheMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty body") << QByteArray();
        QTest::newRow("null responseData") << QByteArray("{\"responseData\":null,\"responseStatus\":400}");
        QTest::newRow("empty language") << detected("");
        QTest::newRow("not json") << QByteArray("<html>busy</html>");
    }
    void noLanguageShowsTheMessage()
    {
        QFETCH(QByteArray, body);
        m_service->setReply(FakeHttpServer::json(body));
        startWindow();
        ui().mm_Source->setPlainText(QStringLiteral("hello"));
        pick(kDetectEntry);
        auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("检测语言失败"));
        QCOMPARE(ui().CB_Source->currentIndex(), kDetectEntry);
        // Translate then refuses the detect entry with the same message.
        ui().btn_Translate->click();
        boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("检测语言失败"));
        // Still the one detection request: the refused translation never reached the service.
        QCOMPARE(m_service->requests().size(), 1);
    }

    // An empty source pane does not stop the request; it goes out with an empty q. The reply names
    // no language, so one box follows and is taken here to keep cleanup satisfied.
    void emptyPaneStillAsks()
    {
        m_service->setReply(FakeHttpServer::json(detected("")));
        startWindow();
        pick(kDetectEntry);
        QCOMPARE(m_service->requests().size(), 1);
        QVERIFY(m_service->requests().first().target.endsWith("&q="));
        QCOMPARE(MessageBoxes::takeCaptured().size(), 1);
    }

    void longTextIsSentWhole()
    {
        m_service->setReply(FakeHttpServer::json(detected("en")));
        startWindow();
        // 20 * 1024 gives 20480 letters, all carried in the request's address, so a length limit
        // or a cut would show up in the comparison.
        const QString text = QString(20 * 1024, u'w');
        ui().mm_Source->setPlainText(text);
        pick(kDetectEntry);
        QCOMPARE(PercentDecoded(m_service->requests().first().queryItem("q")), text.toUtf8());
        QCOMPARE(ui().CB_Source->currentIndex(), 14);
    }

    // With nothing listening, the box is of the Error kind and names the host, and both lists stay
    // where they were.
    void refusedConnection()
    {
        const QString host = ClosedLoopbackHostAndPort();
        startWindow(host);
        ui().CB_Des->setCurrentIndex(7);
        pick(kDetectEntry);
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
        QVERIFY2(boxes.first().text.contains(host), qPrintable(boxes.first().text));
        QCOMPARE(ui().CB_Source->currentIndex(), kDetectEntry);
        QCOMPARE(ui().CB_Des->currentIndex(), 7);
    }

    // The expected numbers are the same in both interface languages. The two lists number their
    // entries differently: English is 14 as a source but 10 as a target. The Chinese source here
    // is 6, not the 7 that a detected zh-CN selects.
    void directionEntries_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::newRow("英文-->中文") << false << kEnToZhEntry << 14 << 2;
        QTest::newRow("中文-->英文") << false << kZhToEnEntry << 6 << 10;
        QTest::newRow("English-->Chinese") << true << kEnToZhEntry << 14 << 2;
        QTest::newRow("Chinese-->English") << true << kZhToEnEntry << 6 << 10;
    }
    void directionEntries()
    {
        QFETCH(bool, english);
        QFETCH(int, entry);
        QFETCH(int, source);
        QFETCH(int, target);
        startWindow();
        m_window->ApplyInterfaceLanguage(english);
        m_window->LoadLanguages(english);
        // Set after the lists are loaded, and different from both expected targets (2 and 10), so
        // a match can only come from the pick.
        ui().CB_Des->setCurrentIndex(30);
        pick(entry);
        QCOMPARE(ui().CB_Source->currentIndex(), source);
        QCOMPARE(ui().CB_Des->currentIndex(), target);
        // The direction entries are resolved in the window, without asking the service.
        QCOMPARE(m_service->requests().size(), 0);
    }

    void arrowKeysRaiseTheSameEvent()
    {
        m_service->setReply(FakeHttpServer::json(detected("fr")));
        startWindow();
        QComboBox& source = *ui().CB_Source;
        source.setFocus();
        // One step above entry 3 is entry 2, the Chinese to English direction, which moves the
        // source on to 6 and the target to 10.
        source.setCurrentIndex(3);
        QTest::keyClick(&source, Qt::Key_Up); // onto 中文-->英文: jumps at once
        QCOMPARE(source.currentIndex(), 6);
        QCOMPARE(ui().CB_Des->currentIndex(), 10);
        source.setCurrentIndex(kEnToZhEntry); // set by the program: no event
        QCOMPARE(source.currentIndex(), kEnToZhEntry);
        QTest::keyClick(&source, Qt::Key_Up); // onto the detect entry: asks the service
        // A count of one also shows that neither the direction entry nor the index set from code
        // sent a request.
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(source.currentIndex(), 17);    // FRENCH
        QTest::keyClick(&source, Qt::Key_Down); // onto a language: nothing
        QCOMPARE(source.currentIndex(), 18);
        QCOMPARE(m_service->requests().size(), 1);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestDetection)
#include "tst_detection.moc"
