#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <array>

// The places the side bar and the About dialog open. The hosts, the maker's addresses and
// contact number are kept together here; nothing else in the program spells them out.
enum class QuickLink
{
    Google,
    GoogleTranslate,
    Baidu,
    Hao123,
    Portal163,
    Sohu,
    Taobao,
    MyShop,     // the maker's first web shop
    SecondShop, // the maker's second web shop
    MailToMaker,
};

struct QuickLinkSetting
{
    QuickLink link;
    QString button;      // the side-bar button that opens it
    QString host;        // web host, or the mail address for MailToMaker
    QString path;        // path of the web page ("/" or "/#")
    QString englishHint; // the button's hint in the English interface, where it names the site
};

// Every link, in the order of the side bar.
const std::array<QuickLinkSetting, 10>& QuickLinkSettings();
const QuickLinkSetting& QuickLinkSettingOf(QuickLink link);

// The maker's instant-messaging contact number (shown by the advertising box and About).
QString MakerContactNumber();

// The address the link opens: a web page, or a new mail to the maker.
QUrl QuickLinkUrl(QuickLink link);

// The sentence the status bar shows when the desktop cannot open something.
class QuickLinkTexts final
{
    Q_DECLARE_TR_FUNCTIONS(QuickLinkTexts)

public:
    static QString cannotOpen(const QUrl& url);
    static QString noTextEditor();
    static QString cannotStart(const QString& program);
};

// Hands the address to the desktop (browser, mail program). Returns an empty text when
// the desktop took it, otherwise the sentence that says what could not be opened.
QString OpenUrlReportingFailure(const QUrl& url);
QString OpenQuickLink(QuickLink link);
