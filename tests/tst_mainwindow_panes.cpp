// The panes of the main window: their menus driven through the menu items, text files
// loaded and saved through the file dialogs answered in advance, word wrap, Ctrl+Space
// against a service on 127.0.0.1, and files dropped onto each pane.
#include "fakehttpserver.h"
#include "testenv.h"
#include "testwindow.h"

#include "shell/mainwindow.h"
#include "shell/messageboxes.h"
#include "shell/textfiledialog.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QByteArray kOk =
    R"({"responseData":{"translatedText":"translated"},"responseDetails":null,"responseStatus":200})";

enum class Pane
{
    Source,
    Target
};

} // namespace

Q_DECLARE_METATYPE(Pane)

class TestMainWindowPanes : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<FakeHttpServer> m_json;
    std::unique_ptr<TFrm_Main> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;

    Ui::TFrm_Main& ui() { return m_window->controls(); }
    QPlainTextEdit& pane(Pane which) { return which == Pane::Source ? *ui().mm_Source : *ui().mm_des; }
    QPlainTextEdit& otherPane(Pane which) { return pane(which == Pane::Source ? Pane::Target : Pane::Source); }
    QString file(const QString& name) const { return m_dir->filePath(name); }

    // The menu item of a pane's menu by its caption in the source pane's menu.
    QAction& item(Pane which, const char* command)
    {
        static const QHash<QByteArray, QPair<const char*, const char*>> kItems{
            {"select all", {"N2", "N11"}}, {"copy", {"N3", "N12"}}, {"paste", {"N4", "N13"}}, {"cut", {"N5", "N14"}},
            {"clear", {"N6", "N15"}},      {"save", {"N7", "N17"}}, {"wrap", {"N9", "N18"}},  {"load", {"N8", nullptr}},
        };
        const auto names = kItems.value(command);
        const char* name = which == Pane::Source ? names.first : names.second;
        auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        Q_ASSERT(action);
        return *action;
    }

    void dropFiles(Pane which, const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QWidget* viewport = pane(which).viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
    }

    void checkErrorBoxNaming(const QString& path, const QString& start = {})
    {
        const auto boxes = MessageBoxes::takeCaptured();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().kind, MessageBoxes::Kind::Error);
        QCOMPARE(boxes.first().title, m_window->windowTitle());
        QVERIFY2(boxes.first().text.contains(QDir::toNativeSeparators(path)), qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.startsWith(start), qPrintable(boxes.first().text)); // in the interface language
    }

