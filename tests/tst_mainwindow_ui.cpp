// The main window's layout, start-up and the switch between the Chinese and English interface.
#include "testenv.h"
#include "testwindow.h"

#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/windowplacement.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

namespace {

// One text of the window that follows the interface language (or is meant to stay).
struct TextRow
{
    // The window needs a name of its own here because findChild() searches only descendants, so
    // checkTexts() handles it separately.
    const char* object;   // object name; the window itself is TFrm_Main
    // Read through QObject::property(), so other property names work as well; several rows use
    // accessibleName.
    const char* property; // text, toolTip, title or windowTitle
    // Equal texts in both columns mark a text that must stay the same when the language changes,
    // such as the hint of chk_onTop.
    const char* chinese;
    const char* english;
};

// clang-format off
const TextRow kTexts[] = {
    {"TFrm_Main", "windowTitle", "TramlexV1.5", "Tramlex V1.5"},
    {"Label1", "text", "源语言", "Original language"},
    {"Label2", "text", "目标语言", "Aim language"},
    {"btn_Translate", "text", "翻译", "Translate"},
    {"chk_onTop", "text", "置顶", "Set ontop"},
    {"chk_onTop", "toolTip", "窗体置最前面", "窗体置最前面"},
    {"cb_Scoll", "text", "自动滚屏", "Auto Scroll"},
    {"GroupBox1", "title", "原文", "Original Text"},
    {"GroupBox2", "title", "译文", "Aim Text"},
    {"btn_lan", "text", "语言", "Language"},
    {"btn_set", "text", "广告合作", "Advertise"},
    {"btn_about", "text", "关于", "About"},
    {"btn_proxy", "text", "代理设置", "Proxy"},
    {"N2", "text", "全选", "Select all"},
    {"N3", "text", "复制", "Copy"},
    {"N4", "text", "粘贴", "Paste"},
    {"N5", "text", "剪切", "Cut"},
    {"N6", "text", "清除", "Clear"},
    {"N8", "text", "载入文本", "Load text"},
    {"N7", "text", "保存文本", "Save text"},
    {"N9", "text", "自动换行", "Auto newline"},
    {"CtrlSpace1", "text", "启用Ctrl+Space翻译", "Trun on Ctrl+Space for Translating"},
    {"N11", "text", "全选", "Select all"},
    {"N12", "text", "复制", "Copy"},
    {"N13", "text", "粘贴", "Paste"},
    {"N14", "text", "剪切", "Cut"},
    {"N15", "text", "清除", "Clear"},
    {"N17", "text", "保存文本", "Save text"},
    {"N18", "text", "自动换行", "Auto newLine"},
    {"ReadAloud1", "text", "朗读", "Read aloud"},
    {"StopReading1", "text", "停止朗读", "Stop reading"},
    {"ReadAloud2", "text", "朗读", "Read aloud"},
    {"StopReading2", "text", "停止朗读", "Stop reading"},
    {"btn_swap", "text", "⇄", "⇄"},
    {"btn_swap", "accessibleName", "交换语言", "Swap languages"},
    {"btn_swap", "toolTip", "交换语言 (Ctrl+Shift+S)", "Swap languages (Ctrl+Shift+S)"},
    {"English1", "text", "English", "English"},
    {"N1", "text", "中文", "中文"},
    {"N16", "text", "显示", "Display"},
    {"N19", "text", "退出", "Exit"},
    {"btn_google", "toolTip", "Google主页", "Google.com"},
    {"btn_googleTrans", "toolTip", "Google翻译在线", "Google translater online"},
    {"btn_baidu", "toolTip", "百度主页", "Baidu.com"},
    {"btn_hao123", "toolTip", "Hao123网址之家", "Hao123.com"},
    {"btn_163", "toolTip", "网易门户网站", "163.com"},
    {"btn_sohu", "toolTip", "Sohu门户网站", "Sohu.com"},
    {"btn_taobao", "toolTip", "淘宝购物网站", "Taobao.com"},
    {"btn_myshop", "toolTip", "我的淘宝旗舰店", "My E-Shop"},
    {"BitBtn1", "toolTip", "淘宝旗舰店2", "淘宝旗舰店2"},
    {"BitBtn1", "accessibleName", "作者的第二家网店", "The maker's second web shop"},
    {"btn_sendEmail", "toolTip", "给我发邮件", "Send me a e-mail"},
    {"BitBtn2", "toolTip", "打开记事本", "打开记事本"},
    {"BitBtn2", "accessibleName", "打开文本编辑器", "Open the text editor"},
    {"btn_help", "toolTip", "帮助", "Help F1"},
    {"btn_close", "toolTip", "退出", "Exit"},
};

// Texts the window keeps in its InterfaceTexts object instead of in a widget, such as status
// messages and box titles. They cannot be found by object name, so each row points at the field
// itself.
struct InterfaceTextRow
{
    // Serves only the failure message, since a pointer to member cannot be printed as a name.
    const char* name;
    // Applied to texts() for each row, so one loop can read any field. A new text needs a row
    // here, or its translation goes unchecked.
    QString InterfaceTexts::*field;
    const char* chinese;
    const char* english;
};

const InterfaceTextRow kInterfaceTexts[] = {
    {"TxtTitle", &InterfaceTexts::TxtTitle, "TramlexV1.5", "Tramlex V1.5"},
    {"TxtDetectFailed", &InterfaceTexts::TxtDetectFailed, "检测语言失败", "Detect language is failed."},
    {"TxtDetectLanguage", &InterfaceTexts::TxtDetectLanguage, "检测语言", "Detect Language"},
    {"TxtEnToZh", &InterfaceTexts::TxtEnToZh, "英文-->中文", "English-->Chinese"},
    {"TxtZhToEn", &InterfaceTexts::TxtZhToEn, "中文-->英文", "Chinese-->English"},
    {"TxtEnglish", &InterfaceTexts::TxtEnglish, "英语", "English"},
    {"TxtChinese", &InterfaceTexts::TxtChinese, "中文", "Chinese"},
    {"TxtTranslating", &InterfaceTexts::TxtTranslating, "正在翻译...", "Translating..."},
    {"TxtTranslateDone", &InterfaceTexts::TxtTranslateDone, "翻译完成", "Finish translating"},
    {"TxtTranslateFailed", &InterfaceTexts::TxtTranslateFailed, "翻译失败", "Translation failed"},
    {"TxtSetOk", &InterfaceTexts::TxtSetOk, "设置成功", "Setting successfully"},
    {"TxtInformation", &InterfaceTexts::TxtInformation, "提示", "Information"},
};
// clang-format on

const char* const kSideBar[] = {"btn_google", "btn_googleTrans", "btn_baidu",  "btn_hao123", "btn_163",
                                "btn_sohu",   "btn_taobao",      "btn_myshop", "BitBtn1",    "btn_sendEmail",
                                "BitBtn2",    "btn_help",        "btn_close"};

// Lists the items in menu order. A separator without an object name appears as an empty string, so
// a comparison with the result checks the grouping as well as the order.
QStringList ItemNames(const QMenu& menu)
{
    QStringList names;
    for (const QAction* item : menu.actions())
        names << item->objectName();
    return names;
}

} // namespace

