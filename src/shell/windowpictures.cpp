/*
 * Pairs buttons of the main window with pictures by name in one table, sets their icons in a
 * single loop, then gives the logo label its pixmap.
 */
#include "shell/windowpictures.h"

#include "ui_mainwindow.h"

#include "pictures/pictures.h"

#include <QAbstractButton>
#include <QLabel>
#include <utility>

// Call it after setupUi(): the widget pointers are dereferenced unchecked.
void ShowWindowPictures(Ui::TFrm_Main& ui)
{
    const std::pair<QAbstractButton*, const char*> icons[] = {
        {ui.btn_google, "search"},   {ui.btn_googleTrans, "bubbles"},
        {ui.btn_baidu, "searchred"}, {ui.btn_hao123, "directory"},
        {ui.btn_163, "news"},        {ui.btn_sohu, "globe"},
        {ui.btn_taobao, "bag"},      {ui.btn_myshop, "shop"},
        {ui.BitBtn1, "shop2"},       {ui.btn_sendEmail, "mail"},
        {ui.BitBtn2, "notepad"},     {ui.btn_help, "help"},
        {ui.btn_close, "exit"},      {ui.btn_lan, "language"},
        {ui.btn_about, "about"},
    };
    for (const auto& [button, picture] : icons)
        button->setIcon(PictureIcon(QString::fromLatin1(picture)));
    // Unlike an icon, which picks its size when painted, a label's pixmap is fixed, so size and
    // pixel ratio are settled here.
    ui.Image1->setPixmap(PicturePixmap(QStringLiteral("logo"), QSize(80, 21), ui.Image1->devicePixelRatioF()));
}