private Q_SLOTS:
    void init()
    {
        MessageBoxes::setCapturing(true);
        TextFileDialog::setAnswering(true);
        m_dir = std::make_unique<QTemporaryDir>();
        m_json = std::make_unique<FakeHttpServer>();
        m_json->setReply(FakeHttpServer::json(kOk));
        StartMainWindow(m_window, ServicesSection(m_json->hostAndPort(), m_json->hostAndPort()));
    }
    void cleanup()
    {
        m_window.reset();
        m_json.reset();
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
        QCOMPARE(TextFileDialog::takeRequests().size(), 0);
    }

    // Typing right after the start goes into the source pane.
    void startsInTheSourcePane()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(QApplication::focusWidget(), ui().mm_Source);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hello"));
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("hello"));
    }

    void editCommands_data()
    {
        QTest::addColumn<Pane>("which");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectTo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("clipboard");
        // "abc\ndef" with "c\nd" selected, the clipboard holding "XY" before the command.
        for (const Pane which : {Pane::Source, Pane::Target}) {
            const char* name = which == Pane::Source ? "source" : "target";
            QTest::addRow("%s: select all", name) << which << QByteArray("select all") << 0 << 0 << "abc\ndef"
                                                  << "abc\u2029def"
                                                  << "XY";
            QTest::addRow("%s: copy", name) << which << QByteArray("copy") << 2 << 5 << "abc\ndef"
                                            << "c\u2029d"
                                            << "c\nd";
            QTest::addRow("%s: paste", name) << which << QByteArray("paste") << 2 << 5 << "abXYef"
                                             << ""
                                             << "XY";
            QTest::addRow("%s: cut", name) << which << QByteArray("cut") << 2 << 5 << "abef"
                                           << ""
                                           << "c\nd";
            QTest::addRow("%s: clear with a partial selection", name) << which << QByteArray("clear") << 2 << 5 << ""
                                                                      << ""
                                                                      << "XY";
        }
    }
    void editCommands()
    {
        QFETCH(Pane, which);
        QFETCH(QByteArray, command);
        QFETCH(int, selectFrom);
        QFETCH(int, selectTo);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, clipboard);
        pane(which).setPlainText(QStringLiteral("abc\ndef"));
        otherPane(which).setPlainText(QStringLiteral("other pane"));
        QTextCursor cursor = pane(which).textCursor();
        cursor.setPosition(selectFrom);
        cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
        pane(which).setTextCursor(cursor);
        QApplication::clipboard()->setText(QStringLiteral("XY"));

        item(which, command).trigger();
        QCOMPARE(pane(which).toPlainText(), text);
        QCOMPARE(pane(which).textCursor().selectedText(), selected);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(otherPane(which).toPlainText(), QStringLiteral("other pane"));
    }

    void clearCanBeUndone()
    {
        ui().mm_Source->setPlainText(QStringLiteral("typed text"));
        item(Pane::Source, "clear").trigger();
        QCOMPARE(ui().mm_Source->toPlainText(), QString());
        ui().mm_Source->undo();
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("typed text"));
    }

    void loadText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8 with a mark")
            << QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87 ok") << QStringLiteral("中文 ok");
        QTest::newRow("UTF-16 LE with a mark") << QByteArray("\xFF\xFE\x2D\x4E\x0D\x00\x0A\x00"
                                                             "a\x00",
                                                             10)
                                               << QStringLiteral("中\na");
        QTest::newRow("UTF-8, breaks mixed") << QByteArray("a\r\nb\rc\nd") << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("GBK without a mark")
            << QByteArray::fromHex("c4e3bac3cac0bde70d0ad6d0cec4") << QStringLiteral("你好世界\n中文");
        QTest::newRow("Big5 without a mark")
            << QByteArray::fromHex("b36fac4fa440add3b4fab8d5c0c9aed7a1410d0aa5cea8d3c0cbac64c163c5e9a4a4a4e5aababd73b"
                                   "d58ac4fa75fafe0b0f7a5bfbd54c5aaa8faa143")
            << QStringLiteral("這是一個測試檔案，\n用來檢查繁體中文的編碼是否能夠正確讀取。");
    }
    void loadText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        WriteBytes(file(QStringLiteral("in.txt")), bytes);
        ui().mm_Source->setPlainText(QStringLiteral("before"));
        ui().mm_des->setPlainText(QStringLiteral("target"));
        TextFileDialog::answerNext(file(QStringLiteral("in.txt")));
        item(Pane::Source, "load").trigger();
        QCOMPARE(ui().mm_Source->toPlainText(), text);
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("target"));

        // The dialog remembers the file for its next opening.
        item(Pane::Source, "load").trigger(); // cancelled
        const auto requests = TextFileDialog::takeRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).kind, TextFileDialog::Kind::Open);
        QCOMPARE(requests.at(0).startFile, QString());
        QCOMPARE(requests.at(0).selectedFilter, QStringLiteral("文本文件(*.txt)"));
        QCOMPARE(requests.at(1).startFile, file(QStringLiteral("in.txt")));
        QCOMPARE(ui().mm_Source->toPlainText(), text);
    }

    void loadFailureKeepsThePane_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.txt";
        QTest::newRow("folder") << "folder";
        QTest::newRow("through a regular file") << "plain.txt/in.txt";
    }
    void loadFailureKeepsThePane()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        WriteBytes(file(QStringLiteral("plain.txt")), "x");
        ui().mm_Source->setPlainText(QStringLiteral("kept"));
        TextFileDialog::answerNext(file(name));
        item(Pane::Source, "load").trigger();
        QCOMPARE(TextFileDialog::takeRequests().size(), 1);
        checkErrorBoxNaming(file(name), QStringLiteral("无法打开"));
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("kept"));
    }

    void saveText_data()
    {
        QTest::addColumn<Pane>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("source") << Pane::Source << QStringLiteral("第一行\n\nlast")
                                << QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C\r\n\r\nlast");
        QTest::newRow("target") << Pane::Target << QStringLiteral("a\u00A0b\n")
                                << QByteArray("a\xC2\xA0"
                                              "b\r\n");
        QTest::newRow("empty source") << Pane::Source << QString() << QByteArray();
        QTest::newRow("empty target") << Pane::Target << QString() << QByteArray();
    }
    void saveText()
    {
        QFETCH(Pane, which);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        pane(which).setPlainText(text);
        otherPane(which).setPlainText(QStringLiteral("the other pane"));
        WriteBytes(file(QStringLiteral("notes.txt")), QByteArray(500, 'o')); // replaced without a question
        TextFileDialog::answerNext(file(QStringLiteral("notes")));
        item(which, "save").trigger();
        QCOMPARE(TextFileDialog::takeRequests().size(), 1);
        QCOMPARE(ReadBytes(file(QStringLiteral("notes.txt"))), bytes);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("notes"))));
        QCOMPARE(pane(which).document()->toRawText().replace(u'\u2029', u'\n'), text);
    }

    // Both save commands share one dialog, and its memory of the last file.
    void saveCommandsShareTheDialog()
    {
        ui().mm_Source->setPlainText(QStringLiteral("source"));
        ui().mm_des->setPlainText(QStringLiteral("target"));
        TextFileDialog::answerNext(file(QStringLiteral("a.txt")), QStringLiteral("全部(*.*)"));
        item(Pane::Source, "save").trigger();
        TextFileDialog::answerNext(file(QStringLiteral("b.txt")));
        item(Pane::Target, "save").trigger();
        TextFileDialog::answerNext(QString()); // cancelled
        item(Pane::Source, "load").trigger();
        const auto requests = TextFileDialog::takeRequests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).kind, TextFileDialog::Kind::Save);
        QCOMPARE(requests.at(0).startFile, QString());
        QCOMPARE(requests.at(1).kind, TextFileDialog::Kind::Save);
        QCOMPARE(requests.at(1).startFile, file(QStringLiteral("a.txt")));
        QCOMPARE(requests.at(1).selectedFilter, QStringLiteral("全部(*.*)"));
        QCOMPARE(requests.at(2).kind, TextFileDialog::Kind::Open);
        QCOMPARE(requests.at(2).startFile, QString()); // the open dialog has a memory of its own
        QCOMPARE(ReadBytes(file(QStringLiteral("a.txt"))), QByteArray("source"));
        QCOMPARE(ReadBytes(file(QStringLiteral("b.txt"))), QByteArray("target"));
    }

    void saveFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "gone/out.txt";
        QTest::newRow("through a regular file") << "plain.txt/out.txt";
        QTest::newRow("a folder of that name") << "folder.txt";
    }
    void saveFailure()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.txt")));
        WriteBytes(file(QStringLiteral("plain.txt")), "old");
        ui().mm_des->setPlainText(QStringLiteral("text"));
        TextFileDialog::answerNext(file(name));
        item(Pane::Target, "save").trigger();
        QCOMPARE(TextFileDialog::takeRequests().size(), 1);
        checkErrorBoxNaming(file(name), QStringLiteral("无法保存"));
        QCOMPARE(ReadBytes(file(QStringLiteral("plain.txt"))), QByteArray("old"));
        QVERIFY(QFileInfo(file(QStringLiteral("folder.txt"))).isDir());
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("text"));
    }

    void wordWrap_data()
    {
        QTest::addColumn<Pane>("which");
        QTest::newRow("source") << Pane::Source;
        QTest::newRow("target") << Pane::Target;
    }
    void wordWrap()
    {
        QFETCH(Pane, which);
        QAction& wrap = item(which, "wrap");
        QPlainTextEdit& edit = pane(which);
        const QString text = QString(500, u'w') + QStringLiteral("\n\u00A0short line");
        edit.setPlainText(text);
        QVERIFY(wrap.isChecked());
        QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);

        wrap.trigger();
        QVERIFY(!wrap.isChecked());
        QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(edit.toPlainText(), QString(text).replace(u'\u00A0', u' '));
        QVERIFY(otherPane(which).lineWrapMode() == QPlainTextEdit::WidgetWidth);

        wrap.trigger();
        QVERIFY(wrap.isChecked());
        QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(edit.document()->toRawText().replace(u'\u2029', u'\n'), text);
    }

    void ctrlSpace_data()
    {
        QTest::addColumn<Pane>("which");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("translations");
        QTest::addColumn<QString>("sourceAfter"); // the pane still processes the key
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const QString typed = QStringLiteral("hello ");
        const QString same = QStringLiteral("hello");
        QTest::newRow("source, on, Ctrl+Space") << Pane::Source << true << int(Qt::Key_Space) << ctrl << 1 << same;
        QTest::newRow("source, off, Ctrl+Space") << Pane::Source << false << int(Qt::Key_Space) << ctrl << 0 << same;
        QTest::newRow("source, on, Space")
            << Pane::Source << true << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 0 << typed;
        QTest::newRow("source, on, Ctrl+Shift+Space")
            << Pane::Source << true << int(Qt::Key_Space) << (ctrl | Qt::ShiftModifier) << 0 << same;
        QTest::newRow("source, on, Ctrl+Alt+Space") // AltGr on some layouts: Qt types it
            << Pane::Source << true << int(Qt::Key_Space) << (ctrl | Qt::AltModifier) << 0 << typed;
        QTest::newRow("source, on, Ctrl+T") << Pane::Source << true << int(Qt::Key_T) << ctrl << 0 << same;
        QTest::newRow("target, on, Ctrl+Space") << Pane::Target << true << int(Qt::Key_Space) << ctrl << 0 << same;
    }
    void ctrlSpace()
    {
        QFETCH(Pane, which);
        QFETCH(bool, switchOn);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, translations);
        QFETCH(QString, sourceAfter);
        QVERIFY(ui().CtrlSpace1->isChecked());
        if (!switchOn) {
            ui().CtrlSpace1->trigger();
            QVERIFY(!ui().CtrlSpace1->isChecked());
        }
        ui().mm_Source->setPlainText(QStringLiteral("hello"));
        ui().mm_des->setPlainText(QStringLiteral("mine"));
        pane(which).setFocus();
        pane(which).moveCursor(QTextCursor::End);
        QTest::keyClick(&pane(which), Qt::Key(key), modifiers);
        QCOMPARE(m_json->requests().size(), translations);
        QCOMPARE(ui().mm_des->toPlainText(), translations ? QStringLiteral("translated\n") : QStringLiteral("mine"));
        QCOMPARE(ui().mm_Source->toPlainText(), sourceAfter);
    }

    void ctrlSpaceSwitchOnlyTicks()
    {
        ui().CtrlSpace1->trigger();
        ui().CtrlSpace1->trigger();
        QVERIFY(ui().CtrlSpace1->isChecked());
        QCOMPARE(m_json->requests().size(), 0);
        ui().mm_Source->setPlainText(QStringLiteral("hello"));
        QTest::keyClick(ui().mm_Source, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(m_json->requests().size(), 1);
    }

    void droppedFiles_data()
    {
        QTest::addColumn<Pane>("which");
        QTest::addColumn<int>("files");
        QTest::newRow("one on the source") << Pane::Source << 1;
        QTest::newRow("three on the source") << Pane::Source << 3;
        QTest::newRow("one on the target") << Pane::Target << 1;
        QTest::newRow("three on the target") << Pane::Target << 3;
    }
    void droppedFiles()
    {
        QFETCH(Pane, which);
        QFETCH(int, files);
        QStringList paths;
        for (int i = 0; i < files; ++i) {
            paths.append(file(QStringLiteral("dropped %1.txt").arg(i)));
            WriteBytes(paths.last(), QStringLiteral("文件 %1\r\nline").arg(i).toUtf8());
        }
        pane(which).setPlainText(QStringLiteral("before"));
        otherPane(which).setPlainText(QStringLiteral("other"));
        dropFiles(which, paths);
        QTRY_COMPARE(pane(which).toPlainText(), QStringLiteral("文件 0\nline"));
        QCOMPARE(otherPane(which).toPlainText(), QStringLiteral("other"));
    }

    void unreadableDropKeepsThePane_data() { wordWrap_data(); }
    void unreadableDropKeepsThePane()
    {
        QFETCH(Pane, which);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        pane(which).setPlainText(QStringLiteral("kept"));
        dropFiles(which, {file(QStringLiteral("missing.txt")), file(QStringLiteral("folder"))});
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0); // the drop is over before the file is read
        QCoreApplication::processEvents();
        checkErrorBoxNaming(file(QStringLiteral("missing.txt")));
        QCOMPARE(pane(which).toPlainText(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(TestMainWindowPanes)
#include "tst_mainwindow_panes.moc"