// Tests the window itself, without translating. Most tests begin with StartMainWindow() and then
// read widgets by name or through ui(); those about creation build the window directly and leave
// it unshown. No state is carried from one test to the next except the application icon that
// initTestCase() sets.
class TestMainWindowUi : public QObject
{
    Q_OBJECT

public:
    // Called by Qt Test before the application object exists, so settings are already kept apart
    // from the user's own when the first window starts.
    static void initMain() { IsolateUserFolders(); }

private:
    std::unique_ptr<TFrm_Main> m_window;

    // Needs a window, so it is not to be called before a test has created one or after cleanup().
    Ui::TFrm_Main& ui() { return m_window->controls(); }

    // Goes through both tables in the language asked for. A failing check returns only from this
    // helper, so the rows after it are not looked at while the calling test continues.
    void checkTexts(bool english)
    {
        for (const TextRow& row : kTexts) {
            QObject* object = qstrcmp(row.object, "TFrm_Main") == 0
                                  ? m_window.get()
                                  : m_window->findChild<QObject*>(QString::fromLatin1(row.object));
            // Must come before the property is read, since a renamed or removed widget makes the
            // lookup return null.
            QVERIFY2(object, row.object);
            // A property name that does not exist gives an invalid variant and thus an empty
            // string, so a misspelt name in the table shows up as a wrong text.
            const QString actual = object->property(row.property).toString();
            const QString expected = QString::fromUtf8(english ? row.english : row.chinese);
            // QVERIFY2 with a message of its own is used because a plain comparison in a loop
            // would not tell which row failed.
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("%1.%2: \"%3\", expected \"%4\"")
                                    .arg(QLatin1String(row.object), QLatin1String(row.property), actual, expected)));
        }
        for (const InterfaceTextRow& row : kInterfaceTexts) {
            const QString actual = m_window->texts().*row.field;
            const QString expected = QString::fromUtf8(english ? row.english : row.chinese);
            QVERIFY2(actual == expected,
                     qPrintable(
                         QStringLiteral("%1: \"%2\", expected \"%3\"").arg(QLatin1String(row.name), actual, expected)));
        }
    }

    // A widget's top-left corner in status-bar coordinates.
    QPoint inStatusBar(QWidget* widget) { return widget->mapTo(ui().StatusBar1, QPoint(0, 0)); }

