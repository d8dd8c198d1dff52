// Translating what another program selected, on an X server of the test's own: xclip owns
// the primary selection or the clipboard as a real program would, the window reads it,
// turns the direction round for a text already in the target's language, and translates
// it through a JSON service on 127.0.0.1.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "desktop/desktopinterface.h"
#include "desktop/globalshortcut.h"
#include "desktop/selectionshortcut.h"
#include "languages/direction.h"
#include "shell/languagelists.h"
#include "shell/panetext.h"
#include "ui_mainwindow.h"

#include <QProcess>
#include <QTest>
#include <QUrlQuery>

namespace {

// Has xclip own one of the selections with the text, as a program where the user selected
// or copied it does.
void Select(const QString& selection, const QString& text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection});
    QVERIFY(xclip.waitForStarted());
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    QVERIFY(xclip.waitForFinished()); // it goes on serving the selection in the background
    QCOMPARE(xclip.exitCode(), 0);
    // The process that serves it takes the selection a moment after the first one ends.
    const auto held = [&selection] {
        QProcess reader;
        reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection});
        reader.waitForFinished();
        return QString::fromUtf8(reader.readAllStandardOutput());
    };
    QTRY_COMPARE(held(), text);
}

QString Decoded(const QByteArray& raw)
{
    return QString::fromUtf8(PercentDecoded(raw));
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    void turnedDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("turned"); // "source|target", or empty when it stands
        QTest::newRow("Chinese text, into Chinese") << "zh-CN"
                                                    << "en"
                                                    << "zh"
                                                    << "zh-CN|en";
        QTest::newRow("Traditional text, into Simplified") << "zh-TW"
                                                           << "en"
                                                           << "zh-CN"
                                                           << "zh-TW|en";
        QTest::newRow("English text, into English") << "en"
                                                    << "zh-CN"
                                                    << "en"
                                                    << "en|zh-CN";
        QTest::newRow("English text, from Spanish") << "en"
                                                    << "es"
                                                    << "en"
                                                    << "en|zh";
        QTest::newRow("Chinese text, from French") << "zh-CN"
                                                   << "fr"
                                                   << "zh-TW"
                                                   << "zh-CN|en";
        QTest::newRow("a conversion between Chinese scripts") << "zh-CN"
                                                              << "zh-CN"
                                                              << "zh-TW"
                                                              << "";
        QTest::newRow("Chinese text, into English") << "zh-CN"
                                                    << "zh-CN"
                                                    << "en"
                                                    << "";
        QTest::newRow("French text, into English") << "fr"
                                                   << "fr"
                                                   << "en"
                                                   << "";
        QTest::newRow("language unknown") << ""
                                          << "en"
                                          << "zh"
                                          << "";
    }
    void turnedDirection()
    {
        QFETCH(QString, language);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, turned);
        const std::optional<Direction> got = TurnedForText(language, {source, target});
        QCOMPARE(got ? got->source + u'|' + got->target : QString(), turned);
    }

    void init()
    {
        m_service = std::make_unique<FakeHttpServer>();
        // Detects Chinese by its characters, else English; translates into "[pair] text".
        m_service->setHandler([](const FakeHttpServer::Request& request) {
            const QString text = Decoded(request.queryItem("q"));
            if (request.path().endsWith("/detect")) {
                const bool chinese = text.contains(QChar(u'\u4e16')) || text.contains(QChar(u'\u4f60'));
                return FakeHttpServer::json(R"({"responseData":{"language":")" + QByteArray(chinese ? "zh-CN" : "en") +
                                            R"(","isReliable":true,"confidence":0.9},"responseStatus":200})");
            }
            const QString answer = u'[' + Decoded(request.queryItem("langpair")) + u"] " + text;
            return FakeHttpServer::json(R"({"responseData":{"translatedText":")" + answer.toUtf8() + R"("}})");
        });
        StartMainWindow(m_window, ServicesSection(m_service->hostAndPort(), m_service->hostAndPort(), 10000));
        m_desktop.setWindow(m_window.get());
    }
    void cleanup() { m_window.reset(); }

    // The selection of another program replaces the source pane's text (Ctrl+Z brings that
    // back), and a Chinese text with a Chinese target goes from Chinese into English; the
    // lists show the turned direction. The window comes out of the notification area.
    void selectionTranslatedTurnedRound()
    {
        Ui::TFrm_Main& ui = m_window->controls();
        ui.mm_Source->setPlainText(QStringLiteral("what the user typed"));
        ui.CB_Source->setCurrentIndex(LastSourceEntryWithCode(*ui.CB_Source, QStringLiteral("en")));
        ui.CB_Des->setCurrentIndex(TargetEntryWithCode(*ui.CB_Des, QStringLiteral("zh")));
        m_window->hide();
        Select(QStringLiteral("primary"), QStringLiteral("你好世界"));

        m_desktop.TranslateSelection();
        QTRY_VERIFY(m_window->isVisible());
        QTRY_COMPARE(PaneText(*ui.mm_des), QStringLiteral("[zh-CN|en] 你好世界\r\n"));
        QCOMPARE(PaneText(*ui.mm_Source), QStringLiteral("你好世界"));
        QCOMPARE(RecordAt(*ui.CB_Source, ui.CB_Source->currentIndex())->LanCode, QStringLiteral("zh-CN"));
        QCOMPARE(RecordAt(*ui.CB_Des, ui.CB_Des->currentIndex())->LanCode, QStringLiteral("en"));
        ui.mm_Source->undo();
        QCOMPARE(PaneText(*ui.mm_Source), QStringLiteral("what the user typed"));

        // A second selection while the window shows: translated too, in its own direction.
        Select(QStringLiteral("primary"), QStringLiteral("Good morning"));
        m_desktop.TranslateSelection();
        QTRY_COMPARE(PaneText(*ui.mm_des), QStringLiteral("[en|zh-CN] Good morning\r\n"));
    }

    // Nothing selected: the clipboard's text; with the detect entry the detected language
    // is chosen first. Neither: the status bar says so and the panes stay as they were.
    void clipboardWhenNothingIsSelected()
    {
        Ui::TFrm_Main& ui = m_window->controls();
        ui.CB_Source->setCurrentIndex(kDetectEntry);
        ui.CB_Des->setCurrentIndex(TargetEntryWithCode(*ui.CB_Des, QStringLiteral("es")));
        Select(QStringLiteral("primary"), QString());
        Select(QStringLiteral("clipboard"), QStringLiteral("Copied text"));

        m_desktop.TranslateSelection();
        QTRY_COMPARE(PaneText(*ui.mm_des), QStringLiteral("[en|es] Copied text\r\n"));
        QCOMPARE(RecordAt(*ui.CB_Source, ui.CB_Source->currentIndex())->LanCode, QStringLiteral("en"));

        Select(QStringLiteral("clipboard"), QStringLiteral(" \n"));
        m_service->clearRequests();
        m_desktop.TranslateSelection();
        QTRY_VERIFY(!m_window->statusPanelText(1).isEmpty() &&
                    m_window->statusPanelText(1) != m_window->texts().TxtTranslateDone);
        QCOMPARE(PaneText(*ui.mm_Source), QStringLiteral("Copied text"));
        QVERIFY(m_service->requests().isEmpty());
    }

    // The desktop-wide key, pressed as another program's keys arrive (XTEST), while the
    // window waits in the notification area.
    void shortcutTranslatesTheSelection()
    {
        Ui::TFrm_Main& ui = m_window->controls();
        ui.CB_Source->setCurrentIndex(LastSourceEntryWithCode(*ui.CB_Source, QStringLiteral("en")));
        ui.CB_Des->setCurrentIndex(TargetEntryWithCode(*ui.CB_Des, QStringLiteral("es")));
        GlobalShortcut shortcut;
        SetUpSelectionShortcut(shortcut, m_desktop, *m_window);
        QVERIFY(shortcut.shortcut() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y));
        m_window->hide();
        Select(QStringLiteral("primary"), QStringLiteral("Press the key"));

        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+y")});
        QVERIFY(xdotool.waitForFinished());
        QTRY_COMPARE(PaneText(*ui.mm_des), QStringLiteral("[en|es] Press the key\r\n"));
        QVERIFY(m_window->isVisible());
    }

    // A key in the settings that is not one key with its modifiers: said in the status bar,
    // and the usual key serves instead.
    void unreadableKeySaidInTheStatusBar()
    {
        StartMainWindow(m_window, ServicesSection(m_service->hostAndPort(), m_service->hostAndPort(), 10000) +
                                      "[Shortcuts]\nTranslateSelection=Ctrl+Alt\n");
        m_desktop.setWindow(m_window.get());
        GlobalShortcut shortcut;
        SetUpSelectionShortcut(shortcut, m_desktop, *m_window);
        QVERIFY2(m_window->statusPanelText(1).contains(QStringLiteral("Ctrl+Alt")),
                 qPrintable(m_window->statusPanelText(1)));
        QVERIFY(shortcut.shortcut() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y));
    }

private:
    std::unique_ptr<FakeHttpServer> m_service;
    DesktopInterface m_desktop;
    std::unique_ptr<TFrm_Main> m_window;
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
