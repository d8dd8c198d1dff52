// The file dialogs, dropped files and the key hook of a text pane, on real widgets and files.
#include "modaldriver.h"
#include "testenv.h"

#include "shell/panehooks.h"
#include "shell/textfiledialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

void Touch(const QString& path)
{
    // Opening for writing creates the file or empties an existing one, and the destructor closes
    // it. On failure QVERIFY leaves only this helper: the test is marked as failed, but the caller
    // runs on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The names the dialog lists in its folder, once it has read the folder.
QStringList Listed(QFileDialog& dialog)
{
    // Qt's own dialog keeps its files in this model. Without one the list is empty, so the
    // caller's comparison fails instead of using a null pointer.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return {};
    // The model reads a folder in the background, so an early call may find few rows or none.
    // Callers therefore repeat the call through QTRY_COMPARE.
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names.append(model->index(row, 0, folder).data().toString());
    // Makes the order independent of the view. The sort is case-sensitive, which puts "README"
    // before "a.txt" in the expected lists.
    names.sort();
    return names;
}

// The caller owns the returned object. Qt offers a list of URLs as text too, so a text pane left
// to itself would insert the addresses.
QMimeData* FileDrop(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

} // namespace

// The tests work on real widgets and need the event loop, since folder listings and drop callbacks
// arrive later. Widgets and folders are local to a test; what outlasts it is the static state of
// TextFileDialog.
class TestPaneHooks : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    // Qt Test calls init before each test and each data row. The answering switch is static and
    // suffixOfAnsweredNames turns it on, so without this reset a later test could get a prepared
    // answer instead of a real dialog.
    void init() { TextFileDialog::setAnswering(false); }

    // "全部(*.*)" lists every name, also those without a dot; "文本文件(*.txt)" only .txt.
    void filtersOfTheRealDialog()
    {
        QTemporaryDir dir;
        const QString txt = dir.filePath(QStringLiteral("a.txt"));
        const QString noDot = dir.filePath(QStringLiteral("README"));
        const QString other = dir.filePath(QStringLiteral("b.md"));
        for (const QString& path : {txt, noDot, other})
            Touch(path);

        TextFileDialog openDialog(TextFileDialog::Kind::Open);
        const auto dialog = openDialog.createDialog(nullptr);
        dialog->setDirectory(dir.path());
        QCOMPARE(dialog->nameFilters(), (QStringList{QStringLiteral("文本文件(*.txt)"), QStringLiteral("全部(*.*)")}));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("文本文件(*.txt)"));
        // Waits until the folder has been read; a plain comparison could run while the list is
        // still empty.
        QTRY_COMPARE(Listed(*dialog), QStringList{QStringLiteral("a.txt")});

        // The user picks the second filter in the dialog's own list.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // The combo box is found by the object name that Qt's own dialog gives it. If that is not
        // there, the test stops here instead of using a null pointer.
        QVERIFY(types);
        dialog->show();
        types->setFocus();
        // The key moves the list from the first filter to the second, as a user would, so the
        // dialog's reaction to the change is tested too.
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("全部(*.*)"));
        QTRY_COMPARE(Listed(*dialog),
                     (QStringList{QStringLiteral("README"), QStringLiteral("a.txt"), QStringLiteral("b.md")}));
    }

    // The save dialog as the user sees it: a typed "notes" is notes.txt, and the next
    // opening starts on that file with the filter chosen last.
    void realSaveDialogRemembers()
    {
        QTemporaryDir dir;
        TextFileDialog saveDialog(TextFileDialog::Kind::Save);
        QString chosen;
        // choose() blocks while its dialog is open, so a second function works on the dialog
        // meanwhile. The variable chosen is set once the dialog has closed.
        DriveModal<QFileDialog>([&] { chosen = saveDialog.choose(nullptr); },
                                [&](QFileDialog& dialog) {
                                    dialog.setDirectory(dir.path());
                                    // With the filter for all files chosen, the typed "notes" must
                                    // still become "notes.txt".
                                    dialog.selectNameFilter(QStringLiteral("全部(*.*)"));
                                    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                    name->setText(QStringLiteral("notes"));
                                    QTest::keyClick(name, Qt::Key_Return);
                                });
        QCOMPARE(chosen, dir.filePath(QStringLiteral("notes.txt")));
        QCOMPARE(saveDialog.lastFile(), chosen);

        // A new dialog from the same TextFileDialog, so folder, name and filter can only come from
        // what that object remembered.
        const auto again = saveDialog.createDialog(nullptr);
        // Both sides go through QDir, so a different spelling such as a trailing slash does not
        // matter.
        QCOMPARE(QDir(again->directory()).absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(again->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("notes.txt"));
        QCOMPARE(again->selectedNameFilter(), QStringLiteral("全部(*.*)"));

        // Switching to "全部(*.*)" keeps the typed name (Qt would make it "notes.*").
        auto* types = again->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = again->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        again->show();
        types->setFocus();
        // Goes back to the first filter, so that the Key_Down below is a real change of filter.
        // The name is typed between the two, and only the second switch can alter it.
        QTest::keyClick(types, Qt::Key_Up);
        QCOMPARE(again->selectedNameFilter(), QStringLiteral("文本文件(*.txt)"));
        name->setText(QStringLiteral("notes.md"));
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(again->selectedNameFilter(), QStringLiteral("全部(*.*)"));
        QCOMPARE(name->text(), QStringLiteral("notes.md"));
    }

    void cancelledDialogChangesNothing()
    {
        TextFileDialog openDialog(TextFileDialog::Kind::Open);
        // Starts with a text that no dialog returns, so the empty result below must have come from
        // choose().
        QString chosen = QStringLiteral("<none>");
        DriveModal<QFileDialog>([&] { chosen = openDialog.choose(nullptr); },
                                [](QFileDialog& dialog) { dialog.close(); });
        QCOMPARE(chosen, QString());
        QCOMPARE(openDialog.lastFile(), QString());
    }

    void suffixOfAnsweredNames_data()
    {
        QTest::addColumn<TextFileDialog::Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("save notes") << TextFileDialog::Kind::Save << "notes"
                                    << "notes.txt";
        QTest::newRow("save notes.md") << TextFileDialog::Kind::Save << "notes.md"
                                       << "notes.md";
        // README exists in the folder, yet saving still adds the suffix. The last row has the same
        // name for opening, where the existing file is taken as it is; a missing name such as
        // "notes" gets ".txt" there too.
        QTest::newRow("save over README") << TextFileDialog::Kind::Save << "README"
                                          << "README.txt";
        QTest::newRow("open a missing name") << TextFileDialog::Kind::Open << "notes"
                                             << "notes.txt";
        QTest::newRow("open README as it is") << TextFileDialog::Kind::Open << "README"
                                              << "README";
    }
    void suffixOfAnsweredNames()
    {
        QFETCH(TextFileDialog::Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        // Makes README the one existing file, which the rows for opening and saving treat
        // differently.
        Touch(dir.filePath(QStringLiteral("README")));
        TextFileDialog dialog(kind);
        // From here choose() takes the path given to answerNext and shows no dialog. The switch
        // must be on before choose() is called.
        TextFileDialog::setAnswering(true);
        TextFileDialog::answerNext(dir.filePath(typed));
        QCOMPARE(dialog.choose(nullptr), dir.filePath(chosen));
        // The requests are static and five rows run through here, so a count of one also needs
        // those of earlier rows to be gone.
        QCOMPARE(TextFileDialog::takeRequests().size(), 1);
    }

    void dropOfFiles_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("one file") << 1;
        QTest::newRow("three files") << 3;
    }
    void dropOfFiles()
    {
        QFETCH(int, files);
        QPlainTextEdit pane;
        pane.setPlainText(QStringLiteral("kept"));
        QStringList dropped;
        new PaneFileDrop(pane, [&](const QString& file) {
            QCOMPARE(pane.toPlainText(), QStringLiteral("kept")); // runs after the drop is over
            dropped.append(file);
        });
        pane.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        QStringList paths;
        // The paths hold 400 letters, blanks and Chinese characters, and no such files are
        // created, so the hook must pass a path on without shortening it or looking the file up.
        for (int i = 0; i < files; ++i)
            paths.append(QStringLiteral("/tmp/%1 文件 %2.txt").arg(QString(400, u'd')).arg(i));
        // The events just borrow the data, so it has to outlive both of them and is deleted here.
        const std::unique_ptr<QMimeData> data(FileDrop(paths));
        const QPoint at(20, 20);
        // Copy and move are both offered, and the hook must settle on copy: after a move, the
        // source program may remove the user's file.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // A text pane takes drops on its viewport, not on its frame, so the events are sent there.
        QApplication::sendEvent(pane.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // sendEvent returns after the drop was handled, and nothing may have been reported yet.
        // The next line runs the event loop until the callback comes, and with three files it must
        // bring the first one alone.
        QCOMPARE(dropped, QStringList());
        QTRY_COMPARE(dropped, QStringList{paths.first()});    // the full path, however long
        QCOMPARE(pane.toPlainText(), QStringLiteral("kept")); // no address inserted as text
    }

    // Text dragged from another program is inserted as usual.
    void dropOfTextIsLeftToThePane()
    {
        QPlainTextEdit pane;
        int calls = 0;
        new PaneFileDrop(pane, [&](const QString&) { ++calls; });
        pane.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QMimeData data;
        data.setText(QStringLiteral("dragged words"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &enter);
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &drop);
        // Gives a delayed callback the chance to run. Without it a count of 0 would prove little,
        // as file drops are reported only after the event.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        QCOMPARE(pane.toPlainText(), QStringLiteral("dragged words"));
    }

    void translateShortcut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("translates");
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                    << true;
        // The keypad flag must not matter, so comparing the modifiers for equality with Ctrl would
        // be too strict, while the rows with Shift, Alt or Meta must still be refused.
        QTest::newRow("Ctrl+Space from the keypad")
            << int(Qt::Key_Space) << (Qt::ControlModifier | Qt::KeypadModifier) << false << true;
        // Holding the keys down sends repeated presses. Were they accepted, one long press would
        // start a translation again and again.
        QTest::newRow("held down, repeating")
            << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("Ctrl+Shift+Space")
            << int(Qt::Key_Space) << (Qt::ControlModifier | Qt::ShiftModifier) << false << false;
        QTest::newRow("Ctrl+Alt+Space") << int(Qt::Key_Space) << (Qt::ControlModifier | Qt::AltModifier) << false
                                        << false;
        QTest::newRow("Ctrl+Meta+Space") << int(Qt::Key_Space) << (Qt::ControlModifier | Qt::MetaModifier) << false
                                         << false;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false
                                     << false;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                    << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
    }
    void translateShortcut()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, translates);
        // The event is built by hand and goes straight to the function, so no window or focus is
        // involved and autoRepeat can be set freely.
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QCOMPARE(IsTranslateShortcut(event), translates);
    }

    // The hook sees every key first, and the pane still processes each one.
    void keysReachThePane()
    {
        QPlainTextEdit pane;
        QList<int> seen;
        QStringList textBefore;
        new PaneKeyDown(pane, [&](const QKeyEvent& key) {
            seen.append(key.key());
            // Stores the text as it was when the hook ran, which proves that the hook comes before
            // the pane's own handling.
            textBefore.append(pane.toPlainText());
        });
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTest::keyClicks(&pane, QStringLiteral("ab"));
        QTest::keyClick(&pane, Qt::Key_Space);
        QCOMPARE(seen, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_Space}));
        // At "a" the pane is still empty, at "b" it holds "a", and at the blank it holds "ab". The
        // blank itself shows in the final text alone.
        QCOMPARE(textBefore, (QStringList{QString(), QStringLiteral("a"), QStringLiteral("ab")}));
        QCOMPARE(pane.toPlainText(), QStringLiteral("ab "));
        // A key with a modifier must get through as well. The selection covers the whole text with
        // its final blank, so the pane has handled the shortcut.
        QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier); // the pane's own select all
        QCOMPARE(pane.textCursor().selectedText(), QStringLiteral("ab "));
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestPaneHooks)
#include "tst_panehooks.moc"
