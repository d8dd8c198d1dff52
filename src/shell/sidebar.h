#pragma once

#include <QCoreApplication>
#include <QString>

#include <array>

namespace Ui {
class TFrm_Main;
}

// A web site of the side bar: the button that opens it, its host, and the name its hint
// shows in the English interface (the domain written with a capital first letter).
struct QuickLinkSite
{
    QString button;
    QString host;
    QString englishHint;
};

// The six web sites of the side bar, top to bottom.
const std::array<QuickLinkSite, 6>& QuickLinkSites();

// Sets the hints of the side bar's web-site buttons in the interface language. The other
// buttons' hints come with the window's design texts.
class SideBarHints final
{
    Q_DECLARE_TR_FUNCTIONS(SideBarHints)

public:
    static void apply(Ui::TFrm_Main& ui, bool english);
    // The hint of a web-site button in the Chinese interface.
    static QString chineseHint(const QString& button);
};
