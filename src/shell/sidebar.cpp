#include "shell/sidebar.h"

#include "ui_mainwindow.h"

#include <QToolButton>

const std::array<QuickLinkSite, 6>& QuickLinkSites()
{
    static const std::array<QuickLinkSite, 6> sites{{
        {QStringLiteral("btn_google"), QStringLiteral("www.google.com"), QStringLiteral("Google.com")},
        {QStringLiteral("btn_baidu"), QStringLiteral("www.baidu.com"), QStringLiteral("Baidu.com")},
        {QStringLiteral("btn_hao123"), QStringLiteral("www.hao123.com"), QStringLiteral("Hao123.com")},
        {QStringLiteral("btn_163"), QStringLiteral("www.163.com"), QStringLiteral("163.com")},
        {QStringLiteral("btn_sohu"), QStringLiteral("www.sohu.com"), QStringLiteral("Sohu.com")},
        {QStringLiteral("btn_taobao"), QStringLiteral("www.taobao.com"), QStringLiteral("Taobao.com")},
    }};
    return sites;
}

QString SideBarHints::chineseHint(const QString& button)
{
    // The English source texts are never shown: the English interface names the domain.
    if (button == u"btn_google")
        return tr("Google home page", "side-bar hint, Chinese interface only");
    if (button == u"btn_baidu")
        return tr("Baidu home page", "side-bar hint, Chinese interface only");
    if (button == u"btn_hao123")
        return tr("Hao123 web directory", "side-bar hint, Chinese interface only");
    if (button == u"btn_163")
        return tr("163 portal", "side-bar hint, Chinese interface only");
    if (button == u"btn_sohu")
        return tr("Sohu portal", "side-bar hint, Chinese interface only");
    if (button == u"btn_taobao")
        return tr("Taobao shopping site", "side-bar hint, Chinese interface only");
    return {};
}

void SideBarHints::apply(Ui::TFrm_Main& ui, bool aIsEnglish)
{
    QWidget* bar = ui.Panel3;
    for (const QuickLinkSite& site : QuickLinkSites()) {
        auto* button = bar->findChild<QToolButton*>(site.button, Qt::FindDirectChildrenOnly);
        Q_ASSERT(button);
        if (button)
            button->setToolTip(aIsEnglish ? site.englishHint : chineseHint(site.button));
    }
}
