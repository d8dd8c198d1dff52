#include "shell/sidebar.h"

#include "ui_mainwindow.h"

#include "shell/quicklinks.h"

#include <QToolButton>

const std::array<QuickLinkSite, 6>& QuickLinkSites()
{
    // The hosts and the English names are kept with the links the buttons open.
    static const std::array<QuickLinkSite, 6> sites = [] {
        std::array<QuickLinkSite, 6> found;
        std::size_t next = 0;
        for (const QuickLinkSetting& link : QuickLinkSettings()) {
            if (!link.englishHint.isEmpty())
                found.at(next++) = {link.button, link.host, link.englishHint};
        }
        return found;
    }();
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

void SideBarHints::apply(Ui::TFrm_Main& ui, bool english)
{
    QWidget* bar = ui.Panel3;
    for (const QuickLinkSite& site : QuickLinkSites()) {
        auto* button = bar->findChild<QToolButton*>(site.button, Qt::FindDirectChildrenOnly);
        Q_ASSERT(button);
        if (button)
            button->setToolTip(english ? site.englishHint : chineseHint(site.button));
    }
    // The buttons show a picture only: screen readers read their hints as their names.
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (QToolButton* button : buttons)
        button->setAccessibleName(button->toolTip());
    // Two hints stay as designed, in Chinese, in both languages: their names follow the language.
    ui.BitBtn1->setAccessibleName(tr("The maker's second web shop"));
    ui.BitBtn2->setAccessibleName(tr("Open the text editor"));
}
