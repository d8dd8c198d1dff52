// The side bar's links, the text editor, the help and advertising boxes and the About dialog.
#include "modaldriver.h"
#include "quicklinktargets.h"
#include "testenv.h"
#include "urlcatcher.h"

#include "shell/about.h"
#include "shell/infoboxes.h"
#include "shell/messageboxes.h"
#include "shell/quicklinks.h"
#include "shell/texteditor.h"
#include "ui_about.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates missing parent folders and replaces the whole file. A failed QVERIFY leaves only this
// helper: the failure is recorded, but the calling test runs on.
void WriteFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
}

// Searches every live widget, hidden ones too, so a dialog that was closed but not destroyed still
// counts.
QList<TFrm_About*> AboutDialogs()
{
    QList<TFrm_About*> found;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<TFrm_About*>(widget))
            found.append(dialog);
    return found;
}

// Clicks on the first characters of a link label.
void ClickLink(QLabel* label)
{
    // Four pixels from the left edge of the contents, at half height, hits the start of the text;
    // the middle of a label wider than its text could miss the link.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->contentsRect().left() + 4, label->height() / 2));
}

} // namespace

using namespace Qt::StringLiterals;

// Each data row runs between init() and cleanup(), which share process-wide state: the URL
// handlers, the message box capture and PATH. A test may change any of these, because the next row
// starts from a known state again.
class TestQuickLinks : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the QApplication, so the user folders are already
    // redirected when Qt starts.
    static void initMain() { IsolateUserFolders(); }

private:
    UrlCatcher m_catcher;
    // The search path as it was before any test; the editor tests replace PATH and cleanup() puts
    // this back.
    QByteArray m_path;

    // Sends both schemes to the catcher's "open" slot, so that openUrl() records the address
    // instead of starting a browser or mail program.
    void catchLinks()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_catcher, "open");
    }