private Q_SLOTS:
    void initTestCase()
    {
        // The test's main function sets no application icon, so it is done here, once and before
        // the first window is created. menusAndTrayIcon() compares the tray icon with it.
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/tramlex.svg")));
        QVERIFY(!QApplication::windowIcon().isNull());
    }
    // Runs after each data row too, also after a failure, so the next one starts without a window.
    void cleanup() { m_window.reset(); }

    void listsEmptyBeforeFirstShow()
    {
        // Created directly and not shown: the lists and texts are filled at the first show, so
        // code that runs between creation and show cannot count on them.
        m_window = std::make_unique<TFrm_Main>();
        QCOMPARE(ui().CB_Source->count(), 0);
        QCOMPARE(ui().CB_Des->count(), 0);
        QCOMPARE(m_window->texts().TxtTitle, QString());
    }

    // Start, then the language menu's items in turn; the panes' text survives every switch.
    void interfaceLanguage_data()
    {
        // Object names of the language actions, triggered in this order; the second column is the
        // language that must be in force at the end.
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("english");
        QTest::newRow("start") << QStringList{} << false;
        QTest::newRow("English") << QStringList{"English1"} << true;
        QTest::newRow("English then 中文") << QStringList{"English1", "N1"} << false;
        // Choosing the language already in force still counts as a switch and must reset the
        // lists, as must the row below.
        QTest::newRow("中文 while Chinese") << QStringList{"N1"} << false;
        QTest::newRow("English twice") << QStringList{"English1", "English1"} << true;
    }
    void interfaceLanguage()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, english);
        StartMainWindow(m_window);
        // Both panes hold text in both scripts, and one has a line break, so a switch that cleared
        // or rewrote them would be noticed.
        ui().mm_Source->setPlainText(QStringLiteral("原文 source\nline two"));
        ui().mm_des->setPlainText(QStringLiteral("target 译文"));
        for (const QString& choice : choices) {
            // The user's own selection is reset by every switch, also to the language in force.
            ui().CB_Source->setCurrentIndex(kFirstSourceLanguage);
            // Entry 0 is Arabic, as is the source entry chosen above it, so neither list is at its
            // default when the action runs. Otherwise a switch that left the lists alone could
            // pass.
            ui().CB_Des->setCurrentIndex(0);
            m_window->findChild<QAction*>(choice)->trigger();
        }

        checkTexts(english);
        // Triggering a checkable action toggles it unless an exclusive group holds it, so the row
        // that chooses English twice shows that its tick stays.
        QCOMPARE(ui().English1->isChecked(), english);
        QCOMPARE(ui().N1->isChecked(), !english);
        QCOMPARE(ui().CB_Source->count(), 41);
        QCOMPARE(ui().CB_Des->count(), 36);
        // The two cases have different defaults: the first start selects automatic detection into
        // Chinese, while a later switch selects Chinese into English.
        if (choices.isEmpty()) {
            // A first start finds each text's language, into Chinese.
            QCOMPARE(ui().CB_Source->currentText(), m_window->texts().autoDetect);
            QCOMPARE(ui().CB_Des->currentText(), QStringLiteral("中文"));
        } else {
            // A switch fills the lists afresh: Chinese into English.
            QCOMPARE(ui().CB_Source->currentText(), english ? QStringLiteral("CHINESE") : QStringLiteral("中文"));
            QCOMPARE(ui().CB_Des->currentText(), english ? QStringLiteral("ENGLISH") : QStringLiteral("英语"));
        }
        QCOMPARE(ui().CB_Source->itemText(kDetectEntry), m_window->texts().TxtDetectLanguage);
        // Each list is as wide as Qt's sizing by contents, which measures every entry, makes it.
        for (QComboBox* list : {ui().CB_Source, ui().CB_Des}) {
            // A reference box, filled with the same entries and sized by contents. Comparing hints
            // avoids fixed pixel widths, which would depend on the font and style.
            QComboBox byContents;
            byContents.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            for (int i = 0; i < list->count(); ++i)
                byContents.addItem(list->itemText(i));
            QCOMPARE(list->sizeHint(), byContents.sizeHint());
            // The minimum is checked too, because a layout short of space may shrink a widget to
            // it and cut the longest name.
            QCOMPARE(list->minimumSizeHint(), byContents.minimumSizeHint());
        }
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("原文 source\nline two"));
        QCOMPARE(ui().mm_des->toPlainText(), QStringLiteral("target 译文"));
        // Switching the language must not write to the state panel, which stays empty until there
        // is something to report.
        QCOMPARE(m_window->statusPanelText(1), QString());
        QCOMPARE(m_window->statusPanelText(3), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // Qt's own texts (standard buttons, the file dialog, the edit menus) follow too.
        QCOMPARE(
            QMessageBox(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok).button(QMessageBox::Ok)->text(),
            english ? QStringLiteral("OK") : QStringLiteral("确定"));
        // Looks up Qt's own translation by its source text. In English no translation applies, so
        // the source text comes back unchanged.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"),
                 english ? QStringLiteral("File &name:") : QStringLiteral("文件名称(&N)："));
    }

    // Filling the lists belongs to the first show only. If each show did it, hiding the window and
    // bringing it back would lose the user's language and selections.
    void showAgainKeepsTheChosenLanguage()
    {
        StartMainWindow(m_window);
        ui().English1->trigger();
        // Any entry other than English would do: a refill would select English again and so give
        // itself away.
        ui().CB_Des->setCurrentIndex(3);
        m_window->hide();
        m_window->show();
        // Waits until the second show has taken effect; checking earlier could miss a refill
        // caused by it.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(ui().btn_lan->text(), QStringLiteral("Language"));
        QCOMPARE(m_window->texts().TxtTitle, QStringLiteral("Tramlex V1.5"));
        QVERIFY(ui().English1->isChecked());
        QCOMPARE(ui().CB_Des->currentIndex(), 3);
    }

    void languageButtonPopsTheLanguageMenu()
    {
        StartMainWindow(m_window);
        QMenu* menu = m_window->menus().PopupMenu3;
        QVERIFY(!menu->isVisible());
        QTest::mouseClick(ui().btn_lan, Qt::LeftButton);
        // Tried repeatedly, so the test does not require the menu to be open as soon as the click
        // returns.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(ItemNames(*menu), (QStringList{"English1", "N1"}));
        // An open popup takes the mouse and keyboard input, so it is closed before the test ends.
        menu->close();
    }

    void statusBarFromTheLeft()
    {
        StartMainWindow(m_window);
        // logo, the empty state panel, the buttons in their order, the date
        QCOMPARE(ui().Image1->parentWidget(), ui().StatusBar1);
        QVERIFY(!ui().Image1->pixmap().isNull());
        // From left to right. The loop checks positions on the screen and not the order of
        // creation, so this list has to change when a button is moved.
        const QWidget* const order[] = {ui().btn_lan, ui().btn_set, ui().btn_proxy, ui().btn_services, ui().btn_about};
        // Holds the right edge of the widget before. If the logo ends at x = 40, the first button
        // must start at 40 or later; with a start of 60 and a width of 50, the next one may not
        // start before 110.
        int left = inStatusBar(ui().Image1).x() + ui().Image1->width();
        for (const QWidget* button : order) {
            QVERIFY2(ui().StatusBar1->isAncestorOf(button), qPrintable(button->objectName()));
            QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
            // The cast is needed because inStatusBar() takes a non-const pointer; mapping a point
            // does not change the widget.
            const int x = inStatusBar(const_cast<QWidget*>(button)).x();
            QVERIFY2(x >= left, qPrintable(button->objectName()));
            left = x + button->width();
        }
        auto* date = ui().StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel3"));
        QVERIFY(date);
        // left now holds the end of the last button, so the date must come after all of them.
        QVERIFY(inStatusBar(date).x() >= left);
        QCOMPARE(date->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // The language button has to sit in the status bar itself, not in Panel6.
        QVERIFY(!ui().Panel6->isAncestorOf(ui().btn_lan));
    }

    void sideBarInOrder()
    {
        StartMainWindow(m_window);
        // Starts below zero so that a first button at y = 0 passes the strict comparison.
        int top = -1;
        for (const char* name : kSideBar) {
            auto* button = ui().Panel3->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            QVERIFY2(button->isVisible() && !button->icon().isNull(), name);
            // Strictly greater, so two buttons at the same height fail, as they would if the
            // layout had not been applied.
            QVERIFY2(button->y() > top, name);
            QVERIFY2(button->text().isEmpty(), name); // a picture and a hint, no caption
            // A screen reader reads the hint as its name, but for the two hints that stay in
            // Chinese (see kTexts).
            QVERIFY2(!button->accessibleName().isEmpty(), name);
            // The exceptions have hints that stay in Chinese in both languages, so their
            // accessible names are texts of their own, listed in kTexts.
            if (button != ui().BitBtn1 && button != ui().BitBtn2)
                QCOMPARE(button->accessibleName(), button->toolTip());
            top = button->y();
        }
        QVERIFY(!ui().Image1->accessibleName().isEmpty());
    }

    // The state panel keeps its width: a long state is cut with "…" and whole in its
    // tooltip and for screen readers; a short one is shown as it is.
    void statePanelCutsALongText()
    {
        StartMainWindow(m_window);
        auto* panel = ui().StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        QVERIFY(panel);
        // Remembered before the long text is set, because a label normally asks for more room as
        // its text grows.
        const int width = panel->width();
        const QString longText = QStringLiteral("无法打开 translate.google.com：找不到可以打开网页的程序");
        m_window->setStatusPanelText(1, longText);
        // The window returns the full text although the label shows a shortened one, so the state
        // must be read through statusPanelText() and not from the label.
        QCOMPARE(m_window->statusPanelText(1), longText);
        QVERIFY2(panel->text().endsWith(QChar(0x2026)), qPrintable(panel->text()));
        QCOMPARE(panel->toolTip(), longText);
        QCOMPARE(panel->accessibleName(), longText);
        QCOMPARE(panel->width(), width);
        m_window->setStatusPanelText(1, QStringLiteral("翻译完成"));
        QCOMPARE(panel->text(), QStringLiteral("翻译完成"));
        // The tooltip of the long text has to be cleared, or it would go on showing an outdated
        // state.
        QVERIFY(panel->toolTip().isEmpty());
    }

    // Tab reaches every control in reading order and leaves the panes (a tab is not typed);
    // Shift+Tab goes back the same way.
    void keyboardOrder()
    {
        StartMainWindow(m_window);
        // Focus follows the active window: without activation QApplication::focusWidget() may be
        // null, and the loops below dereference it.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QStringList expected{"CB_Source", "btn_swap", "CB_Des",    "btn_Translate",
                             "chk_onTop", "cb_Scoll", "mm_Source", "mm_des"};
        // The side bar's names are in visual order from top to bottom, and the Tab order must
        // match it, so one list serves both tests.
        for (const char* name : kSideBar)
            expected.append(QString::fromLatin1(name));
        expected += QStringList{"btn_lan", "btn_set", "btn_proxy", "btn_services", "btn_about"};
        // Tab passes through this pane, so the text set here would gain a tab character if the
        // pane took the key as typing.
        ui().mm_Source->setPlainText(QStringLiteral("原文"));
        ui().CB_Source->setFocus();
        QStringList forward{QApplication::focusWidget()->objectName()};
        // Starts at 1 because the focused first control is already in the list: 26 controls need
        // 25 key presses.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(forward, expected);
        QCOMPARE(ui().mm_Source->toPlainText(), QStringLiteral("原文"));
        // Begins at the last control, where the forward loop ended. Prepending each name puts the
        // way back into forward order, so the same expected list can be used.
        QStringList backward{QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, together with the Shift
            // modifier.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(backward, expected);
    }

    void menusAndTrayIcon()
    {
        StartMainWindow(m_window);
        // A reference to the window's own menus, valid only as long as the window lives.
        const MainMenus& menus = m_window->menus();
        // Reading aloud, then the history (after a separator) in both panes' menus; the history
        // before Exit in the notification area's.
        QCOMPARE(ItemNames(*menus.PopupMenu1),
                 (QStringList{"N2", "N3", "N4", "N5", "N6", "N8", "N7", "N9", "CtrlSpace1", "ReadAloud1",
                              "StopReading1", "", "History1"}));
        // The empty string is the separator before the history. This menu has no entries for
        // loading text or for the Ctrl+Space shortcut, which belong to the source pane's menu.
        QCOMPARE(ItemNames(*menus.PopupMenu2), (QStringList{"N11", "N12", "N13", "N14", "N15", "N17", "N18",
                                                            "ReadAloud2", "StopReading2", "", "History1"}));
        QCOMPARE(ItemNames(*menus.PopupMenu4), (QStringList{"N16", "TranslationServices1", "History1", "N19"}));
        QCOMPARE(menus.TrayIcon1->contextMenu(), menus.PopupMenu4);
        // QIcon has no comparison operator; equal cache keys mean that both share the same icon
        // data. The window has to take the application icon that initTestCase() set before
        // creating it.
        QCOMPARE(menus.TrayIcon1->icon().cacheKey(), QApplication::windowIcon().cacheKey());
        // both panes wrap and the shortcut is on at every start
        QVERIFY(ui().N9->isChecked());
        QVERIFY(ui().N18->isChecked());
        QVERIFY(ui().CtrlSpace1->isChecked());
        // With this policy the pane emits a signal instead of opening Qt's standard edit menu;
        // without it the menus checked above would not appear on a right click.
        QCOMPARE(ui().mm_Source->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(ui().mm_des->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void centredTopLeft_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("topLeft");
        // (1024 - 613) / 2 = 205 and (768 - 453) / 2 = 157, with the odd half pixel dropped.
        QTest::newRow("1024x768, 613x453") << QSize(1024, 768) << QSize(613, 453) << QPoint(205, 157);
        QTest::newRow("exact fit") << QSize(800, 600) << QSize(800, 600) << QPoint(0, 0);
        // -201 / 2 gives -100 and -3 / 2 gives -1, because C++ integer division cuts toward zero.
        // Shifting right by one bit instead would give -101 and -2.
        QTest::newRow("larger than the screen, toward zero") << QSize(800, 600) << QSize(1001, 603) << QPoint(-100, -1);
    }
    void centredTopLeft()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, outer);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CentredTopLeft(screen, outer), topLeft);
    }

    // Half the area, rounded down: of 361 pixels the source gets 180, and the odd pixel is left to
    // the translation. An area of 1 leaves the source nothing.
    void sourceSectionHeight_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("source");
        QTest::newRow("361") << 361 << 180;
        QTest::newRow("360") << 360 << 180;
        QTest::newRow("1") << 1 << 0;
    }
    void sourceSectionHeight()
    {
        QFETCH(int, area);
        QFETCH(int, source);
        QCOMPARE(SourceSectionHeight(area), source);
    }

    void centredOnTheScreenAtCreation()
    {
        // Not shown on purpose: the position must already be set by the constructor, so that the
        // window does not jump when it appears.
        m_window = std::make_unique<TFrm_Main>();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The screen's own corner is added because the primary screen need not start at (0, 0)
        // when there are several.
        QCOMPARE(m_window->frameGeometry().topLeft(),
                 screen.topLeft() + CentredTopLeft(screen.size(), m_window->frameGeometry().size()));
    }

    void everyResizeSplitsTheTextAreaInHalf()
    {
        StartMainWindow(m_window);
        QSplitter& splitter = *ui().Splitter1;
        // The heights go down and then up, so both shrinking and growing the window are covered.
        for (int height : {500, 431, 640}) {
            m_window->resize(m_window->width(), height);
            // The height is tested for being above zero because before the layout 0 == 0 / 2 would
            // pass at once. The whole condition is one expression, so each retry reads both
            // heights afresh.
            QTRY_COMPARE(splitter.height() > 0 && ui().Panel5->height() == splitter.height() / 2, true);
        }
        // a border dragged with the splitter lasts until the next resize
        const int dragged = splitter.height() * 3 / 4;
        splitter.setSizes({dragged, splitter.height() - dragged});
        // Makes sure the moved border really took effect; otherwise the final check for half could
        // pass without a reset having happened.
        QTRY_VERIFY(ui().Panel5->height() > splitter.height() / 2 + 10);
        // The size has to change, since resizing to the present size causes no resize event and
        // the border would stay where it was dragged.
        m_window->resize(m_window->width(), m_window->height() + 11);
        QTRY_COMPARE(ui().Panel5->height(), splitter.height() / 2);
    }
};

QTEST_MAIN(TestMainWindowUi)
#include "tst_mainwindow_ui.moc"
