#include "shell/quicklinks.h"

#include <QDesktopServices>
#include <QFileInfo>

#include <algorithm>

const std::array<QuickLinkSetting, 10>& QuickLinkSettings()
{
    // The web sites' own hosts; the maker's shops and mail address sit on a reserved
    // example domain.
    static const std::array<QuickLinkSetting, 10> settings{{
        {QuickLink::Google, QStringLiteral("btn_google"), QStringLiteral("www.google.com"), QStringLiteral("/"),
         QStringLiteral("Google.com")},
        {QuickLink::GoogleTranslate,
         QStringLiteral("btn_googleTrans"),
         QStringLiteral("translate.google.com"),
         QStringLiteral("/#"),
         {}},
        {QuickLink::Baidu, QStringLiteral("btn_baidu"), QStringLiteral("www.baidu.com"), QStringLiteral("/"),
         QStringLiteral("Baidu.com")},
        {QuickLink::Hao123, QStringLiteral("btn_hao123"), QStringLiteral("www.hao123.com"), QStringLiteral("/"),
         QStringLiteral("Hao123.com")},
        {QuickLink::Portal163, QStringLiteral("btn_163"), QStringLiteral("www.163.com"), QStringLiteral("/"),
         QStringLiteral("163.com")},
        {QuickLink::Sohu, QStringLiteral("btn_sohu"), QStringLiteral("www.sohu.com"), QStringLiteral("/"),
         QStringLiteral("Sohu.com")},
        {QuickLink::Taobao, QStringLiteral("btn_taobao"), QStringLiteral("www.taobao.com"), QStringLiteral("/"),
         QStringLiteral("Taobao.com")},
        {QuickLink::MyShop, QStringLiteral("btn_myshop"), QStringLiteral("shop.example.com"), QStringLiteral("/"), {}},
        {QuickLink::SecondShop,
         QStringLiteral("BitBtn1"),
         QStringLiteral("shop2.example.com"),
         QStringLiteral("/"),
         {}},
        {QuickLink::MailToMaker, QStringLiteral("btn_sendEmail"), QStringLiteral("tramlex@example.com"), {}, {}},
    }};
    return settings;
}

const QuickLinkSetting& QuickLinkSettingOf(QuickLink link)
{
    const auto& all = QuickLinkSettings();
    const auto it = std::find_if(all.begin(), all.end(), [link](const QuickLinkSetting& s) { return s.link == link; });
    Q_ASSERT(it != all.end());
    return *it;
}

QString MakerContactNumber()
{
    // Instant-messaging numbers never begin with 0: this one reaches nobody.
    return QStringLiteral("012345678");
}

QUrl QuickLinkUrl(QuickLink link)
{
    const QuickLinkSetting& setting = QuickLinkSettingOf(link);
    if (link == QuickLink::MailToMaker)
        return QUrl(u"mailto:" + setting.host, QUrl::StrictMode);
    // The sites and the shops are opened over https: all of them serve it, and the browser
    // would otherwise make the first request in the clear.
    return QUrl(u"https://" + setting.host + setting.path, QUrl::StrictMode);
}

// Short: the status bar's panel is narrow.
QString QuickLinkTexts::cannotOpen(const QUrl& url)
{
    return tr("Cannot open %1").arg(url.host().isEmpty() ? url.path() : url.host());
}

QString QuickLinkTexts::noTextEditor()
{
    return tr("No text editor found");
}

QString QuickLinkTexts::cannotStart(const QString& program)
{
    return tr("Cannot start %1").arg(QFileInfo(program).fileName());
}

QString OpenUrlReportingFailure(const QUrl& url)
{
    return QDesktopServices::openUrl(url) ? QString() : QuickLinkTexts::cannotOpen(url);
}

QString OpenQuickLink(QuickLink link)
{
    return OpenUrlReportingFailure(QuickLinkUrl(link));
}