private Q_SLOTS:
    void initTestCase() { m_path = qgetenv("PATH"); }
    void init()
    {
        // Boxes are recorded rather than shown, so none can block the run waiting for a click.
        MessageBoxes::setCapturing(true);
        m_catcher.urls.clear();
        catchLinks();
    }
    // Runs after a failed row as well, so a test that returns early leaves neither handlers nor a
    // changed PATH behind.
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        qputenv("PATH", m_path);
        // A test that expects boxes must take them itself; one left over here is an unexpected box
        // and fails the row.
        QCOMPARE(MessageBoxes::takeCaptured().size(), 0);
    }

    void linkTargets_data() { AddQuickLinkTargetRows(); }
    void linkTargets()
    {
        QFETCH(QuickLink, link);
        QFETCH(QString, url);
        // An empty string means the link was opened; otherwise the result is the message for the
        // user.
        QCOMPARE(OpenQuickLink(link), QString());
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(url)});
        // Comparing QUrl objects shows the same address; comparing the text also shows that its
        // spelling survived parsing.
        QCOMPARE(m_catcher.urls.first().toString(), url);
    }

    void linkTheDesktopCannotOpenIsReported()
    {
        // With no handler for the scheme, openUrl() falls through to the platform, which is
        // expected to refuse here. ignoreMessage() also makes the warning compulsory: the test
        // fails if it never comes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*openUrl.*")));
        const QString failure = OpenQuickLink(QuickLink::Baidu);
        QVERIFY2(failure.contains(u"www.baidu.com"), qPrintable(failure));
    }

    void boxesFollowTheLanguageButton_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("helpSays"); // what the help text names, in its language
        QTest::addColumn<QString>("adTitle");
        QTest::addColumn<QString>("adText");
        // What the program does: its offline engines, where a text goes online, its keys.
        const QStringList english{
            u"Welcome to using Tramlex"_s,    u"CC-CEDICT"_s,    u"OpenCC"_s,    u"Apertium"_s, u"word-by-word gloss"_s,
            u"Online only when you choose"_s, u"Ctrl+Shift+C"_s, u"Ctrl+Alt+Y"_s};
        const QStringList chinese{u"欢迎使用Tramlex"_s, u"CC-CEDICT"_s, u"OpenCC"_s,
                                  u"Apertium"_s,        u"逐词释义"_s,  u"只有在“翻译服务”中选择了在线服务时才联网"_s,
                                  u"Ctrl+Shift+C"_s,    u"Ctrl+Alt+Y"_s};
        // Taken from the program rather than written out, so the expected texts follow the number
        // it really shows.
        const QString qq = MakerContactNumber();
        QTest::newRow("English") << "Language" << english << "Cooperation"
                                 << u"Advertising investment, welcome to cooperate,QQ:" + qq;
        QTest::newRow("Chinese") << "语言" << chinese << "合作" << u"广告位招商，欢迎合作！QQ:" + qq;
        // Only the exact caption means English.
        QTest::newRow("other letter case") << "language" << chinese << "合作" << u"广告位招商，欢迎合作！QQ:" + qq;
    }
    void boxesFollowTheLanguageButton()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, helpSays);
        QFETCH(QString, adTitle);
        QFETCH(QString, adText);
        QWidget owner;
        ShowHelpBox(&owner, caption);
        ShowAdvertisingBox(&owner, caption);
        const auto boxes = MessageBoxes::takeCaptured();
        // Checked before indexing: a missing box would otherwise make boxes[1] an out-of-range
        // access. The order is that of the calls, help first.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].kind, MessageBoxes::Kind::Plain);
        // The help title is the same for each caption; only its text changes language, while the
        // advertising box changes both.
        QCOMPARE(boxes[0].title, QStringLiteral("Help"));
        for (const QString& said : helpSays)
            QVERIFY2(boxes[0].text.contains(said), qPrintable(said));
        // Nothing of a browser or a web page the program does not use.
        for (const QString& untrue : {u"Google"_s, u"IE"_s, u"Internet Explorer"_s})
            QVERIFY2(!boxes[0].text.contains(untrue), qPrintable(untrue));
        QCOMPARE(boxes[1].kind, MessageBoxes::Kind::Information);
        QCOMPARE(boxes[1].title, adTitle);
        QCOMPARE(boxes[1].text, adText);
    }

    void aboutOpensFreshCentredDialogEachTime()
    {
        QWidget owner;
        owner.show();
        QStringList failures;
        // The whole screen, not the area left by panels. On a 1920x1080 screen a 400x300 frame
        // belongs at (760, 390).
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The second round shows that opening again works after the first dialog has been
        // destroyed.
        for (int round = 0; round < 2; ++round) {
            // A failing QCOMPARE in the lambda returns only from the lambda; this flag shows that
            // its checks were reached and passed up to the closing click.
            bool checked = false;
            DriveModal<TFrm_About>(
                [&] { ShowAboutDialog(owner, [&](const QString& failure) { failures.append(failure); }); },
                [&](TFrm_About& dialog) {
                    QCOMPARE(CurrentAboutDialog(), &dialog);
                    QCOMPARE(AboutDialogs().size(), 1);
                    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
                    // Centred again once the frame is known.
                    QTRY_COMPARE(dialog.frameGeometry().topLeft(),
                                 QPoint((screen.width() - dialog.frameGeometry().width()) / 2,
                                        (screen.height() - dialog.frameGeometry().height()) / 2));
                    Ui::TFrm_About& ui = dialog.controls();
                    QCOMPARE(ui.Lbl_Version->text(), QStringLiteral("Version:     " TRAMLEX_VERSION)); // this build's
                    QCOMPARE(ui.Label9->toolTip(), QStringLiteral("欢迎光临淘宝E-Shop"));
                    ClickLink(ui.Label8);
                    ClickLink(ui.Label9);
                    ClickLink(ui.Label6);
                    checked = true;
                    ui.BitBtn1->click();
                    QVERIFY(!dialog.isVisible());
                });
            QVERIFY(checked);
            QCOMPARE(CurrentAboutDialog(), nullptr);
            QCOMPARE(AboutDialogs().size(), 0);
        }
        // In the order of the clicks: Label8, Label9, Label6. Two rounds give the list twice, six
        // addresses in all.
        const QList<QUrl> once{QUrl(QStringLiteral("mailto:tramlex@example.com")),
                               QUrl(QStringLiteral("https://shop2.example.com/")),
                               QUrl(QStringLiteral("https://shop.example.com/"))};
        QCOMPARE(m_catcher.urls, once + once);
        QCOMPARE(failures, QStringList());
    }

    void aboutReportsLinkItCannotOpen()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QWidget owner;
        QStringList failures;
        DriveModal<TFrm_About>(
            [&] { ShowAboutDialog(owner, [&](const QString& failure) { failures.append(failure); }); },
            [](TFrm_About& dialog) {
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*openUrl.*")));
                dialog.Label8Click();
                // Closes the dialog so that the modal call can return.
                dialog.reject();
            });
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(u"tramlex@example.com"), qPrintable(failures.first()));
    }

    void desktopEntryCommand_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("command"); // empty: none
        QTest::newRow("file codes dropped")
            << QByteArray("[Desktop Entry]\nName=Ed\nExec=gedit %U\n") << QStringList{QStringLiteral("gedit")};
        QTest::newRow("quoted program and options")
            << QByteArray("[Desktop Entry]\nExec=\"/opt/my editor/ed\" --new-window %F -x\n")
            << QStringList{QStringLiteral("/opt/my editor/ed"), QStringLiteral("--new-window"), QStringLiteral("-x")};
        // Two layers of escaping are undone. The file holds four backslashes between a and b: the
        // entry's string rules leave two, the quoting rules one. Likewise c\\"d becomes c\"d and
        // then c"d, and %% becomes a single %.
        QTest::newRow("escapes") << QByteArray("[Desktop Entry]\nExec=ed \"a\\\\\\\\b\" \"c\\\\\"d\" 100%%\n")
                                 << QStringList{QStringLiteral("ed"), QStringLiteral("a\\b"), QStringLiteral("c\"d"),
                                                QStringLiteral("100%")};
        // Also covers a commented-out Exec and spaces around the equals sign.
        QTest::newRow("other groups ignored")
            << QByteArray("[Desktop Action new]\nExec=wrong\n[Desktop Entry]\n# Exec=comment\nExec = kwrite\n")
            << QStringList{QStringLiteral("kwrite")};
        QTest::newRow("terminal program")
            << QByteArray("[Desktop Entry]\nExec=vim %F\nTerminal=true\n") << QStringList{};
        QTest::newRow("no command") << QByteArray("[Desktop Entry]\nDBusActivatable=true\n") << QStringList{};
        QTest::newRow("open quote") << QByteArray("[Desktop Entry]\nExec=\"ed\n") << QStringList{};
    }
    void desktopEntryCommand()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, command);
        const std::optional<ProgramCommand> found = DesktopEntryCommand(entry);
        if (command.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        // Program and arguments are joined so that one comparison covers both, including their
        // order.
        QCOMPARE(QStringList{found->program} + found->arguments, command);
    }

    // A private search path with a fake xdg-mime and editors; XDG data folders of the test's own.
    void findsTheDesktopsEditor_data()
    {
        QTest::addColumn<QString>("defaultId");   // what xdg-mime answers; empty: no xdg-mime
        QTest::addColumn<QStringList>("editors"); // programs on the search path
        QTest::addColumn<QString>("expected");    // program file name; empty: none found
        QTest::newRow("default application") << "fake-editor.desktop" << QStringList{"gedit"} << "fake-editor";
        // Both editors are installed, so this row also fixes the preference of kate over mousepad.
        QTest::newRow("default runs in a terminal") << "vim.desktop" << QStringList{"kate", "mousepad"} << "kate";
        QTest::newRow("default not installed") << "missing.desktop" << QStringList{"mousepad"} << "mousepad";
        QTest::newRow("no xdg-mime") << "" << QStringList{"pluma"} << "pluma";
        QTest::newRow("nothing") << "" << QStringList{} << "";
    }
    void findsTheDesktopsEditor()
    {
        QFETCH(QString, defaultId);
        QFETCH(QStringList, editors);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString apps =
            QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))).filePath(QStringLiteral("applications"));
        // The data folder outlives a row, unlike the temporary root, so entries from the row
        // before are cleared first.
        QDir(apps).removeRecursively();
        QDir().mkpath(bin);
        // The fake ignores its arguments and prints the same id for any question.
        if (!defaultId.isEmpty())
            WriteFile(bin + u"/xdg-mime", "#!/bin/sh\necho " + defaultId.toUtf8() + "\n", true);
        WriteFile(apps + u"/fake-editor.desktop",
                  "[Desktop Entry]\nType=Application\nExec=\"" + bin.toUtf8() + "/fake-editor\" %U\n");
        // Present in every row, even "nothing": an installed editor outside the known names is
        // found only when it is the default.
        WriteFile(bin + u"/fake-editor", "#!/bin/sh\n", true);
        WriteFile(apps + u"/vim.desktop", "[Desktop Entry]\nExec=vim %F\nTerminal=true\n");
        for (const QString& editor : editors)
            WriteFile(bin + u'/' + editor, "#!/bin/sh\n", true);
        // Only this folder is searched, so the machine's own editors and xdg-mime cannot affect
        // the result.
        qputenv("PATH", QFile::encodeName(bin));

        const std::optional<ProgramCommand> found = FindPlainTextEditor();
        if (expected.isEmpty()) {
            QVERIFY(!found);
            QCOMPARE(StartPlainTextEditor(), QuickLinkTexts::noTextEditor());
            return;
        }
        QVERIFY(found);
        QCOMPARE(QFileInfo(found->program).fileName(), expected);
        QCOMPARE(found->arguments, QStringList());
    }

    void startsTheEditorWithNoFileAndGoesOn()
    {
        QTemporaryDir root;
        const QString marker = root.filePath(QStringLiteral("started"));
        // The fake editor writes its argument count to a temporary name and then renames it, so
        // the marker never appears half written. The sleep keeps it running afterwards, as an open
        // editor would.
        WriteFile(root.filePath(QStringLiteral("gedit")),
                  "#!/bin/sh\necho \"$#\" > \"" + QFile::encodeName(marker) + ".tmp\"\nmv \"" +
                      QFile::encodeName(marker) + ".tmp\" \"" + QFile::encodeName(marker) + "\"\nsleep 5\n",
                  true);
        // The test's folder comes first so that its gedit wins over a real one; the system folders
        // are needed for mv and sleep.
        qputenv("PATH", QFile::encodeName(root.path()) + ":/usr/bin:/bin");
        QCOMPARE(StartPlainTextEditor(), QString());
        // The editor runs as a separate process, so the marker may appear only some time after the
        // call has returned.
        QTRY_VERIFY(QFile::exists(marker));
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(started.readAll().trimmed(), QByteArray("0")); // no file named
    }
};

QTEST_MAIN(TestQuickLinks)
#include "tst_quicklinks.moc"
